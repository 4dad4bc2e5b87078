#include "app/LaunchOptions.h"

namespace vk {
namespace {

constexpr std::string_view kScreenshot = "--screenshot";

} // namespace

LaunchOptions parseLaunchOptions(const std::vector<std::string>& argv) {
    LaunchOptions options;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (i > 0 && arg == "--version") {
            options.version = true;
            continue;
        }
        if (i > 0 && arg == "--help") {
            options.help = true;
            continue;
        }
        if (i == 0 || !arg.starts_with(kScreenshot)) {
            options.args.push_back(arg);
            continue;
        }
        if (arg == kScreenshot) {
            if (i + 1 >= argv.size()) {
                options.error = "--screenshot needs the name of the PNG file to write";
                continue;
            }
            options.screenshotPath = argv[++i];
        } else if (arg[kScreenshot.size()] == '=') {
            options.screenshotPath = arg.substr(kScreenshot.size() + 1);
        } else {
            options.args.push_back(arg); // another option that merely starts alike
            continue;
        }
        if (options.screenshotPath.empty())
            options.error = "--screenshot needs the name of the PNG file to write";
    }
    return options;
}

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
