#include "cli/PathsCommand.h"

#include "cli/CommandUsage.h"
#include "base/JsonString.h"
#include "params/CmdParams.h"
#include "params/ConfigPathResolver.h"

namespace vk {
namespace {

bool isFolderSwitch(const std::string& arg) {
    return arg.size() >= 2 && isSwitchStart(arg[0]) &&
           (arg[1] == 'd' || arg[1] == 'D' || arg[1] == 'i' || arg[1] == 'I');
}

} // namespace

int runPathsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runPathsCommand(args, processEnvironment(), out, err);
}

int runPathsCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err) {
    // The window's command line: program name first, each switch with its value attached.
    std::vector<std::string> commandLine{"velmarko"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            out << commandUsage(CommandName::Paths);
            return 0;
        }
        if (!isFolderSwitch(arg)) {
            err << "velmarko paths: unknown argument \"" << arg << "\"\n"
                << commandUsage(CommandName::Paths);
            return 2;
        }
        if (arg.size() > 2) {
            commandLine.push_back(arg); // "-dDIR"
            continue;
        }
        // "-d DIR": a switch that needs a value and gets none (or gets the next switch) is a
        // usage error, not an empty folder.
        if (i + 1 >= args.size() || (args[i + 1].size() > 1 && isSwitchStart(args[i + 1][0]))) {
            err << "velmarko paths: " << arg << " needs a value\n"
                << commandUsage(CommandName::Paths);
            return 2;
        }
        commandLine.push_back(arg + args[++i]);
    }

    ConfigPaths paths;
    try {
        paths = GET_CONF(commandLine, env);
    } catch (const SwitchValueTooLong& error) {
        err << "velmarko paths: " << error.what() << "\n";
        return 2;
    }
    out << "{\"documents\": " << jsonString(paths.DOCPATH)
        << ", \"config\": " << jsonString(paths.CONFIGPATH)
        << ", \"ini\": " << jsonString(paths.CONFIGFILE) << "}\n";
    return 0;
}

} // namespace vk
