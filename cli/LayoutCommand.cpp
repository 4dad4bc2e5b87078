#include "cli/LayoutCommand.h"

#include "base/IoError.h"
#include "cli/ArgumentReader.h"
#include "format/BlockLayout.h"
#include "format/FormatParser.h"

#include <optional>

namespace vk {

namespace {

constexpr int kExitClean = 0;
constexpr int kExitOverlaps = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: velmarko layout --format FILE\n"
    "\n"
    "Prints, for every block of the format file, which message byte and which bit belongs to\n"
    "which item (with its type, line and group), the value bytes and bits no item uses, the\n"
    "items a message cannot carry, and overlaps: two items of one group, or of two groups\n"
    "shown under the same selector setting, that claim the same byte or bit (a write sends\n"
    "only the later one).\n"
    "\n"
    "Exit status: 0 no overlaps, 1 overlaps, 2 usage error or a file that cannot be read.\n";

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
    const std::string prefix = "velmarko layout: ";
    std::optional<std::string> file;
    try {
        file = parseLayoutOptions(args);
    } catch (const UsageError& e) {
        err << prefix << e.text() << "\n" << kUsage;
        return kExitUsage;
    }
    if (!file) {
        out << kUsage;
        return kExitClean;
    }
    FormModel model;
    try {
        // The model `check --json` prints: a fresh start of the tool.
        model = loadFormatFile(*file, FormatSettings{});
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    for (const std::string& line : formatErrorLines(model, *file))
        err << prefix << line << "\n";
    const BlockLayout layout = buildBlockLayout(model);
    out << blockLayoutTable(model, layout);
    return layout.overlaps.empty() ? kExitClean : kExitOverlaps;
}

} // namespace vk
