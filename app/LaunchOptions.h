#pragma once
// The program's own command-line options, which begin with "--" so that they never collide
// with the one-dash switches of the tool ("-e", "-f", "-d", "-i").
#include "params/EnvironmentLookup.h"

#include <optional>
#include <string>
#include <vector>

namespace vk {

struct LaunchOptions {
    // The command line without the program's own options: args[0] is the program.
    std::vector<std::string> args;
    // "--screenshot FILE" or "--screenshot=FILE": save a picture of the window and exit.
    std::string screenshotPath;
    // "--station SNAPSHOT" (or "--station=SNAPSHOT"): the window opens its production station
    // view with this snapshot chosen; "--record FILE" (only with --station) fills its record.
    // Nothing starts until Start is pressed.
    std::optional<std::string> stationSnapshot;
    std::optional<std::string> stationRecord;
    // "--version" or "--help": the program prints its version or its help and exits before
    // anything else starts (no display needed).
    bool version = false;
    bool help = false;
    // Non-empty when an option could not be read; the program then prints it and exits.
    std::string error;
};

// Separates the program's own options from the tool's switches; other arguments stay in order.
LaunchOptions parseLaunchOptions(const std::vector<std::string>& argv);

// True when the GUI has somewhere to go: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set,
// or a "-platform" option is given on the command line.
bool displayAvailable(const EnvironmentLookup& env, const std::vector<std::string>& argv);

// The text printed instead of starting the GUI when no display is available.
std::string noDisplayMessage();

} // namespace vk
