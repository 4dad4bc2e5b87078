/*
 * Reads the station's arguments one option at a time with ArgumentReader. Any bad or unknown
 * option throws UsageError, and so do empty values and a missing --format or --in, which are
 * checked after the loop. Only --tcp may repeat. Each endpoint is parsed into host and port as it
 * comes, so the same host and port given twice is refused even when written differently.
 */
#include "cli/StationOptions.h"

#include "cli/ArgumentReader.h"

#include <algorithm>

namespace vk {

std::optional<StationOptions> parseStationOptions(const std::vector<std::string>& args) {
    StationOptions options;
    ArgumentReader reader(args);
    // One board behind each endpoint.
    reader.allowRepeated("--tcp");
    while (reader.next()) {
        reader.attachDocumentsFolder();
        const std::string& option = reader.option();
        // Help returns at once, before the required options are checked.
        if (option == "-h" || option == "--help")
            return std::nullopt;
        // -d and -D are the same option.
        if (option == "-d" || option == "-D") {
            options.documents = reader.value();
        } else if (option == "--format") {
            options.formatFile = reader.value();
        } else if (option == "--in") {
            options.snapshot = reader.value();
        } else if (option == "--record") {
            options.record = reader.value();
        } else if (option == "--station-name") {
            options.stationName = reader.value();
        } else if (option == "--count") {
            // --count takes 1 through kMaxStationCount.
            options.count = numberArgument("--count", reader.value(), 1, kMaxStationCount);
        } else if (option == "--tcp") {
            StationEndpoint endpoint;
            endpoint.text = reader.value();
            const HostAndPort parsed =
                hostAndPortArgument("--tcp", endpoint.text, EndpointUse::Connect);
            endpoint.host = parsed.host;
            endpoint.port = parsed.port;
            const auto same = [&](const StationEndpoint& other) {
                return other.host == endpoint.host && other.port == endpoint.port;
            };
            // One board behind one endpoint: given twice, it would be configured twice at once.
            if (std::any_of(options.tcp.begin(), options.tcp.end(), same))
                throw UsageError("--tcp " + endpoint.text + " is given twice");
            options.tcp.push_back(std::move(endpoint));
        } else if (option == "--verify") {
            reader.noValue();
            options.verify = true;
        } else if (option == "--fast") {
            reader.noValue();
            options.fast = true;
        } else if (option == "--again") {
            reader.noValue();
            options.again = true;
        } else {
            reader.unknown();
        }
    }
    // A value given as an empty argument, such as --record "", is refused here, after every option
    // was read.
    if (options.documents && options.documents->empty())
        throw UsageError("-d needs a value");
    if (options.record && options.record->empty())
        throw UsageError("--record needs a value");
    if (options.stationName && options.stationName->empty())
        throw UsageError("--station-name needs a value");
    if (options.formatFile.empty())
        throw UsageError("--format FILE is missing");
    if (options.snapshot.empty())
        throw UsageError("--in SNAPSHOT is missing");
    return options;
}

} // namespace vk
