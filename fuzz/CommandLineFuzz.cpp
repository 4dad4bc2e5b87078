// Arbitrary command lines (arguments separated by NUL bytes) through the switch readers of both
// programs: velmarko's read, write, station and board options with their numbers and endpoints, and
// the window's own options and folder switches. Wrong input may only end in a usage error, and what
// is accepted must lie in range.
#include "app/LaunchOptions.h"
#include "cli/ArgumentReader.h"
#include "cli/BoardOptions.h"
#include "cli/ExchangeOptions.h"
#include "cli/StationOptions.h"
#include "params/CmdParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"velmarko"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    const std::vector<std::string> after(args.begin() + 1, args.end());

    for (const bool reading : {true, false}) {
        try {
            if (const auto options = vk::parseExchangeOptions(reading, after))
                if (options->host.empty() || options->port == 0 || options->formatFile.empty() ||
                    (!reading && options->snapshot.empty()))
                    std::abort();
        } catch (const vk::UsageError& e) {
            if (e.text().empty())
                std::abort();
        }
    }
    try {
        if (const auto options = vk::parseStationOptions(after)) {
            if (options->formatFile.empty() || options->snapshot.empty() ||
                (options->count && (*options->count < 1 || *options->count > vk::kMaxStationCount)))
                std::abort();
            for (const vk::StationEndpoint& endpoint : options->tcp)
                if (endpoint.host.empty() || endpoint.port == 0)
                    std::abort();
        }
    } catch (const vk::UsageError& e) {
        if (e.text().empty())
            std::abort();
    }
    try {
        if (const auto options = vk::parseBoardOptions(after)) {
            const vk::BoardSettings& s = options->settings;
            if (s.delayMs < 0 || s.closeAfterRequests < 0 || !(s.dropRate >= 0 && s.dropRate <= 1))
                std::abort();
            for (const int32_t block : s.silentBlocks)
                if (block < 0 || block >= vk::BoardModel::kBlockCount)
                    std::abort();
        }
    } catch (const vk::UsageError&) {
    }
    for (const std::string& arg : after) {
        try {
            const auto endpoint = vk::hostAndPortArgument("--tcp", arg, vk::EndpointUse::Connect);
            if (endpoint.host.empty() || endpoint.port == 0)
                std::abort();
        } catch (const vk::UsageError&) {
        }
    }

    const vk::LaunchOptions launch = vk::parseLaunchOptions(args);
    vk::CmdParams params;
    try {
        params.GET_CMD_PARAMS(launch.args);
    } catch (const vk::SwitchValueTooLong& e) {
        // A folder too long is refused whole: nothing of it is kept.
        if (std::string(e.what()).empty() || !params.CMD_PARAMS().empty())
            std::abort();
    }
    for (const vk::cmd_param& param : params.CMD_PARAMS())
        if ((param.ID != 'd' && param.ID != 'i') ||
            param.VALUE.size() > vk::CmdParams::kMaxValueLength)
            std::abort();
    (void)params.GET_CMD_PARAM('d', "");
    return 0;
}
