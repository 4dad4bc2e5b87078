#pragma once
// The options of "velmarko read", "velmarko write" and "velmarko verify".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct ExchangeOptions {
    std::optional<std::string> documents; // -d DIR or -dDIR
    std::string formatFile;               // --format
    std::string host;                     // --tcp, without brackets
    uint16_t port = 0;
    std::string endpoint; // --tcp as given, for messages
    // --usb N: the board at position N of the device list (1 for the first entry), instead of
    // --tcp. A position with no board behind it is found out when connecting.
    std::optional<int64_t> usb;
    // --serial S: the USB board whose serial number is exactly S; --path P: the one at interface
    // path P (as "velmarko devices --json" prints it). Either instead of --tcp and --usb; the
    // board is looked for when connecting.
    std::optional<std::string> serial;
    std::optional<std::string> path;
    std::string snapshot; // --out (read; empty for standard output) or --in (write, verify)
    bool partial = false; // write --partial: the board's values for what the file leaves out
    bool force = false;   // write --force: send values outside their range or bytes
    bool verify = false;  // write --verify: read the written blocks back and compare
    bool json = false;    // verify, write --verify: the differences as JSON
    bool fast = false;    // --fast: the answer-driven cycle
    // --timeout SECONDS: the command gives up when it has not ended by then (exit 3); without
    // it, the cycle's own worst case and a margin.
    std::optional<int64_t> timeoutSeconds;
    bool strict = false; // read, verify --strict: a value outside its range fails the command
    // write, verify --ignore-labels: lines whose label names another setting than the one at
    // their place are taken by place all the same.
    bool ignoreLabels = false;

    // The board is a USB board (--usb, --serial or --path), not a TCP endpoint.
    bool usbBoard() const { return usb || serial || path; }
};

// The longest --timeout: the longest time a Qt timer waits (2^31 - 1 ms), some 24.8 days.
inline constexpr int64_t kMaxTimeoutSeconds = 2147483;

// "--out -" and "--out /dev/stdout" name standard output: the snapshot is written to it as
// without --out, never by replacing a file.
bool isStandardOutputName(const std::string& out);

enum class ExchangeCommand { Read, Write, Verify };

// The options of read (`reading`) or write from the arguments after the command. Returns
// nullopt for --help; throws UsageError for anything else that is wrong.
std::optional<ExchangeOptions> parseExchangeOptions(bool reading,
                                                    const std::vector<std::string>& args);
// The same for any of the three commands; verify takes --in SNAPSHOT and --json.
std::optional<ExchangeOptions> parseExchangeOptions(ExchangeCommand command,
                                                    const std::vector<std::string>& args);

} // namespace vk
