/*
 * Turns the arguments after "board" into BoardOptions by walking them with ArgumentReader. Each
 * known option either sets a plain field or fills BoardSettings. Each failure-mode option also
 * adds its BoardFailure to settings.failures, so that set tells which modes are on. Two local
 * parsers check a rate and a comma-separated block list. Every number goes through numberArgument
 * with inclusive bounds, and any bad value throws UsageError.
 */
#include "cli/BoardOptions.h"

#include "cli/ArgumentReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

namespace vk {
namespace {

// The int32 maximum, held as int64_t so it can be passed as a bound to numberArgument. Values
// within it survive the int32_t casts below unchanged.
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

double rateArgument(const std::string& option, const std::string& value) {
    double rate = -1.0;
    const char* end = value.data() + value.size();
    // from_chars must consume the whole value: for "0.5x", stop != end, so it is refused. NaN
    // fails the range test because every comparison with NaN is false. An empty value is refused
    // explicitly.
    const auto [stop, error] = std::from_chars(value.data(), end, rate);
    if (value.empty() || error != std::errc() || stop != end || !(rate >= 0.0 && rate <= 1.0))
        throw UsageError(option + " needs a number from 0 to 1, not \"" + value + "\"");
    return rate;
}

std::set<int32_t> blockListArgument(const std::string& option, const std::string& value) {
    std::set<int32_t> blocks;
    std::size_t start = 0;
    // The loop runs while start <= size, so every piece is parsed, including an empty one from an
    // empty value or a trailing comma. For "3,7": the first comma is at 1, giving "3" and start 2;
    // no comma follows, so min picks size 3, giving "7" and start 4, and the loop ends.
    while (start <= value.size()) {
        // find returns npos when no comma remains; min turns that into the end of the value, so
        // the last piece runs to the end.
        const std::size_t comma = std::min(value.find(',', start), value.size());
        // The set sorts the blocks and keeps one copy of each, so "4,4,2" yields {2, 4}.
        blocks.insert(static_cast<int32_t>(numberArgument(
            option, value.substr(start, comma - start), 0, BoardModel::kBlockCount - 1)));
        start = comma + 1;
    }
    return blocks;
}

} // namespace

std::optional<BoardOptions> parseBoardOptions(const std::vector<std::string>& args) {
    BoardOptions options;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        // Used for the failure modes that take no value: a value given to them is refused by
        // noValue before the failure is recorded.
        const auto flag = [&](BoardFailure failure) {
            reader.noValue();
            options.settings.failures.insert(failure);
        };
        const auto value = [&] { return reader.value(); };
        // Returns at once, dropping every option read so far, even a bad one given before it only
        // when that one has not already thrown.
        if (option == "-h" || option == "--help")
            return std::nullopt;
        else if (option == "--listen") {
            const HostAndPort endpoint = hostAndPortArgument(option, value(), EndpointUse::Listen);
            // A HOST:PORT with an empty host keeps the current host, which starts as the default;
            // the port is always replaced.
            if (!endpoint.host.empty())
                options.host = endpoint.host;
            options.port = endpoint.port;
        } else if (option == "--format")
            options.formatFile = value();
        else if (option == "--verbose") {
            reader.noValue();
            options.verbose = true;
        } else if (option == "--silent-blocks") {
            // A second --silent-blocks replaces the first list rather than adding to it.
            options.settings.silentBlocks = blockListArgument(option, value());
            options.settings.failures.insert(BoardFailure::SilentBlocks);
        } else if (option == "--drop") {
            // --seed, below, adds no BoardFailure; it only sets settings.seed, so giving it
            // without --drop turns on no failure mode.
            options.settings.dropRate = rateArgument(option, value());
            options.settings.failures.insert(BoardFailure::DropAnswers);
        } else if (option == "--seed")
            options.settings.seed =
                static_cast<uint64_t>(numberArgument(option, value(), 0, kIntMax));
        else if (option == "--delay") {
            // A delay of 0 is accepted and still turns DelayAnswers on.
            options.settings.delayMs =
                static_cast<int32_t>(numberArgument(option, value(), 0, kIntMax));
            options.settings.failures.insert(BoardFailure::DelayAnswers);
        } else if (option == "--wrong-block")
            flag(BoardFailure::WrongBlock);
        else if (option == "--wrong-marker")
            flag(BoardFailure::WrongMarker);
        else if (option == "--block-55")
            flag(BoardFailure::BlockByte55);
        else if (option == "--no-read-flag")
            flag(BoardFailure::NoReadFlag);
        else if (option == "--no-store")
            flag(BoardFailure::NoStore);
        else if (option == "--read-flag")
            flag(BoardFailure::ReadFlagAlways);
        else if (option == "--split")
            flag(BoardFailure::SplitFrames);
        else if (option == "--close-after") {
            // The lower bound is 1, so closing before any answer cannot be asked for.
            options.settings.closeAfterRequests =
                static_cast<int32_t>(numberArgument(option, value(), 1, kIntMax));
            options.settings.failures.insert(BoardFailure::CloseAfter);
        } else
            reader.unknown();
    }
    // Options given several times keep the last value, except failure flags, which stay in the
    // set.
    return options;
}

} // namespace vk
