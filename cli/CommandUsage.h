#pragma once
// The usage texts of velmarko's commands, in one place, and the one way a command answers
// "--help" and a wrong command line: the usage on stdout and exit 0, or "velmarko COMMAND: WHAT"
// and the usage on stderr and exit 2. The manual page velmarko(1) and the shell completions are
// made from these texts (cli/ManualPage.h, cli/ShellCompletion.h), so they say what --help says.
#include "cli/ArgumentReader.h"
#include "params/ProgramHelp.h"

#include <optional>
#include <ostream>
#include <string>

namespace vk {

enum class CommandName {
    Check,
    Paths,
    Board,
    Devices,
    Diff,
    Layout,
    Read,
    Write,
    Verify,
    Migrate,
    Station,
    Record
};

// Every command, in the order the overview lists them.
inline constexpr CommandName kCommands[] = {
    CommandName::Check,  CommandName::Paths, CommandName::Devices, CommandName::Board,
    CommandName::Read,   CommandName::Write, CommandName::Verify,  CommandName::Station,
    CommandName::Record, CommandName::Diff,  CommandName::Layout,  CommandName::Migrate};

// The command's word on the command line: "check".
std::string commandWord(CommandName command);
// What the command does, in a few words: the overview's line and the completions' description.
std::string commandSummary(CommandName command);
// True for the commands that need Qt's event loop; a build without Qt has none of them.
bool commandNeedsQt(CommandName command);

// The help of velmarko itself, as "velmarko --help" prints it; without `boardCommands` (a
// build without Qt) the commands that need Qt are left out of its overview.
ProgramHelp programHelp(bool boardCommands);

// "velmarko NAME: ", the start of each message of the command.
std::string commandPrefix(CommandName command);
// What "--help" prints and what follows a usage error.
std::string commandUsage(CommandName command);

// The exit status of "--help" and of a usage error, for every command.
inline constexpr int kExitHelp = 0;
inline constexpr int kExitUsageError = 2;

// The command's options as `parse` reads them (nullopt for --help; UsageError for a wrong
// command line). For --help the usage goes to `out`, for a usage error the prefixed error and
// the usage go to `err`; both give nullopt, and `status` is the command's exit status.
template <typename Parse>
auto readCommandOptions(CommandName command, Parse&& parse, std::ostream& out, std::ostream& err,
                        int& status) -> decltype(parse()) {
    try {
        auto options = parse();
        if (!options) {
            out << commandUsage(command);
            status = kExitHelp;
        }
        return options;
    } catch (const UsageError& e) {
        err << commandPrefix(command) << e.text() << "\n" << commandUsage(command);
        status = kExitUsageError;
        return std::nullopt;
    }
}

} // namespace vk
