// velmarko: the tool's engine without a window, for scripts, production lines and bug reports.
#include "base/ProgramVersion.h"
#include "cli/CheckCommand.h"
#include "cli/CommandUsage.h"
#include "cli/DeviceListCommand.h"
#include "cli/DiffCommand.h"
#include "cli/LayoutCommand.h"
#include "cli/MigrateCommand.h"
#include "cli/PathsCommand.h"
#include "cli/RecordCommand.h"
#include "cli/StandardOutput.h"
#include "params/CmdParams.h"
#ifdef VK_WITH_QT
#include "cli/BoardCommand.h"
#include "cli/DevicesCommand.h"
#include "cli/ReadWriteCommand.h"
#include "cli/StationCommand.h"
#endif

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "base/Win32Text.h"

#include <windows.h>

#include <shellapi.h>
#endif

namespace {

#ifdef VK_WITH_QT
constexpr bool kBoardCommands = true;
#else
constexpr bool kBoardCommands = false;
#endif

// A wrong command line gets the synopsis and the list of commands; "--help" the whole help.
int usage(std::ostream& out, int status) {
    const vk::ProgramHelp help = vk::programHelp(kBoardCommands);
    if (status == 0) {
        out << vk::helpText(help);
    } else {
        out << vk::helpText(
            {help.name, help.summary, {help.sections.begin(), help.sections.begin() + 2}});
    }
    return status;
}

int runCommand(const std::string& command, const std::vector<std::string>& args) {
    if (command == "check")
        return vk::runCheckCommand(args, std::cout, std::cerr);
    if (command == "paths")
        return vk::runPathsCommand(args, std::cout, std::cerr);
    if (command == "diff")
        return vk::runDiffCommand(args, std::cout, std::cerr);
    if (command == "layout")
        return vk::runLayoutCommand(args, std::cout, std::cerr);
    if (command == "migrate")
        return vk::runMigrateCommand(args, std::cout, std::cerr);
    if (command == "record")
        return vk::runRecordCommand(args, std::cout, std::cerr);
#ifdef VK_WITH_QT
    if (command == "devices")
        return vk::runDevicesCommand(args, std::cout, std::cerr);
#else
    if (command == "devices")
        return vk::runMachineDevicesCommand(args, vk::processEnvironment(), std::cout, std::cerr);
#endif
#ifdef VK_WITH_QT
    if (command == "board")
        return vk::runBoardCommand(args, std::cout, std::cerr);
    if (command == "read")
        return vk::runReadCommand(args, std::cout, std::cerr);
    if (command == "write")
        return vk::runWriteCommand(args, std::cout, std::cerr);
    if (command == "verify")
        return vk::runVerifyCommand(args, std::cout, std::cerr);
    if (command == "station")
        return vk::runStationCommand(args, std::cout, std::cerr);
#endif
    // "/?" is how Windows' own programs are asked for their help.
    if (command == "--help" || command == "-h" || command == "help" ||
        (vk::isSwitchStart('/') && command == "/?"))
        return usage(std::cout, 0);
    if (command == "--version") {
        std::cout << vk::versionLine("velmarko");
        return 0;
    }
    std::cerr << "velmarko: unknown command \"" << command << "\"\n";
    return usage(std::cerr, 2);
}

// The arguments as UTF-8 text. Windows gives main() its arguments in the ANSI code page, which
// loses every character outside it (a file named "Motor-ä€.vkf"); its UTF-16 command line
// holds them all.
std::vector<std::string> utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        std::vector<std::string> args;
        for (int i = 0; i < count; ++i)
            args.push_back(vk::utf8Text(wide[i]));
        ::LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

#ifdef _WIN32
// While the program runs, the console shows the UTF-8 that the commands print (folders,
// labels) as such; the console's own code page comes back at the end.
class Utf8Console {
public:
    Utf8Console() : m_previous(::GetConsoleOutputCP()) { ::SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() {
        if (m_previous != 0)
            ::SetConsoleOutputCP(m_previous);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT m_previous;
};
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const Utf8Console console;
#endif
    const std::vector<std::string> arguments = utf8Arguments(argc, argv);
    if (arguments.size() < 2)
        return usage(std::cerr, 2);
    const std::string command = arguments[1];
    // Output that did not reach its place (a full disk, /dev/full) is a failure whatever the
    // command found: a script must not take a cut-off result for a good one.
    vk::StandardOutput output;
    std::streambuf* const previous = std::cout.rdbuf(&output);
    int status =
        runCommand(command, std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    std::cout.flush();
    if (output.error() != 0) {
        if (status != 2) // 2: the command has said what went wrong
            std::cerr << "velmarko " << command
                      << ": cannot write standard output: " << std::strerror(output.error())
                      << "\n";
        status = 2;
    }
    std::cout.rdbuf(previous);
    return status;
}
