/*
 * Runs "velmarko diff". The options name a format file and exactly two snapshots, and each
 * snapshot is loaded into a form through the format model. The two forms, with their given fields,
 * are compared and printed by writeDifferences. Every failure before the comparison, from the
 * command line to a refused label, ends with 2.
 */
#include "cli/DiffCommand.h"

#include "base/IoError.h"
#include "base/TextFile.h"
#include "cli/ArgumentReader.h"
#include "cli/CommandUsage.h"
#include "cli/DifferenceReport.h"
#include "cli/LabelRefusal.h"
#include "files/SnapshotCompare.h"
#include "files/SnapshotLabelCheck.h"
#include "format/FormatParser.h"

#include <optional>

namespace vk {

namespace {

constexpr int kExitUsage = 2;

struct DiffOptions {
    std::string formatFile;
    bool json = false;
    bool ignoreLabels = false; // lines whose label names another setting count by place
    std::vector<std::string> snapshots;
};

// A word that does not start with '-' is a snapshot, and so is a lone "-"; "--" and other dashed
// words go to reader.unknown(). The checks for --format and for two snapshots run after the loop,
// so the words may come in any order.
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
        } else if (option == "--ignore-labels") {
            reader.noValue();
            options.ignoreLabels = true;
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
    const std::string prefix = commandPrefix(CommandName::Diff);
    // Starts as kExitEqual; readCommandOptions sets it on --help or a usage error.
    int status = kExitEqual;
    const std::optional<DiffOptions> options = readCommandOptions(
        CommandName::Diff, [&] { return parseDiffOptions(args); }, out, err, status);
    if (!options)
        return status;
    FormModel model;
    std::vector<SnapshotForm> sides;
    try {
        model = loadFormatFile(options->formatFile, FormatSettings{});
        for (const std::string& line : formatErrorLines(model, options->formatFile))
            err << prefix << line << "\n";
        // Snapshots load in order. The first one that fails to load, or whose labels are refused,
        // stops the run before the second one is read.
        for (const std::string& path : options->snapshots) {
            sides.push_back(formFromSnapshot(model, readTextFile(path)));
            if (!sides.back().load.ok()) {
                err << prefix << path << ": " << sides.back().load.error << "\n";
                return kExitUsage;
            }
            if (!options->ignoreLabels &&
                !sayLabelRefusal(prefix, path,
                                 labelMismatches(sides.back().form, sides.back().load), "compared",
                                 err))
                return kExitUsage;
        }
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    // sides holds exactly two forms here, because the parser demands two snapshots and each one
    // was either pushed or ended the run.
    const std::vector<FieldDifference> differences =
        compareFields({sides[0].form, sides[0].given}, {sides[1].form, sides[1].given});
    // JSON keys are lower-case "a" and "b", while the text lines say "A" and "B".
    const ReportSides names = options->json ? ReportSides{"a", "b"} : ReportSides{"A", "B"};
    writeDifferences(differences, names, options->json, out);
    return differences.empty() ? kExitEqual : kExitDiffers;
}

} // namespace vk
