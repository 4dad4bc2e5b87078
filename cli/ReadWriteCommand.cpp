#include "cli/ReadWriteCommand.h"

#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"
#include "cli/DevicesCommand.h"
#include "cli/DiffCommand.h"
#include "cli/DifferenceReport.h"
#include "cli/ExchangeFiles.h"
#include "cli/ExchangeOptions.h"
#include "cli/LabelRefusal.h"
#include "cli/PartialWritePlan.h"

#include "base/IoError.h"
#include "base/TextFile.h"
#include "device/ExchangeSession.h"
#include "device/UsbBoardChoice.h"
#include "exchange/LogLines.h"
#include "exchange/ReadValueCheck.h"
#include "exchange/UnfinishedRead.h"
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
#include <cmath>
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
// What the default --timeout adds to the connection and the cycles' worst case.
constexpr double kTimeoutMarginSeconds = 10.0;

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
// Running on the board: one exchange session, one connection, the cycles the command needs one
// after the other on it, and the two time limits. Then the report.

class BoardRun {
public:
    BoardRun(PreparedForm& p, const EnvironmentLookup& env, std::ostream& out, std::ostream& err);

    // The command on the board and its report; the exit status.
    int run();

private:
    int runAndReport();
    // Checks and starts the write; the exit status when it refuses (nothing was sent).
    std::optional<int> startWrite(const WriteRequest& request);
    void armTimeouts();
    // Starts connecting; the exit status when the board is refused at once.
    std::optional<int> connect();
    // Runs the event loop until the cycle ends or the command stops early.
    void wait();
    void quit();
    // The command stops early: a running cycle ends, and the report says why.
    void fail(const std::string& reason);
    // write --partial once the board's values are in; the exit status when it stops there.
    std::optional<int> partialWrite();
    // Nothing more goes to the board.
    void hangUp();

    // The report.
    int report();
    int writeReport();
    void endProgress();
    void sayStop();
    // What went wrong with the last read; kExitDone when every block answered with values.
    int readFailure();
    // Read, verify: the values the board sent that their items cannot stand for.
    int valueProblems();
    // The differences of a verify, on stdout.
    int sayDifferences(const std::vector<FieldDifference>& differences,
                       const std::string& expectedName);
    int writeSnapshot();

    PreparedForm& m_p;
    std::ostream& m_out;
    std::ostream& m_err;
    QEventLoop m_loop;
    bool m_quit = false;
    ExchangeSession m_session;
    QTimer m_connectTimeout;
    QTimer m_commandTimeout;
    int64_t m_timeoutSeconds = 0;
    const bool m_showProgress;
    bool m_progressShown = false;
    bool m_linkUp = false;
    // How a failed link is named: "TCP error with HOST:PORT", "USB error with ENTRY".
    std::string m_linkName;
    std::optional<std::string> m_failure; // why the command stopped early
    bool m_timedOut = false;              // that reason is --timeout, not the link
    std::optional<ExchangeResult> m_result;
    bool m_readBack = false;               // the last cycle read the written blocks back
    std::vector<int32_t> m_readBefore;     // blocks of the read before a read of block bytes
    std::optional<std::string> m_logError; // the first log line that could not be written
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
    settings.tickIntervalMs = std::max(1, p.form.model().settings.timerInterval);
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
    QObject::connect(&m_session, &ExchangeSession::linkUp, &m_loop, [this] {
        m_linkUp = true;
        m_connectTimeout.stop();
        if (m_p.command == ExchangeCommand::Verify)
            m_session.verify(m_p.fileSide->form, m_p.fileSide->given);
        else if (m_p.reading() || m_p.options.partial)
            m_session.read();
        m_session.startTicks();
    });
    QObject::connect(&m_session, &ExchangeSession::finished, &m_loop,
                     [this](const ExchangeResult& result) {
                         m_result = result;
                         if (result.end == ExchangeResult::End::LinkLost && !m_failure)
                             m_failure = lostLinkText(result.link, result.reason);
                         quit();
                     });
    // A link that went before it came up leaves no cycle to finish; one that goes later ends
    // the cycle that needs it.
    QObject::connect(&m_session, &ExchangeSession::linkLost, &m_loop,
                     [this](ConnectionState::Link kind, const QString& reason, bool) {
                         if (!m_linkUp)
                             fail(lostLinkText(kind, reason.toStdString()));
                     });
}

int BoardRun::run() {
    const int status = runAndReport();
    if (m_logError)
        m_err << m_p.prefix << "no line could be written to the log: " << *m_logError
              << " (the exit status describes the board, not the log)\n";
    return status;
}

int BoardRun::runAndReport() {
    const bool writing = m_p.command == ExchangeCommand::Write;
    // A write of the file alone is checked before the board is connected: an incomplete form, a
    // value without a source or one its item cannot take sends nothing and connects nothing.
    if (writing && !m_p.options.partial) {
        if (const auto status = startWrite({&m_p.loaded, nullptr, std::nullopt, m_p.options.force}))
            return *status;
    }
    armTimeouts();
    if (const auto status = connect())
        return *status;
    wait();
    if (writing && m_p.options.partial) {
        if (const auto status = partialWrite())
            return *status;
    }
    // write --verify: the written blocks read back on the same connection.
    if (writing && m_p.options.verify && !m_failure && m_result && m_result->complete() &&
        m_session.verifyWrite()) {
        m_readBack = true;
        wait();
    }
    m_session.stopTicks();
    m_session.disconnect();
    return report();
}

std::optional<int> BoardRun::startWrite(const WriteRequest& request) {
    const WriteStart start = m_session.write(request);
    switch (start.refusal) {
    case WriteStart::Refusal::None:
        return std::nullopt;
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
    case WriteStart::Refusal::Busy: // the command runs one cycle at a time: never here
        m_err << m_p.prefix << "another cycle runs; nothing was sent\n";
        return kExitNotAnswered;
    }
    return kExitNotAllFilled;
}

void BoardRun::armTimeouts() {
    m_connectTimeout.setSingleShot(true);
    QObject::connect(&m_connectTimeout, &QTimer::timeout, &m_loop,
                     [this] { fail("no connection within 10 s"); });
    m_connectTimeout.start(kConnectTimeoutMs);
    // The whole command has a time limit: an absurd "!T" or "!C" must not hold a script for
    // ever. By default each cycle it runs may take its worst case, plus the connection and a
    // margin.
    if (m_p.options.timeoutSeconds) {
        m_timeoutSeconds = *m_p.options.timeoutSeconds;
    } else {
        // A partial write reads first, and may read some blocks' bytes once more (at most
        // half a read's worst case, which counts every block twice).
        const double cycles =
            1.0 + (m_p.options.partial ? 1.5 : 0.0) + (m_p.options.verify ? 1.0 : 0.0);
        const double seconds = cycles * worstCaseCycleMs(m_p.form) / 1000.0 +
                               kConnectTimeoutMs / 1000.0 + kTimeoutMarginSeconds;
        m_timeoutSeconds = static_cast<int64_t>(
            std::min(std::ceil(seconds), static_cast<double>(kMaxTimeoutSeconds)));
    }
    m_commandTimeout.setSingleShot(true);
    QObject::connect(&m_commandTimeout, &QTimer::timeout, &m_loop, [this] {
        m_timedOut = true;
        fail("the command did not end within " + std::to_string(m_timeoutSeconds) + " s (" +
             (m_p.options.timeoutSeconds ? "--timeout" : "the default --timeout") + ")");
    });
    m_commandTimeout.start(static_cast<int>(m_timeoutSeconds * 1000));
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
    const UsbDeviceEntry* entry = nullptr;
    std::string named; // how the options named the board
    if (options.usb) {
        named = "--usb " + std::to_string(*options.usb);
        entry = list.usbEntryAt(*options.usb);
        if (!entry)
            m_err << m_p.prefix << named << ": the device list holds " << boards << " USB board"
                  << (boards == 1 ? "" : "s")
                  << " (1 for the first; \"velmarko devices --format FILE\" lists them)\n";
    } else {
        named = options.serial ? "--serial \"" + *options.serial + "\""
                               : "--path \"" + *options.path + "\"";
        const UsbBoardChoice choice = options.serial ? usbBoardBySerial(list, *options.serial)
                                                     : usbBoardByPath(list, *options.path);
        entry = choice.entry;
        if (!entry && boards > 0) // with no board at all, the hint below says more
            m_err << m_p.prefix << choice.reason << "\n";
    }
    if (!entry) {
        if (boards == 0)
            m_err << m_p.prefix << noUsbBoardHint(usb.simulated()) << "\n";
        return kExitNotAnswered;
    }
    m_linkName = "USB error with \"" + entry->text + "\"";
    // A device that cannot be opened is reported from the loop, which then ends. The session
    // says why a device that is not the board is refused.
    if (m_session.connectUsb(*entry) == ExchangeSession::Connect::NotTheBoard) {
        m_err << m_p.prefix << named << " is \"" << entry->text << "\"\n";
        return kExitNotAnswered;
    }
    return std::nullopt;
}

void BoardRun::wait() {
    if (!m_quit)
        m_loop.exec();
    m_quit = false;
}

void BoardRun::quit() {
    m_quit = true;
    m_loop.quit();
}

void BoardRun::fail(const std::string& reason) {
    if (!m_failure)
        m_failure = reason;
    m_session.stop(reason);
    quit();
}

void BoardRun::hangUp() {
    m_session.stopTicks();
    m_session.disconnect();
}

std::optional<int> BoardRun::partialWrite() {
    const auto nothingSent = [this](int status) {
        hangUp();
        m_err << m_p.prefix << "nothing was sent\n";
        return status;
    };
    // The board's values are in; the file's go on top, and the write follows on the same
    // connection.
    if (const int status = readFailure(); status != kExitDone)
        return nothingSent(status);
    FormState& form = m_p.form;
    std::vector<bool> fromBoard = m_result->itemsRead;
    m_p.loaded = loadSnapshot(form, m_p.snapshotText); // loaded on a copy before
    // Groups that the file shows and the board did not were not read: their blocks' bytes are
    // asked for now, no value of the form changing, so that the write keeps them.
    const std::vector<int32_t> unread =
        blocksWithoutBoardBytes(form, m_session.traffic().readBytes());
    m_readBefore = m_result->answered;
    if (!unread.empty() && m_session.readBlockBytes(unread)) {
        wait();
        if (const int status = readFailure(); status != kExitDone)
            return nothingSent(status);
    }
    // What the file leaves out of those groups, the board gives.
    fromBoard =
        takeUnnamedBoardValues(form, m_p.loaded, fromBoard, m_session.traffic().readBytes());
    if (!sourcesComplete(m_p, form, &fromBoard, m_err)) {
        hangUp();
        return kExitUsage;
    }
    // Each block goes back with the bytes the board sent, only the named items on top.
    PartialWritePlan plan = makePartialWritePlan(form, m_p.loaded, m_session.traffic().readBytes());
    if (!plan.problems.empty()) {
        hangUp();
        for (const std::string& problem : plan.problems)
            m_err << m_p.prefix << problem << "\n";
        m_err << m_p.prefix << "nothing was sent\n";
        return kExitUsage;
    }
    if (const auto status =
            startWrite({&m_p.loaded, &fromBoard, std::move(plan.write), m_p.options.force})) {
        hangUp();
        return *status;
    }
    wait();
    return std::nullopt;
}

int BoardRun::report() {
    if (m_readBack) {
        if (const int status = readFailure(); status != kExitDone) {
            m_err << m_p.prefix << "the board confirmed every block, but the read back failed\n";
            return status;
        }
        // Every value of a shown item was written; a partial write also meant to keep every
        // other byte of its blocks as it was.
        const int status = sayDifferences(m_result->differences, "written");
        for (const std::string& line : m_result->byteDifferences)
            m_err << m_p.prefix << line << "\n";
        return status == kExitEqual && !m_result->byteDifferences.empty() ? kExitDiffers : status;
    }
    if (m_p.command == ExchangeCommand::Write)
        return writeReport();
    if (const int status = readFailure(); status != kExitDone)
        return status;
    if (const int status = valueProblems(); status != kExitDone)
        return status;
    if (m_p.command == ExchangeCommand::Verify)
        return sayDifferences(m_result->differences, "file");
    return writeSnapshot();
}

int BoardRun::writeReport() {
    endProgress();
    const std::vector<int32_t> givenUp = m_result ? m_result->givenUp : std::vector<int32_t>{};
    for (const int32_t block : givenUp)
        m_err << m_p.prefix << notRespondingLogLine(block) << "\n";
    if (m_failure)
        sayStop();
    if (!m_failure && m_result && m_result->complete())
        return kExitDone;
    // What the board holds now: the blocks confirmed, sent without confirmation, never sent.
    const std::vector<std::string> lines =
        m_result ? m_result->unfinished : unfinishedWriteLines(m_p.form, {}, {});
    for (const std::string& line : lines)
        m_err << m_p.prefix << line << "\n";
    return kExitNotAnswered;
}

void BoardRun::endProgress() {
    if (m_progressShown)
        m_err << "\n";
    m_progressShown = false;
}

void BoardRun::sayStop() {
    if (!m_timedOut) {
        m_err << m_p.prefix << m_linkName << ": " << *m_failure << "\n";
        return;
    }
    m_err << m_p.prefix << *m_failure << "\n";
    // A read stopped by the time limit names the blocks it read, those of the read before a
    // read of block bytes included, and those it did not.
    if (!m_result || m_result->kind != ExchangeResult::Kind::Write) {
        std::vector<int32_t> answered = m_readBefore;
        if (m_result)
            answered.insert(answered.end(), m_result->answered.begin(), m_result->answered.end());
        for (const std::string& line : unfinishedReadLines(m_p.form, answered))
            m_err << m_p.prefix << line << "\n";
    }
}

int BoardRun::readFailure() {
    endProgress();
    const ExchangeResult result = m_result.value_or(ExchangeResult{});
    for (const int32_t block : result.givenUp)
        m_err << m_p.prefix << notRespondingLogLine(block) << "\n";
    if (m_failure) {
        sayStop();
        return kExitNotAnswered;
    }
    if (!result.givenUp.empty())
        return kExitNotAnswered;
    // An answer that gave no value would leave the snapshot with empty values: not a read.
    if (!result.valueless.empty()) {
        for (const int32_t block : result.valueless) {
            char text[64];
            std::snprintf(text, sizeof text, "block $%.2X answered without values",
                          static_cast<unsigned>(block));
            m_err << m_p.prefix << text << "\n";
        }
        return kExitNotAnswered;
    }
    // A shown field without a value would be saved empty: not a read.
    for (const int32_t block : result.unread)
        m_err << m_p.prefix << "block " << blockNumberText(block)
              << " was not read: its group came to show during the read\n";
    if (!result.unread.empty())
        return kExitNotAnswered;
    return kExitDone;
}

int BoardRun::valueProblems() {
    const std::vector<std::string> problems =
        readValueProblems(m_p.form, m_result->itemsRead, m_session.traffic().readBytes());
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
