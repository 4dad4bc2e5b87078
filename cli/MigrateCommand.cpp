/*
 * Runs "velmarko migrate": parses the options, refuses a --out that may not be replaced, loads
 * both format files, migrates the old snapshot's text and writes the result to --out or to out,
 * with the report on err. Every file error arrives as an IoError and ends in status 2. The
 * snapshot is written before the report, so a refused migration or a failed write leaves no report
 * and no --out file.
 */
#include "cli/MigrateCommand.h"

#include "base/AtomicSave.h"
#include "base/FileIdentity.h"
#include "base/IoError.h"
#include "base/TextFile.h"
#include "cli/ArgumentReader.h"
#include "cli/CommandUsage.h"
#include "cli/ExchangeOptions.h"
#include "cli/MigrationReport.h"
#include "files/SnapshotMigration.h"
#include "format/FormatParser.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace vk {

namespace {

constexpr int kExitUsage = 2;

// Filled by parseMigrateOptions; `out` is empty for standard output, and `snapshot` is the one
// positional argument.
struct MigrateOptions {
    std::string from; // --from OLD.vkf
    std::string to;   // --to NEW.vkf
    std::string out;  // --out NEW.fmc; empty for standard output
    bool newDefaults = false;
    bool json = false;
    std::string snapshot; // OLD.fmc
};

// Any argument that does not start with '-' counts as a snapshot, and so does "-" alone since its
// size is 1. "--" and other dash arguments go to unknown().
std::optional<MigrateOptions> parseMigrateOptions(const std::vector<std::string>& args) {
    MigrateOptions options;
    std::vector<std::string> snapshots;
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "--from")
            options.from = reader.value();
        else if (option == "--to")
            options.to = reader.value();
        else if (option == "--out") {
            options.out = reader.value();
            // An empty name is no file; standard output is "-".
            if (options.out.empty())
                throw UsageError("--out needs a value");
            // "-" and "/dev/stdout" become empty so the new snapshot is written to out instead of
            // replacing a file.
            if (isStandardOutputName(options.out))
                options.out.clear();
        } else if (option == "--new-defaults") {
            reader.noValue();
            options.newDefaults = true;
        } else if (option == "--json") {
            reader.noValue();
            options.json = true;
        } else if (option == "--" || (option.size() > 1 && option[0] == '-'))
            reader.unknown();
        else
            snapshots.push_back(reader.argument());
    }
    if (options.from.empty())
        throw UsageError("--from OLD.vkf is missing");
    if (options.to.empty())
        throw UsageError("--to NEW.vkf is missing");
    // Example: "a.fmc b.fmc" gives "one old snapshot file is needed, not 2".
    if (snapshots.size() != 1)
        throw UsageError("one old snapshot file is needed, not " +
                         std::to_string(snapshots.size()));
    options.snapshot = snapshots.front();
    return options;
}

// Why --out must not be written: it is one of the command's input files, or not a file that
// may be replaced; empty when it may.
std::string outProblem(const MigrateOptions& options) {
    const std::string out = "--out \"" + options.out + "\"";
    // Checked before replaceRefusal so that the message names the input file. Inputs are compared
    // in the order snapshot, --from, --to.
    for (const std::string* input : {&options.snapshot, &options.from, &options.to})
        if (isSameFile(options.out, *input))
            return out + " is the input file \"" + *input + "\": it is not replaced";
    const std::string reason = replaceRefusal(options.out);
    if (reason.empty())
        return {};
    return out + " " + reason + ": it is not replaced";
}

// Errors in the format file are reported, but the model is still returned and migration goes ahead
// with it.
FormModel formatFile(const std::string& path, const std::string& prefix, std::ostream& err) {
    FormModel model = loadFormatFile(path, FormatSettings{});
    for (const std::string& line : formatErrorLines(model, path))
        err << prefix << line << "\n";
    return model;
}

} // namespace

int runMigrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string prefix = commandPrefix(CommandName::Migrate);
    int status = kExitMigrated;
    const std::optional<MigrateOptions> options = readCommandOptions(
        CommandName::Migrate, [&] { return parseMigrateOptions(args); }, out, err, status);
    if (!options)
        return status;
    MigrationResult result;
    try {
        // --out is checked before anything is loaded, so a refused name costs no work and writes
        // nothing.
        if (!options->out.empty()) {
            if (const std::string problem = outProblem(*options); !problem.empty()) {
                err << prefix << problem << "\n";
                return kExitUsage;
            }
        }
        const FormModel older = formatFile(options->from, prefix, err);
        const FormModel newer = formatFile(options->to, prefix, err);
        result = migrateSnapshot(older, newer, readTextFile(options->snapshot),
                                 MigrationOptions{options->newDefaults});
        // Each refusal line is prefixed with the snapshot path; the status is 2 and no output is
        // written.
        if (!result.ok()) {
            for (const std::string& line : result.refusal)
                err << prefix << options->snapshot << ": " << line << "\n";
            err << prefix << "nothing was migrated: " << options->snapshot
                << " does not load as a snapshot of " << options->from << "\n";
            return kExitUsage;
        }
        // The file is replaced only after migration succeeds, through saveFileAtomically.
        if (!options->out.empty())
            saveFileAtomically(options->out, result.snapshot);
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    if (options->out.empty()) {
        // errno is reset so a stale value is not reported. The flush makes a failed write show in
        // the stream state before it is tested.
        errno = 0;
        out << result.snapshot << std::flush;
        if (!out) {
            err << prefix << "cannot write the snapshot to standard output: "
                << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
            return kExitUsage;
        }
    }
    // The report goes to err, so standard output carries only the new snapshot.
    writeMigrationReport(result, options->json, err);
    // Status 1 whenever anything was left at a default, dropped or changed, even though the
    // snapshot was written.
    return result.everythingCarried() ? kExitMigrated : kExitDecisions;
}

} // namespace vk
