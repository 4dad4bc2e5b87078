#include "cli/DiffCommand.h"

#include "base/IoError.h"
#include "base/TextFile.h"
#include "cli/ArgumentReader.h"
#include "cli/DifferenceReport.h"
#include "files/SnapshotCompare.h"
#include "format/FormatParser.h"

#include <optional>

namespace vk {

namespace {

constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: velmarko diff --format FILE [--json] A.fmc B.fmc\n"
    "\n"
    "Compares two snapshot files field by field through the form that FILE describes: each\n"
    "file is loaded into the form as the window's File > Load does, and its selectors decide\n"
    "which groups, and so which fields, count. Lines that name no field of the form are\n"
    "skipped. Each field that differs is printed as block, position, bit, label and the two\n"
    "values; a field one file's form does not show, or that no line of the file names, shows\n"
    "\"(not shown)\". Lists of group choices only decide which groups show.\n"
    "\n"
    "  --format FILE     format description file\n"
    "  --json            one JSON object: {\"equal\": BOOL, \"differences\": [{\"block\",\n"
    "                    \"pos\", \"bit\", \"label\", \"a\", \"b\"}, ...]}, null for \"(not "
    "shown)\"\n"
    "\n"
    "Exit status: 0 every compared field is equal, 1 some field differs, 2 usage error or a\n"
    "file that cannot be read or loaded.\n";

struct DiffOptions {
    std::string formatFile;
    bool json = false;
    std::vector<std::string> snapshots;
};

std::optional<DiffOptions> parseDiffOptions(const std::vector<std::string>& args) {
    DiffOptions options;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "--format")
            options.formatFile = reader.value();
        else if (option == "--json") {
            reader.noValue();
            options.json = true;
        } else if (option == "--" || (option.size() > 1 && option[0] == '-'))
            reader.unknown();
        else
            options.snapshots.push_back(reader.argument());
    }
    if (options.formatFile.empty())
        throw UsageError("--format FILE is missing");
    if (options.snapshots.size() != 2)
        throw UsageError("two snapshot files are needed, not " +
                         std::to_string(options.snapshots.size()));
    return options;
}

} // namespace

int runDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string prefix = "velmarko diff: ";
    std::optional<DiffOptions> options;
    try {
        options = parseDiffOptions(args);
    } catch (const UsageError& e) {
        err << prefix << e.text() << "\n" << kUsage;
        return kExitUsage;
    }
    if (!options) {
        out << kUsage;
        return kExitEqual;
    }
    FormModel model;
    std::vector<SnapshotForm> sides;
    try {
        model = loadFormatFile(options->formatFile, FormatSettings{});
        for (const std::string& line : formatErrorLines(model, options->formatFile))
            err << prefix << line << "\n";
        for (const std::string& path : options->snapshots) {
            sides.push_back(formFromSnapshot(model, readTextFile(path)));
            if (!sides.back().load.ok()) {
                err << prefix << path << ": " << sides.back().load.error << "\n";
                return kExitUsage;
            }
        }
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    const std::vector<FieldDifference> differences =
        compareFields({sides[0].form, sides[0].given}, {sides[1].form, sides[1].given});
    const ReportSides names = options->json ? ReportSides{"a", "b"} : ReportSides{"A", "B"};
    writeDifferences(differences, names, options->json, out);
    return differences.empty() ? kExitEqual : kExitDiffers;
}

} // namespace vk
