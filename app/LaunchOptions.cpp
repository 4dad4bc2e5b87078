/*
 * Separates the program's "--" options from the tool's arguments, and tells whether the GUI has a
 * display. parseLaunchOptions walks argv once and tries each option name through optionValue; a
 * later missing value overwrites an earlier error message, and the record-without-station rule is
 * checked only after the whole walk.
 */
#include "app/LaunchOptions.h"

#include <optional>

namespace vk {
namespace {

constexpr std::string_view kScreenshot = "--screenshot";
constexpr std::string_view kStation = "--station";
constexpr std::string_view kRecord = "--record";

// The value of option `name` at argv[i] ("NAME VALUE" or "NAME=VALUE", moving i past the value);
// nullopt when argv[i] is another argument. `missing` is set when the value is missing or empty.
std::optional<std::string> optionValue(const std::vector<std::string>& argv, std::size_t& i,
                                       std::string_view name, bool& missing) {
    // A prefix test alone would also take "--stationx"; the check further down sends such an
    // argument back as not this option.
    const std::string& arg = argv[i];
    if (!arg.starts_with(name))
        return std::nullopt;
    std::string value;
    // With the exact name the value is the next argument: {"--record", "r.txt"} gives "r.txt" and
    // moves i onto it, so the loop does not read it again.
    if (arg == name) {
        // At the end of argv the option is still returned, with an empty value and `missing` set.
        if (i + 1 >= argv.size()) {
            missing = true;
            return value;
        }
        value = argv[++i];
    } else if (arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
    } else {
        return std::nullopt; // another option that merely starts alike
    }
    // "--screenshot=" and "--screenshot" followed by an empty argument both come back with an
    // empty value flagged as missing.
    missing = value.empty();
    return value;
}

} // namespace

LaunchOptions parseLaunchOptions(const std::vector<std::string>& argv) {
    LaunchOptions options;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // argv[0] is never read as an option, even if it reads "--version".
        if (i > 0 && arg == "--version") {
            options.version = true;
            continue;
        }
        if (i > 0 && arg == "--help") {
            options.help = true;
            continue;
        }
        bool missing = false;
        if (i == 0) {
            options.args.push_back(arg);
        } else if (auto path = optionValue(argv, i, kScreenshot, missing)) {
            options.screenshotPath = *path;
            if (missing)
                options.error = "--screenshot needs the name of the PNG file to write";
        } else if (auto snapshot = optionValue(argv, i, kStation, missing)) {
            options.stationSnapshot = *snapshot;
            if (missing)
                options.error = "--station needs the snapshot file that every board gets";
        } else if (auto record = optionValue(argv, i, kRecord, missing)) {
            options.stationRecord = *record;
            if (missing)
                options.error = "--record needs the record file of the station";
        } else {
            options.args.push_back(arg);
        }
    }
    // Checked after the loop, so the order of --record and --station does not matter; an error
    // already set is kept instead.
    if (options.error.empty() && options.stationRecord && !options.stationSnapshot)
        options.error = "--record goes with --station SNAPSHOT";
    return options;
}

// Any non-empty variable counts, and from argv[1] on a "-platform" or "--platform" argument counts
// with or without a value.
bool displayAvailable(const EnvironmentLookup& env, const std::vector<std::string>& argv) {
    if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty() ||
        !env("QT_QPA_PLATFORM").empty())
        return true;
    for (std::size_t i = 1; i < argv.size(); ++i)
        if (argv[i] == "-platform" || argv[i] == "--platform" ||
            argv[i].starts_with("-platform=") || argv[i].starts_with("--platform="))
            return true;
    return false;
}

std::string noDisplayMessage() {
    return "velmarkoset: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
           "Run it on a desktop, under xvfb-run, or with QT_QPA_PLATFORM=offscreen.\n"
           "To save a picture of the window without a display, use:\n"
           "    velmarkoset --screenshot FILE.png [switches]\n";
}

} // namespace vk
