#include "cli/ReadWriteCommand.h"

#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"
#include "cli/DevicesCommand.h"
#include "cli/DiffCommand.h"
#include "cli/DifferenceReport.h"
#include "cli/ExchangeFiles.h"
#include "cli/ExchangeOptions.h"
#include "cli/LabelRefusal.h"

#include "base/IoError.h"
#include "base/TextFile.h"
#include "device/BoardJob.h"
#include "device/ExchangeSession.h"
#include "device/UsbBoardChoice.h"
#include "exchange/ReadValueCheck.h"
#include "exchange/WriteChecks.h"
#include "files/Snapshot.h"
#include "files/SnapshotCompare.h"
#include "files/SnapshotLabelCheck.h"
#include "format/BlockRequestCheck.h"
#include "format/FormatParser.h"
#include "params/LogFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vk {
namespace {

// The progress line is for a person at a terminal, not for a file or a pipe.
bool standardErrorIsATerminal() {
#ifdef _WIN32
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

// How long a connection may take to come up before the command gives up on it.
constexpr int kConnectTimeoutMs = 10000;

CommandName commandName(ExchangeCommand command) {
    switch (command) {
    case ExchangeCommand::Read:
        return CommandName::Read;
    case ExchangeCommand::Write:
        return CommandName::Write;
    case ExchangeCommand::Verify:
        return CommandName::Verify;
    }
    return CommandName::Read;
}

// The boxes of the form, the cycle and the board check, as lines on stderr.
class StreamMessages : public MessageSink {
public:
    StreamMessages(std::ostream& err, std::string prefix)
        : m_err(err), m_prefix(std::move(prefix)) {}
    void showMessage(const std::string& text, const std::string&) override {
        m_err << m_prefix << text << "\n";
    }

private:
    std::ostream& m_err;
    std::string m_prefix;
};

// ---------------------------------------------------------------------------------------------
// Preparing the form: the files checked, the form built from FILE and shown as the window shows
// it after loading the file, SNAPSHOT loaded. Nothing is sent yet.

struct PreparedForm {
    PreparedForm(ExchangeCommand command, ExchangeOptions options, std::ostream& err)
        : command(command), options(std::move(options)),
          prefix(commandPrefix(commandName(command))), messages(err, prefix), form(&messages) {}

    // Verify runs a read; what differs is what it does with the values.
    bool reading() const { return command != ExchangeCommand::Write; }

    const ExchangeCommand command;
    const ExchangeOptions options;
    const std::string prefix;
    StreamMessages messages;
    FormState form;
    LogFile logFile{""};
    std::string snapshotText;             // write, verify: SNAPSHOT's text
    SnapshotLoadResult loaded;            // write: the last load of SNAPSHOT into a form
    std::optional<SnapshotForm> fileSide; // verify: the file's values through the form
};

// The values without a source and the lines that reach no shown item, then the lines that give
// one field two values, said on stderr; true when there are none.
bool saySourceProblems(const PreparedForm& p, const std::vector<std::string>& problems,
                       const std::vector<std::string>& conflicts, std::ostream& err) {
    for (const std::string& problem : problems)
        err << p.prefix << p.options.snapshot << ": " << problem << "\n";
    for (const std::string& conflict : conflicts)
        err << p.prefix << p.options.snapshot << ": " << conflict << "\n";
    if (!problems.empty() || !conflicts.empty())
        err << p.prefix << "nothing was sent"
            << (problems.empty() ? " (--force writes the later line's value)" : "") << "\n";
    return problems.empty() && conflicts.empty();
}

// SNAPSHOT's last load checked against `target` as a write checks it: every value sent from a
// line (or, with `fromBoard`, from the board), every line on a shown item.
bool sourcesComplete(const PreparedForm& p, const FormState& target,
                     const std::vector<bool>* fromBoard, std::ostream& err) {
    return saySourceProblems(
        p, snapshotSourceProblems(target, p.loaded, fromBoard),
        p.options.force ? std::vector<std::string>{} : snapshotConflicts(target, p.loaded), err);
}

// Reads SNAPSHOT; false, said on stderr, when it cannot be read.
bool readSnapshotText(PreparedForm& p, std::ostream& err) {
    try {
        p.snapshotText = readTextFile(p.options.snapshot);
        return true;
    } catch (const IoError& e) {
        err << p.prefix << e.what() << "\n";
        return false;
    }
}

// Unless --ignore-labels: false, with each line, when a line of SNAPSHOT loaded into `target`
// names another setting than the one at its place.
bool labelsAgree(const PreparedForm& p, const FormState& target, const SnapshotLoadResult& loaded,
                 std::ostream& err) {
    if (p.options.ignoreLabels)
        return true;
    return sayLabelRefusal(p.prefix, p.options.snapshot, labelMismatches(target, loaded),
                           p.reading() ? "read" : "sent", err);
}

// SNAPSHOT loaded into `target`; false, with the line that stopped it or the lines whose labels
// name other settings, when it does not load.
bool loadSnapshotInto(PreparedForm& p, FormState& target, std::ostream& err) {
    p.loaded = loadSnapshot(target, p.snapshotText);
    if (!p.loaded.ok())
        err << p.prefix << p.options.snapshot << ": " << p.loaded.error << "\n";
    return p.loaded.ok() && labelsAgree(p, target, p.loaded, err);
}

// The exit status when the command ends before the board is asked for anything.
std::optional<int> prepareForm(PreparedForm& p, const EnvironmentLookup& env, std::ostream& err) {
    p.logFile = exchangeLogFile(p.options.documents, env);
    // A file the command would replace, or write to, that it must not: nothing is read or sent.
    const std::vector<std::string> fileProblems =
        exchangeFileProblems(p.command, p.options, p.logFile.path());
    for (const std::string& problem : fileProblems)
        err << p.prefix << problem << "\n";
    if (!fileProblems.empty())
        return kExitUsage;

    try {
        p.form.load(loadFormatFile(p.options.formatFile, FormatSettings{}));
    } catch (const IoError& e) {
        err << p.prefix << e.what() << "\n";
        return kExitUsage;
    }
    for (const std::string& line : formatErrorLines(p.form.model(), p.options.formatFile))
        err << p.prefix << line << "\n";
    if (const auto refusal = exchangeRefusal(p.form.model())) { // the errors above say why
        err << p.prefix << p.options.formatFile << ": " << refusal->substr(0, refusal->find('\n'))
            << "\n";
        return kExitUsage;
    }
    // The window shows the form right after loading the file: this decides which group boxes,
    // and so which items and blocks, take part.
    p.form.ShowForm();

    if (p.command == ExchangeCommand::Verify) {
        if (!readSnapshotText(p, err))
            return kExitUsage;
        p.fileSide = formFromSnapshot(p.form.model(), p.snapshotText);
        if (!p.fileSide->load.ok()) {
            err << p.prefix << p.options.snapshot << ": " << p.fileSide->load.error << "\n";
            return kExitUsage;
        }
        if (!labelsAgree(p, p.fileSide->form, p.fileSide->load, err))
            return kExitUsage;
        // The board's form starts from the file's values, so that lists of group choices, which
        // the board does not hold, show the same groups; the read empties the rest.
        loadSnapshot(p.form, p.snapshotText);
    } else if (p.command == ExchangeCommand::Write) {
        if (!readSnapshotText(p, err))
            return kExitUsage;
        if (p.options.partial) {
            // The board gives what the file leaves out; the lines are checked now on a copy, and
            // the whole once the board's values are in.
            FormState trial = p.form;
            const std::vector<bool> everything(p.form.items().size(), true);
            if (!loadSnapshotInto(p, trial, err) || !sourcesComplete(p, trial, &everything, err))
                return kExitUsage;
        } else if (!loadSnapshotInto(p, p.form, err)) {
            return kExitUsage;
        }
        // A write of the file alone is checked when it starts, before the board is connected.
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Running on the board: one exchange session, one connection and the job the command asks for
// (its cycles, its time limit and its verdict: device/BoardJob). Then the report.

class BoardRun {
public:
    BoardRun(PreparedForm& p, const EnvironmentLookup& env, std::ostream& out, std::ostream& err);

    // The command on the board and its report; the exit status.
    int run();

private:
    int runAndReport();
    JobRequest jobRequest() const;
    // Starts connecting; the exit status when the board is refused at once.
    std::optional<int> connect();

    // The report of the job's verdict.
    int report(const JobVerdict& verdict);
    // A write its checks refused: nothing was sent.
    int refusalReport(const JobVerdict& verdict);
    int writeReport(const JobVerdict& verdict);
    // What went wrong with a read: the blocks given up, why the job stopped, what it left undone.
    void sayReadFailure(const JobVerdict& verdict);
    void endProgress();
    void sayStop(const JobVerdict& verdict);
    // Read, verify: the values the board sent that their items cannot stand for.
    int valueProblems(const JobVerdict& verdict);
    // The differences of a verify, on stdout.
    int sayDifferences(const std::vector<FieldDifference>& differences,
                       const std::string& expectedName);
    int writeSnapshot();

    PreparedForm& m_p;
    std::ostream& m_out;
    std::ostream& m_err;
    QEventLoop m_loop;
    ExchangeSession m_session;
    std::unique_ptr<BoardJob> m_job;
    QTimer m_connectTimeout;
    const bool m_showProgress;
    bool m_progressShown = false;
    // How a failed link is named: "TCP error with HOST:PORT", "USB error with ENTRY".
    std::string m_linkName;
    std::optional<std::string> m_logError;    // the first log line that could not be written
    std::optional<std::string> m_logNotMoved; // the lines went to a log past its limit
};

// The text of a link that went without a reason of its own.
std::string lostLinkText(ConnectionState::Link kind, const std::string& reason) {
    if (!reason.empty())
        return reason;
    return kind == ConnectionState::Link::Usb
               ? "the board is gone (unplugged, or its device failed)"
               : "the connection was closed by the board";
}

ExchangeSessionSettings sessionSettings(const PreparedForm& p, const EnvironmentLookup& env) {
    ExchangeSessionSettings settings;
    settings.tickIntervalMs = p.form.model().settings.timerInterval;
    settings.hidPlatform = hidPlatformSelectedBy(env);
    return settings;
}

BoardRun::BoardRun(PreparedForm& p, const EnvironmentLookup& env, std::ostream& out,
                   std::ostream& err)
    : m_p(p), m_out(out), m_err(err), m_session(p.form, &p.messages, sessionSettings(p, env)),
      m_showProgress(&err == &std::cerr && standardErrorIsATerminal()) {
    m_session.setFast(p.options.fast);
    m_session.setLogWriter([this](const std::string& line) {
        try {
            m_p.logFile.LOG(line);
        } catch (const LogNotMoved& e) {
            m_logNotMoved = e.what();
        } catch (const IoError& e) {
            if (!m_logError)
                m_logError = e.what();
        }
    });
    QObject::connect(&m_session, &ExchangeSession::statusChanged, &m_loop,
                     [this](const CycleStatus& status) {
                         if (!m_showProgress || !status.running)
                             return;
                         const std::size_t position =
                             std::min<std::size_t>(status.position - 1, status.blockCount);
                         m_err << "\r" << status.message << ": " << position << " of "
                               << status.blockCount << " blocks" << std::flush;
                         m_progressShown = true;
                     });
    QObject::connect(&m_session, &ExchangeSession::linkUp, &m_loop,
                     [this] { m_connectTimeout.stop(); });
}

int BoardRun::run() {
    const int status = runAndReport();
    if (m_logNotMoved)
        m_err << m_p.prefix << *m_logNotMoved << "\n";
    if (m_logError)
        m_err << m_p.prefix << "no line could be written to the log: " << *m_logError
              << " (the exit status describes the board, not the log)\n";
    return status;
}

JobRequest BoardRun::jobRequest() const {
    JobRequest request;
    switch (m_p.command) {
    case ExchangeCommand::Read:
        request.kind = JobRequest::Kind::Read;
        break;
    case ExchangeCommand::Verify:
        request.kind = JobRequest::Kind::Verify;
        request.expected = &m_p.fileSide->form;
        request.given = &m_p.fileSide->given;
        break;
    case ExchangeCommand::Write:
        request.kind = JobRequest::Kind::Write;
        request.loaded = &m_p.loaded;
        request.snapshotText = m_p.snapshotText;
        request.partial = m_p.options.partial;
        request.force = m_p.options.force;
        request.readBack = m_p.options.verify;
        break;
    }
    request.timeLimitSeconds = m_p.options.timeoutSeconds;
    return request;
}

int BoardRun::runAndReport() {
    m_job = std::make_unique<BoardJob>(m_session, jobRequest());
    QObject::connect(m_job.get(), &BoardJob::ended, &m_loop, [this] { m_loop.quit(); });
    // A write of the file alone is checked before the board is connected: an incomplete form, a
    // value without a source or one its item cannot take sends nothing and connects nothing.
    if (!m_job->start(false))
        return report(m_job->verdict());
    m_connectTimeout.setSingleShot(true);
    QObject::connect(&m_connectTimeout, &QTimer::timeout, &m_loop,
                     [this] { m_job->stop("no connection within 10 s"); });
    m_connectTimeout.start(kConnectTimeoutMs);
    if (const auto status = connect())
        return *status;
    if (!m_job->done())
        m_loop.exec();
    m_connectTimeout.stop();
    m_session.stopTicks();
    m_session.disconnect();
    return report(m_job->verdict());
}

std::optional<int> BoardRun::connect() {
    const ExchangeOptions& options = m_p.options;
    m_linkName = "TCP error with " + options.endpoint;
    if (!options.usbBoard()) {
        // A link that fails at once reports it from the loop, which then ends.
        m_session.connectTcp(QString::fromStdString(options.host), options.port);
        return std::nullopt;
    }
    // The board at that position of the device list, or of that serial number or path, as the
    // window lists the boards with FILE.
    const UsbBoards& usb = m_session.usbBoards();
    if (!usb.platformError().empty()) {
        m_err << m_p.prefix << usb.platformError() << "\n";
        if (usb.simulated())
            return kExitUsage; // the user's file of virtual boards cannot be used
    }
    const FormatSettings& settings = m_p.form.model().settings;
    const DeviceList list = m_session.scanDevices(settings.VELMARKODEV, settings.VELMARKOPROD);
    const std::size_t boards = list.usbEntries().size();
    const BoardAddress address =
        options.usb      ? BoardAddress::usbPlace(static_cast<std::size_t>(*options.usb))
        : options.serial ? BoardAddress::usbSerial(*options.serial)
                         : BoardAddress::usbPath(*options.path);
    const UsbBoardChoice choice = usbBoardAt(list, address);
    // How the options named the board.
    const std::string named = options.usb      ? "--usb " + std::to_string(*options.usb)
                              : options.serial ? "--serial \"" + *options.serial + "\""
                                               : "--path \"" + *options.path + "\"";
    if (!choice.entry && boards > 0) { // with no board at all, the hint below says more
        if (options.usb)
            m_err << m_p.prefix << named << ": " << choice.reason
                  << " (1 for the first; \"velmarko devices --format FILE\" lists them)\n";
        else
            m_err << m_p.prefix << choice.reason << "\n";
    }
    if (!choice.entry) {
        if (boards == 0)
            m_err << m_p.prefix << noUsbBoardHint(usb.simulated()) << "\n";
        return kExitNotAnswered;
    }
    const UsbDeviceEntry& entry = *choice.entry;
    m_linkName = "USB error with \"" + entry.text + "\"";
    // A device that cannot be opened is reported from the loop, which then ends. The session
    // says why a device that is not the board is refused.
    if (m_session.connectUsb(entry) == ExchangeSession::Connect::NotTheBoard) {
        m_err << m_p.prefix << named << " is \"" << entry.text << "\"\n";
        return kExitNotAnswered;
    }
    return std::nullopt;
}

int BoardRun::report(const JobVerdict& verdict) {
    endProgress();
    switch (verdict.step) {
    case JobVerdict::Step::ReadBack:
        if (verdict.status == JobVerdict::Status::NotAnswered) {
            sayReadFailure(verdict);
            m_err << m_p.prefix << "the board confirmed every block, but the read back failed\n";
            return kExitNotAnswered;
        } else {
            // Every value of a shown item was written; a partial write also meant to keep every
            // other byte of its blocks as it was.
            const int status = sayDifferences(verdict.last.differences, "written");
            for (const std::string& line : verdict.lines)
                m_err << m_p.prefix << line << "\n";
            return status == kExitEqual && !verdict.lines.empty() ? kExitDiffers : status;
        }
    case JobVerdict::Step::Write:
        return verdict.status == JobVerdict::Status::Refused ? refusalReport(verdict)
                                                             : writeReport(verdict);
    case JobVerdict::Step::PreRead:
    case JobVerdict::Step::BytesRead:
        // The read before a partial write failed: nothing was sent.
        sayReadFailure(verdict);
        m_err << m_p.prefix << "nothing was sent\n";
        return kExitNotAnswered;
    case JobVerdict::Step::Read:
    case JobVerdict::Step::Verify:
        break;
    }
    if (verdict.status == JobVerdict::Status::NotAnswered) {
        sayReadFailure(verdict);
        return kExitNotAnswered;
    }
    if (const int status = valueProblems(verdict); status != kExitDone)
        return status;
    if (m_p.command == ExchangeCommand::Verify)
        return sayDifferences(verdict.last.differences, "file");
    return writeSnapshot();
}

int BoardRun::refusalReport(const JobVerdict& verdict) {
    const WriteStart& start = verdict.refusal;
    if (!verdict.planProblems.empty()) {
        for (const std::string& problem : verdict.planProblems)
            m_err << m_p.prefix << problem << "\n";
        m_err << m_p.prefix << "nothing was sent\n";
        return kExitUsage;
    }
    switch (start.refusal) {
    case WriteStart::Refusal::None:
    case WriteStart::Refusal::Sources:
        saySourceProblems(m_p, start.sourceProblems, start.conflicts, m_err);
        return kExitUsage;
    case WriteStart::Refusal::Form: // said by the cycle
        return kExitNotAllFilled;
    case WriteStart::Refusal::Values:
        for (const std::string& problem : start.valueProblems)
            m_err << m_p.prefix << problem << "\n";
        m_err << m_p.prefix << "nothing was sent (--force sends such values as they are)\n";
        return kExitNotAllFilled;
    case WriteStart::Refusal::NotConnected: // the link went before the write
        m_err << m_p.prefix << kNotConnectedText << "\n";
        return kExitNotAnswered;
    case WriteStart::Refusal::Busy: // the command runs one job at a time: never here
        m_err << m_p.prefix << "another cycle runs; nothing was sent\n";
        return kExitNotAnswered;
    }
    return kExitNotAllFilled;
}

int BoardRun::writeReport(const JobVerdict& verdict) {
    for (const std::string& line : verdict.givenUpLines)
        m_err << m_p.prefix << line << "\n";
    if (verdict.stop != JobVerdict::Stop::None)
        sayStop(verdict);
    if (verdict.passed())
        return kExitDone;
    // What the board holds now: the blocks confirmed, sent without confirmation, never sent.
    for (const std::string& line : verdict.lines)
        m_err << m_p.prefix << line << "\n";
    return kExitNotAnswered;
}

void BoardRun::endProgress() {
    if (m_progressShown)
        m_err << "\n";
    m_progressShown = false;
}

void BoardRun::sayStop(const JobVerdict& verdict) {
    switch (verdict.stop) {
    case JobVerdict::Stop::None:
        return;
    case JobVerdict::Stop::TimeLimit:
        m_err << m_p.prefix << "the command did not end within " << m_job->timeLimitSeconds()
              << " s (" << (m_p.options.timeoutSeconds ? "--timeout" : "the default --timeout")
              << ")\n";
        return;
    case JobVerdict::Stop::LinkLost:
        m_err << m_p.prefix << m_linkName << ": " << lostLinkText(verdict.link, verdict.stopReason)
              << "\n";
        return;
    case JobVerdict::Stop::Stopped:
        m_err << m_p.prefix << m_linkName << ": " << verdict.stopReason << "\n";
        return;
    }
}

void BoardRun::sayReadFailure(const JobVerdict& verdict) {
    for (const std::string& line : verdict.givenUpLines)
        m_err << m_p.prefix << line << "\n";
    sayStop(verdict);
    // A read stopped by its time limit: the blocks it read and those it did not; otherwise the
    // blocks answered without values or not read.
    for (const std::string& line : verdict.lines)
        m_err << m_p.prefix << line << "\n";
}

int BoardRun::valueProblems(const JobVerdict& verdict) {
    const std::vector<std::string> problems =
        readValueProblems(m_p.form, verdict.last.itemsRead, m_session.traffic().readBytes());
    for (const std::string& problem : problems)
        m_err << m_p.prefix << problem << "\n";
    if (!problems.empty() && m_p.options.strict) {
        m_err << m_p.prefix << "--strict: the board holds values its items cannot stand for"
              << (m_p.command == ExchangeCommand::Verify ? "\n" : "; no snapshot was written\n");
        return kExitNotAllFilled;
    }
    return kExitDone;
}

int BoardRun::sayDifferences(const std::vector<FieldDifference>& differences,
                             const std::string& expectedName) {
    errno = 0;
    writeDifferences(differences, {expectedName, "board"}, m_p.options.json, m_out);
    m_out << std::flush;
    if (!m_out) {
        m_err << m_p.prefix << "cannot write to standard output: "
              << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
        return kExitUsage;
    }
    return differences.empty() ? kExitEqual : kExitDiffers;
}

int BoardRun::writeSnapshot() {
    try {
        if (m_p.options.snapshot.empty()) {
            errno = 0;
            m_out << saveSnapshot(m_p.form) << std::flush;
            if (!m_out) {
                m_err << m_p.prefix << "cannot write the snapshot to standard output: "
                      << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
                return kExitUsage;
            }
        } else {
            saveSnapshotFile(m_p.form, m_p.options.snapshot);
        }
    } catch (const IoError& e) {
        m_err << m_p.prefix << e.what() << "\n";
        return kExitUsage;
    }
    return kExitDone;
}

int runExchange(ExchangeCommand command, const std::vector<std::string>& args,
                const EnvironmentLookup& env, std::ostream& out, std::ostream& err) {
    int status = kExitDone;
    std::optional<ExchangeOptions> options = readCommandOptions(
        commandName(command), [&] { return parseExchangeOptions(command, args); }, out, err,
        status);
    if (!options)
        return status;
    PreparedForm prepared(command, std::move(*options), err);
    if (const auto ended = prepareForm(prepared, env, err))
        return *ended;
    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    BoardRun board(prepared, env, out, err);
    return board.run();
}

} // namespace

int runReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runReadCommand(args, processEnvironment(), out, err);
}

int runReadCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                   std::ostream& out, std::ostream& err) {
    return runExchange(ExchangeCommand::Read, args, env, out, err);
}

int runVerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runVerifyCommand(args, processEnvironment(), out, err);
}

int runVerifyCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                     std::ostream& out, std::ostream& err) {
    return runExchange(ExchangeCommand::Verify, args, env, out, err);
}

int runWriteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runWriteCommand(args, processEnvironment(), out, err);
}

int runWriteCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err) {
    return runExchange(ExchangeCommand::Write, args, env, out, err);
}

} // namespace vk
