/*
 * Turns the arguments of read, write and verify into ExchangeOptions, throwing UsageError for
 * anything wrong and returning nullopt for help. One loop over ArgumentReader fills one field per
 * option, and the command decides which switches are known and whether the snapshot switch is
 * --out or --in. Once every argument is read, the checks that need the whole line run: the
 * documents folder and format file, exactly one board, and the snapshot and --json rules.
 */
#include "cli/ExchangeOptions.h"

#include "cli/ArgumentReader.h"

#include <algorithm>
#include <limits>

namespace vk {
namespace {

// A position beyond the device list is a number all the same: "no such board" when connecting,
// not a usage error.
constexpr int64_t kMaxUsbPosition = std::numeric_limits<int32_t>::max();

} // namespace

bool isStandardOutputName(const std::string& out) {
    return out == "-" || out == "/dev/stdout";
}

std::optional<ExchangeOptions> parseExchangeOptions(bool reading,
                                                    const std::vector<std::string>& args) {
    // The bool overload only reaches Read or Write; verify needs the enum overload.
    return parseExchangeOptions(reading ? ExchangeCommand::Read : ExchangeCommand::Write, args);
}

std::optional<ExchangeOptions> parseExchangeOptions(ExchangeCommand command,
                                                    const std::vector<std::string>& args) {
    const bool reading = command == ExchangeCommand::Read;
    const bool writing = command == ExchangeCommand::Write;
    ExchangeOptions options;
    // The options that name the board, in order.
    std::vector<std::string> named;
    // Each board-naming option is kept once, in the order first seen. So "--tcp a:1 --tcp b:2" is
    // one board (the later value wins), but "--usb 1 --tcp a:1" is two, and the message names them
    // as "--usb and --tcp".
    const auto names = [&named](const std::string& option) {
        if (std::find(named.begin(), named.end(), option) == named.end())
            named.push_back(option);
    };
    const std::string snapshotOption = reading ? "--out" : "--in";
    ArgumentReader reader(args);
    while (reader.next()) {
        reader.attachDocumentsFolder();
        const std::string& option = reader.option();
        // Help returns at once, so nothing after it is checked.
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "-d" || option == "-D")
            options.documents = reader.value();
        else if (option == "--format")
            options.formatFile = reader.value();
        else if (option == "--tcp") {
            // The text is kept as given for messages, while host and port come from its split.
            options.endpoint = reader.value();
            const HostAndPort endpoint =
                hostAndPortArgument("--tcp", options.endpoint, EndpointUse::Connect);
            options.host = endpoint.host;
            options.port = endpoint.port;
            names(option);
        } else if (option == "--usb") {
            // Accepted range is 0 to kMaxUsbPosition; a position with no board behind it only
            // fails when connecting.
            options.usb = numberArgument("--usb", reader.value(), 0, kMaxUsbPosition);
            names(option);
        } else if (option == "--serial" || option == "--path") {
            std::string value = reader.value();
            // An empty value would still set the optional and make usbBoard() true, so it is
            // refused here.
            if (value.empty())
                throw UsageError(option + " needs a value");
            (option == "--serial" ? options.serial : options.path) = std::move(value);
            names(option);
        } else if (option == snapshotOption) {
            options.snapshot = reader.value();
            // An empty name is no file; standard output is "-".
            if (options.snapshot.empty())
                throw UsageError(option + " needs a value");
            // Only read treats "-" and "/dev/stdout" as standard output; for write and verify they
            // stay file names. The empty-name check just above keeps "empty" meaning standard
            // output alone.
            if (reading && isStandardOutputName(options.snapshot))
                options.snapshot.clear();
        } else if (option == "--fast") {
            reader.noValue();
            options.fast = true;
        } else if (option == "--timeout") {
            options.timeoutSeconds =
                numberArgument("--timeout", reader.value(), 1, kMaxTimeoutSeconds);
        } else if (!writing && option == "--strict") {
            reader.noValue();
            options.strict = true;
        } else if (writing && option == "--verify") {
            reader.noValue();
            options.verify = true;
        } else if (!reading && option == "--json") {
            reader.noValue();
            options.json = true;
        } else if (writing && option == "--partial") {
            reader.noValue();
            options.partial = true;
        } else if (!reading && option == "--ignore-labels") {
            reader.noValue();
            options.ignoreLabels = true;
        } else if (writing && option == "--force") {
            reader.noValue();
            options.force = true;
        } else
            reader.unknown();
    }
    // Catches "-d" given an empty value, which would otherwise leave the documents folder set to
    // "".
    if (options.documents && options.documents->empty())
        throw UsageError("-d needs a value");
    if (options.formatFile.empty())
        throw UsageError("--format FILE is missing");
    if (named.size() > 1)
        throw UsageError(named[0] + " and " + named[1] + " name two boards: give one of them");
    if (named.empty())
        throw UsageError("--tcp HOST:PORT, --usb N, --serial S or --path P is missing");
    // Read may leave the snapshot empty (standard output); write and verify need a file to take
    // values from.
    if (!reading && options.snapshot.empty())
        throw UsageError("--in SNAPSHOT is missing");
    // Verify may give --json alone; write only compares, and so only has differences to print,
    // with --verify.
    if (options.json && writing && !options.verify)
        throw UsageError("--json needs --verify");
    return options;
}

} // namespace vk
