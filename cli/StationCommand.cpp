/*
 * Runs "velmarko station". It parses the options and checks the format file, the snapshot, the log
 * and the record path once. It then opens the record and fills a StationSetup from the checked
 * files. A Station runs on the event loop until it ends, and StopSignals turns SIGINT or SIGTERM
 * into Station::stop(). Log write failures are held while the station runs and printed once after
 * run() returns.
 */
#include "cli/StationCommand.h"

#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"
#include "cli/ExchangeFiles.h"
#include "cli/LabelRefusal.h"
#include "cli/StationOptions.h"
#include "cli/StopSignals.h"
#include "station/Station.h"
#include "station/StationPlan.h"
#include "station/StationRecordOpening.h"
#include "station/StationRecordSource.h"

#include "base/IoError.h"
#include "base/MessageSink.h"
#include "base/NativePath.h"
#include "device/ExchangeSession.h"
#include "params/LogFile.h"


#include <cstdlib>
#include <memory>
#include <optional>

namespace vk {
namespace {

const char* const kPrefix = "velmarko station: ";

// Prints the plan's messages with the command's prefix; the second argument is not used.
class StreamMessages : public MessageSink {
public:
    explicit StreamMessages(std::ostream& err) : m_err(err) {}
    void showMessage(const std::string& text, const std::string&) override {
        m_err << kPrefix << text << "\n";
    }

private:
    std::ostream& m_err;
};

// The form and the snapshot, checked once before any board is touched.
struct StationFiles {
    // plan is given the address of messages, which the declaration order builds first.
    explicit StationFiles(std::ostream& err) : messages(err), plan(&messages) {}
    StreamMessages messages;
    StationPlan plan;
    // Starts with an empty path; prepare() sets the log file.
    LogFile logFile{""};
};

std::string fileName(const std::string& path) {
    return utf8Name(nativePath(path).filename());
}

// For tests alone: the age in seconds after which a claim of another station is taken over,
// in place of the job's time limit and its margin.
const char* const kClaimLimitForTests = "VELMARKO_TEST_CLAIM_LIMIT_S";

// The exit status when the files stop the station; nullopt when it may run.
std::optional<int> prepare(const StationOptions& options, const EnvironmentLookup& env,
                           StationFiles& files, std::ostream& err) {
    files.logFile = exchangeLogFile(options.documents, env);
    ExchangeOptions write;
    write.documents = options.documents;
    write.formatFile = options.formatFile;
    write.snapshot = options.snapshot;
    std::vector<std::string> problems =
        exchangeFileProblems(ExchangeCommand::Write, write, files.logFile.path());
    // A record file is appended to: it must be none of the files the station reads or logs to.
    if (options.record &&
        stationRecordSource(*options.record).kind == StationRecordSource::Kind::File)
        for (const std::string& clash : stationRecordClashes(
                 *options.record, options.formatFile, options.snapshot, files.logFile.path()))
            problems.push_back("--record " + *options.record + " is " + clash);
    for (const std::string& problem : problems)
        err << kPrefix << problem << "\n";
    if (!problems.empty())
        return kStationUsage;

    const StationPlan::Outcome plan =
        files.plan.prepare(options.formatFile, options.snapshot, kIgnoreLabelsRemedy);
    for (const std::string& line : plan.lines)
        err << kPrefix << line << "\n";
    if (!plan.ready)
        return kStationUsage;
    return std::nullopt;
}

} // namespace

int runStationCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runStationCommand(args, processEnvironment(), out, err);
}

int runStationCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err) {
    // When no options come back, readCommandOptions has set status, which is returned as is.
    int status = 0;
    const std::optional<StationOptions> options = readCommandOptions(
        CommandName::Station, [&] { return parseStationOptions(args); }, out, err, status);
    if (!options)
        return status;
    // Declared before files and station, so the application outlives both.
    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    StationFiles files(err);
    if (const auto ended = prepare(*options, env, files, err))
        return *ended;
    // The record is opened (a file locked, a database reached) before any board.
    std::unique_ptr<StationRecord> record;
    if (options->record) {
        try {
            record = openStationRecord(*options->record, StationRecordUse::Station);
        } catch (const IoError& e) {
            err << kPrefix << e.what() << "\n";
            return kStationRecordFailed;
        }
    }

    StationSetup setup;
    const FormState& form = files.plan.form();
    setup.board.form = &form;
    setup.board.loaded = &files.plan.loaded();
    setup.board.verify = options->verify;
    setup.board.fast = options->fast;
    setup.board.VELMARKODEV = form.model().settings.VELMARKODEV;
    setup.board.VELMARKOPROD = form.model().settings.VELMARKOPROD;
    setup.board.err = &err;
    std::optional<std::string> logError;
    std::optional<std::string> logNotMoved; // the lines went to a log past its limit
    // The lambda runs inside each board's session, so failures are kept, not thrown: LogNotMoved
    // keeps the last message, any other IoError only the first.
    setup.board.log = [&files, &logError, &logNotMoved](const std::string& line) {
        try {
            files.logFile.LOG(line);
        } catch (const LogNotMoved& e) {
            logNotMoved = e.what();
        } catch (const IoError& e) {
            if (!logError)
                logError = e.what();
        }
    };
    setup.hidPlatform = hidPlatformSelectedBy(env);
    setup.record = record.get();
    setup.stationName = stationName(options->stationName.value_or(""));
    // Read only when set and not empty; text that is not a number gives 0 from strtoll.
    if (const std::string limit = env(kClaimLimitForTests); !limit.empty())
        setup.claimStaleSeconds = std::strtoll(limit.c_str(), nullptr, 10);
    setup.unsentPath = stationUnsentRecordPath(files.logFile.path());
    setup.formatName = fileName(options->formatFile);
    setup.snapshotName = fileName(options->snapshot);
    setup.snapshotSha256 = files.plan.sha256();
    setup.again = options->again;
    setup.count = options->count;
    setup.tcp = options->tcp;

    Station station(setup, &out, &err);
    if (const std::string problem = station.usbProblem(); !problem.empty()) {
        err << kPrefix << problem << "\n";
        return kStationUsage;
    }
    StopSignals stopSignals;
    // The first stop signal prints the notice and stops the station; a second one ends the process
    // in StopSignals, not in this slot.
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &station, [&station, &err] {
        err << kPrefix
            << "stopping: no new board is started; the boards in progress finish (Ctrl+C again "
               "ends at once)\n"
            << std::flush;
        station.stop();
    });
    // Log problems are printed after the station ended, whatever its status, and do not change the
    // status returned.
    const int result = station.run();
    if (logNotMoved)
        err << kPrefix << *logNotMoved << "\n";
    if (logError)
        err << kPrefix << "no line could be written to the log: " << *logError << "\n";
    return result;
}

} // namespace vk
