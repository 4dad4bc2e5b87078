/*
 * Runs "velmarko layout": reads --format, loads the file with default FormatSettings, reports the
 * file's errors on err and prints the block table on out. Only overlaps in the layout set the exit
 * status once the file loads; a load that throws IoError gives 2.
 */
#include "cli/LayoutCommand.h"

#include "base/IoError.h"
#include "cli/ArgumentReader.h"
#include "cli/CommandUsage.h"
#include "format/BlockLayout.h"
#include "format/FormatParser.h"

#include <optional>

namespace vk {

namespace {

constexpr int kExitClean = 0;
constexpr int kExitOverlaps = 1;
constexpr int kExitUsage = 2;

// The format file named, or nullopt for --help.
std::optional<std::string> parseLayoutOptions(const std::vector<std::string>& args) {
    std::string file;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "--format")
            file = reader.value();
        else
            reader.unknown();
    }
    if (file.empty())
        throw UsageError("--format FILE is missing");
    return file;
}

} // namespace

int runLayoutCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string prefix = commandPrefix(CommandName::Layout);
    int status = kExitClean;
    // readCommandOptions deals with help and usage errors and sets status; nullopt means the
    // command ends with that status.
    const std::optional<std::string> file = readCommandOptions(
        CommandName::Layout, [&] { return parseLayoutOptions(args); }, out, err, status);
    if (!file)
        return status;
    FormModel model;
    try {
        // The model `check --json` prints: a fresh start of the tool.
        model = loadFormatFile(*file, FormatSettings{});
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    // Format errors are only reported: the table is still built and printed, and the status stays
    // the same.
    for (const std::string& line : formatErrorLines(model, *file))
        err << prefix << line << "\n";
    const BlockLayout layout = buildBlockLayout(model);
    out << blockLayoutTable(model, layout);
    // Example: two items claiming the same byte leave one entry in overlaps, so the status is 1.
    return layout.overlaps.empty() ? kExitClean : kExitOverlaps;
}

} // namespace vk
