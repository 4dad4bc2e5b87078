/*
 * Runs the record listing. readCommandOptions either supplies the parsed options or leaves the
 * exit status to return. The record named by the source is then opened for reading and queried
 * with the filter, and each entry is written in the chosen form. A read failure ends with status 3
 * before anything reaches standard output. A stream that fails on the final flush turns a finished
 * listing into status 2.
 */
#include "cli/RecordCommand.h"

#include "cli/CommandUsage.h"
#include "cli/RecordListing.h"
#include "cli/RecordOptions.h"
#include "station/StationRecordOpening.h"

#include "base/IoError.h"

namespace vk {

int runRecordCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int status = 0;
    const std::optional<RecordOptions> options = readCommandOptions(
        CommandName::Record, [&] { return parseRecordOptions(args); }, out, err, status);
    if (!options)
        return status;
    // All entries are collected before any output, so an IoError while opening or querying leaves
    // standard output untouched.
    std::vector<StationRecordEntry> entries;
    try {
        const std::unique_ptr<StationRecord> record =
            openStationRecord(options->source, StationRecordUse::Reading);
        entries = record->query(options->filter);
    } catch (const IoError& e) {
        err << commandPrefix(CommandName::Record) << e.what() << "\n";
        return kRecordUnreadable;
    }
    if (options->form == RecordListForm::Csv)
        out << recordCsvHeader();
    for (const StationRecordEntry& entry : entries) {
        switch (options->form) {
        case RecordListForm::Text:
            out << recordTextLine(entry) << "\n";
            break;
        case RecordListForm::Json:
            // No newline is added here, unlike the text form.
            out << stationRecordLine(entry);
            break;
        case RecordListForm::Csv:
            out << recordCsvRow(entry);
            break;
        }
    }
    // Flushing first makes a buffered write failure show in the stream state that is checked next.
    out.flush();
    if (!out) {
        err << commandPrefix(CommandName::Record) << "standard output cannot be written\n";
        return kExitUsageError;
    }
    return 0;
}

} // namespace vk
