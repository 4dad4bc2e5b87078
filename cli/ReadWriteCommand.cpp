#include "cli/ReadWriteCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandApplication.h"
#include "cli/DevicesCommand.h"
#include "cli/DiffCommand.h"
#include "cli/DifferenceReport.h"
#include "cli/ExchangeFiles.h"
#include "cli/ExchangeOptions.h"
#include "cli/PartialWritePlan.h"
#include "exchange/UnfinishedRead.h"
#include "exchange/WriteChecks.h"

#include "base/IoError.h"
#include "base/TextFile.h"
#include "device/ConnectionManager.h"
#include "device/DeviceList.h"
#include "device/UsbBoards.h"
#include "exchange/Cycle.h"
#include "exchange/LogLines.h"
#include "exchange/ReadValueCheck.h"
#include "files/Snapshot.h"
#include "files/SnapshotCompare.h"
#include "format/BlockRequestCheck.h"
#include "format/FormatParser.h"
#include "hid/HidPlatform.h"
#include "hid/THidDevice.h"
#include "net/TcpTransport.h"
#include "params/ConfigPathResolver.h"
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
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vk {
namespace {

// How long a connection may take to come up before the command gives up on it.
constexpr int kConnectTimeoutMs = 10000;
// What the default --timeout adds to the connection and the cycles' worst case.
constexpr double kTimeoutMarginSeconds = 10.0;

enum class Direction { Read, Write, Verify };

const char* const kReadUsage =
    "usage: velmarko read [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) [--out SNAPSHOT]\n"
    "                     [--strict]\n"
    "\n"
    "Reads every block of the form that FILE describes from the board, as the\n"
    "window's Read does, and writes the values of the shown items as a snapshot to SNAPSHOT\n"
    "or to stdout (without --out, or with \"--out -\" or \"--out /dev/stdout\"). The snapshot\n"
    "is written only when every block answered with values and every shown field has one\n"
    "(blocks whose group a selector showed during the read are read once more); SNAPSHOT is\n"
    "replaced only by a complete file (the old one stays on every failure). A SNAPSHOT that\n"
    "is not a regular file (a device, a FIFO, a socket), is read-only, or is the format file\n"
    "or the log file is refused before the board is read (exit 2). A value the board sent\n"
    "outside its item's range, or naming no entry of its list, is named on stderr.\n"
    "\n"
    "  --strict          such a value fails the read (exit 4, no snapshot written)\n";

const char* const kWriteUsage =
    "usage: velmarko write [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) --in SNAPSHOT\n"
    "                      [--partial] [--force] [--verify [--json]]\n"
    "\n"
    "Loads SNAPSHOT into the form that FILE describes, as the window's File > Load does, and\n"
    "writes every block of the shown form to the board, as the window's Write\n"
    "does. Every value sent comes from a line of SNAPSHOT: a shown item that no line names,\n"
    "or a line that names no shown item, is a usage error, and nothing is sent.\n"
    "\n"
    "  --partial         read the board first, then write what SNAPSHOT names on top of the\n"
    "                    bytes the board holds: every other byte and bit of a block (items\n"
    "                    of hidden groups, unused bytes) goes back as the board sent it.\n"
    "                    Blocks of groups that SNAPSHOT shows and the board did not are read\n"
    "                    before the write, and their items that SNAPSHOT does not name keep\n"
    "                    the board's values; when one of them does not answer, nothing is\n"
    "                    sent (exit 3)\n"
    "  --force           send values outside their item's range or bytes as they are,\n"
    "                    and of two lines for one field the later (otherwise they are\n"
    "                    refused and nothing is sent)\n"
    "  --verify          after the write, read the written blocks back and compare them with\n"
    "                    the values written, field by field: each field the board did not\n"
    "                    keep is printed as block, position, bit, label, the written value\n"
    "                    and the board's (exit 1); with --partial, also each byte (1 to 6)\n"
    "                    of a block that differs from the bytes meant, on stderr\n"
    "  --json            with --verify: the differences as one JSON object, as verify prints\n"
    "                    it, with the keys \"written\" and \"board\"\n";

const char* const kVerifyUsage =
    "usage: velmarko verify [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) --in SNAPSHOT\n"
    "                       [--json] [--strict]\n"
    "\n"
    "Reads every block of the form that FILE describes from the board, as the\n"
    "window's Read does, and compares the board's values with SNAPSHOT field by field through\n"
    "the form: SNAPSHOT is loaded as the window's File > Load does, and the selectors decide\n"
    "which groups, and so which fields, count. Each field that differs is printed to stdout\n"
    "as block, position, bit, label, the file's value and the board's, e.g.\n"
    "  $05, 1, 0,\"Max speed\": file 1200, board 1100\n"
    "A field that one side does not show (its group is hidden there) or that no line of\n"
    "SNAPSHOT names reads \"(not shown)\". Lists of group choices, which the board does not\n"
    "hold, take SNAPSHOT's choice and only decide which groups show.\n"
    "\n"
    "  --json            one JSON object: {\"equal\": BOOL, \"differences\": [{\"block\",\n"
    "                    \"pos\", \"bit\", \"label\", \"file\", \"board\"}, ...]}, null for\n"
    "                    \"(not shown)\"\n"
    "  --strict          a value the board sent outside its item's range, or naming no entry\n"
    "                    of its list (each is named on stderr), fails the command (exit 4)\n"
    "\n"
    "Exit status of verify (the statuses below are those of read and write): 0 every compared\n"
    "field is equal, 1 some field differs, 2 usage or file error, 3 a block was given up or\n"
    "answered without values, or the connection failed, or --timeout passed, 4 (--strict) a\n"
    "value outside its range.\n";

const char* const kCommonUsage =
    "\n"
    "  -d DIR            documents folder, which holds the log file \"velmarkoset.log\"\n"
    "                    (default: the documents folder the window uses)\n"
    "  --format FILE     format description file\n"
    "  --tcp HOST:PORT   the board or its network bridge, e.g. 127.0.0.1:10001 or\n"
    "                    [::1]:10001; the port is a number from 1 to 65535\n"
    "  --usb N           the USB board at line N of \"velmarko devices --format FILE\" (1 for\n"
    "                    the first); VELMARKO_HID_SIM=FILE offers the virtual boards of FILE.\n"
    "                    A bootloader or another vendor's device is refused (exit 3)\n"
    "  --fast            the answer-driven cycle: the next request goes out as soon as the\n"
    "                    answer is in, not on the next tick; retries, give-ups, marks and\n"
    "                    log lines as without it\n"
    "  --timeout SECONDS the command stops when it has not ended after SECONDS (1 to\n"
    "                    2147483), exit 3, naming what was done and what not; default: the\n"
    "                    cycle's worst case (every block asked REC_REPEAT + 2 times at the\n"
    "                    interval of \"!T\") for each read and write it runs, plus 20 s\n"
    "\n"
    "A value that begins with \"-\" is given as --name=VALUE. The cycle runs at the interval\n"
    "of FILE's \"!T\" line (100 ms by default). Progress goes to stderr when it is a terminal.\n"
    "\n"
    "Exit status:\n"
    "  0  every block answered (read) or confirmed (write)\n"
    "  1  (write --verify) a field read back differs from the value written\n"
    "  2  usage error; a file, or stdout, that cannot be read or written; (write) a value\n"
    "     that no line of SNAPSHOT gives, a line that names no shown item, or two lines\n"
    "     that give one field different values: nothing sent\n"
    "  3  a block was given up (each is named on stderr) or answered without values (read),\n"
    "     or a shown field got no value (read), or the connection could not be made\n"
    "     within 10 s or was lost, or --timeout passed (the cycle stops there), or\n"
    "     --usb N names no board, a bootloader or a foreign device; a write\n"
    "     that stopped lists the blocks the board confirmed, those sent without\n"
    "     confirmation and those never sent\n"
    "  4  (write) \"Not all fields are filled\", or a value outside its range or its bytes:\n"
    "     nothing sent; (read --strict) a value the board sent outside its range or naming\n"
    "     no list entry: no snapshot written\n"
    "The exit status describes the board, not the log: when a line cannot be written to the\n"
    "log, stderr says so once and the status stays as the board's answers make it.\n";

// The boxes of the form and the cycle, as lines on stderr.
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

int runExchange(Direction direction, const std::vector<std::string>& args,
                const EnvironmentLookup& env, std::ostream& out, std::ostream& err) {
    // Verify runs a read; what differs is what it does with the values.
    const bool reading = direction != Direction::Write;
    const bool verifying = direction == Direction::Verify;
    const std::string prefix = verifying ? "velmarko verify: "
                               : reading ? "velmarko read: "
                                         : "velmarko write: ";
    const std::string usage = std::string(verifying ? kVerifyUsage
                                          : reading ? kReadUsage
                                                    : kWriteUsage) +
                              kCommonUsage;
    std::optional<ExchangeOptions> options;
    try {
        options = parseExchangeOptions(verifying ? ExchangeCommand::Verify
                                       : reading ? ExchangeCommand::Read
                                                 : ExchangeCommand::Write,
                                       args);
    } catch (const UsageError& e) {
        err << prefix << e.text() << "\n" << usage;
        return kExitUsage;
    }
    if (!options) {
        out << usage;
        return kExitDone;
    }
    const bool partial = options->partial;

    // The documents folder as the window resolves it from its "-d" switch.
    std::vector<std::string> commandLine{"velmarko"};
    if (options->documents)
        commandLine.push_back("-d" + *options->documents);
    const LogFile logFile(GET_CONF(commandLine, env).DOCPATH);
    // A file the command would replace, or write to, that it must not: nothing is read or sent.
    const std::vector<std::string> fileProblems =
        exchangeFileProblems(verifying ? ExchangeCommand::Verify
                             : reading ? ExchangeCommand::Read
                                       : ExchangeCommand::Write,
                             *options, logFile.path());
    for (const std::string& problem : fileProblems)
        err << prefix << problem << "\n";
    if (!fileProblems.empty())
        return kExitUsage;
    std::optional<std::string> logError; // the first log line that could not be written
    const auto done = [&](int status) {
        if (logError)
            err << prefix << "no line could be written to the log: " << *logError
                << " (the exit status describes the board, not the log)\n";
        return status;
    };

    StreamMessages messages(err, prefix);
    FormState form(&messages);
    try {
        form.load(loadFormatFile(options->formatFile, FormatSettings{}));
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    for (const std::string& line : formatErrorLines(form.model(), options->formatFile))
        err << prefix << line << "\n";
    if (const auto refusal = exchangeRefusal(form.model())) { // the errors above say why
        err << prefix << options->formatFile << ": " << refusal->substr(0, refusal->find('\n'))
            << "\n";
        return kExitUsage;
    }
    // The window shows the form right after loading the file: this decides which group boxes,
    // and so which items and blocks, take part.
    form.ShowForm();

    // The snapshot is checked before anything is sent: every value written must come from one
    // of its lines (or, with --partial, from the board), and every line must reach the board.
    std::string snapshotText;
    SnapshotLoadResult loaded; // the last load of SNAPSHOT into a form
    // The values of `target` that no line gives (and, with `fromBoard`, the board did not)
    // and the lines that reach no shown item, said on stderr; true when there are none.
    const auto sourcesComplete = [&](const FormState& target, const std::vector<bool>* fromBoard) {
        const std::vector<std::string> problems = snapshotSourceProblems(target, loaded, fromBoard);
        for (const std::string& problem : problems)
            err << prefix << options->snapshot << ": " << problem << "\n";
        // Two lines for one field: which one the user meant is not for the write to guess.
        const std::vector<std::string> conflicts =
            options->force ? std::vector<std::string>{} : snapshotConflicts(target, loaded);
        for (const std::string& conflict : conflicts)
            err << prefix << options->snapshot << ": " << conflict << "\n";
        if (!problems.empty() || !conflicts.empty())
            err << prefix << "nothing was sent"
                << (problems.empty() ? " (--force writes the later line's value)" : "") << "\n";
        return problems.empty() && conflicts.empty();
    };
    const auto loadSnapshotInto = [&](FormState& target, const std::vector<bool>* fromBoard) {
        loaded = loadSnapshot(target, snapshotText);
        if (!loaded.ok()) {
            err << prefix << options->snapshot << ": " << loaded.error << "\n";
            return false;
        }
        return sourcesComplete(target, fromBoard);
    };
    std::optional<SnapshotForm> fileSide; // verify: the file's values through the form
    if (verifying) {
        try {
            snapshotText = readTextFile(options->snapshot);
        } catch (const IoError& e) {
            err << prefix << e.what() << "\n";
            return kExitUsage;
        }
        fileSide = formFromSnapshot(form.model(), snapshotText);
        if (!fileSide->load.ok()) {
            err << prefix << options->snapshot << ": " << fileSide->load.error << "\n";
            return kExitUsage;
        }
        // The board's form starts from the file's values, so that lists of group choices, which
        // the board does not hold, show the same groups; the read empties the rest.
        loadSnapshot(form, snapshotText);
    }
    if (!reading) {
        try {
            snapshotText = readTextFile(options->snapshot);
        } catch (const IoError& e) {
            err << prefix << e.what() << "\n";
            return kExitUsage;
        }
        if (partial) {
            // The board gives what the file leaves out; the lines are checked now on a copy,
            // and the whole once the board's values are in.
            FormState trial = form;
            const std::vector<bool> everything(form.items().size(), true);
            if (!loadSnapshotInto(trial, &everything))
                return kExitUsage;
        } else if (!loadSnapshotInto(form, nullptr)) {
            return kExitUsage;
        }
    }

    const bool showProgress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    QEventLoop loop;
    std::optional<std::string> linkError; // the reason the command stops early
    bool timedOut = false;                // that reason is --timeout, not the link
    const auto stopWith = [&](const std::string& reason) {
        if (!linkError)
            linkError = reason;
        loop.quit();
    };
    // The USB side outlives the connection, whose link uses its device component.
    std::unique_ptr<UsbBoards> usb;
    ConnectionManager connection;
    bool linkUp = false;
    std::optional<std::string> linkLost; // why an open link went
    QTimer* ticksTimer = nullptr;        // restarted by each request of the answer-driven cycle
    CycleHooks hooks;
    // The cycle counts a block as sent when it hands the request over; one that a lost link
    // kept back is taken off again for the report of an unfinished write.
    const ExchangeCycle* cyclePtr = nullptr;
    std::size_t sentBeforeLoss = 0;
    std::optional<int32_t> keptBack;
    hooks.send_data = [&](const THidData& message) {
        // A lost link ends the command when the cycle next needs it, not before: the answers
        // that came in before the loss are still evaluated, and a link that the board closes
        // after its last answer leaves nothing undone.
        if (linkLost) {
            if (!keptBack && cyclePtr->sentBlocks().size() > sentBeforeLoss)
                keptBack = cyclePtr->sentBlocks().back();
            stopWith(*linkLost);
        } else {
            connection.send(message);
            // A request of the answer-driven cycle has one whole interval for its answer.
            if (options->fast && ticksTimer)
                ticksTimer->start();
            sentBeforeLoss = cyclePtr->sentBlocks().size();
        }
    };
    hooks.LOG = [&](const std::string& line) {
        try {
            logFile.LOG(line);
        } catch (const IoError& e) {
            if (!logError)
                logError = e.what();
        }
    };
    hooks.statusChanged = [&](const CycleStatus& status) {
        if (!showProgress || !status.running)
            return;
        const std::size_t position = std::min<std::size_t>(status.position - 1, status.blockCount);
        err << "\r" << status.message << ": " << position << " of " << status.blockCount
            << " blocks" << std::flush;
        progressShown = true;
    };
    ExchangeCycle cycle(form, hooks, &messages);
    cycle.setFast(options->fast);
    // Each block's bytes as the board sent them and as they were written.
    BlockTraffic traffic;
    cycle.setTrafficObserver([&](const BlockTrafficEvent& event) { traffic.record(event); });
    cyclePtr = &cycle;
    // The write command checks the form first: an incomplete form, or a value its item cannot
    // take, sends nothing.
    const auto startWrite = [&] {
        sentBeforeLoss = 0;
        if (!cycle.startWrite())
            return false;
        const PartialWrite* partialWrite = cycle.messages().partialWrite();
        const std::vector<std::string> problems =
            options->force ? std::vector<std::string>{}
            : partialWrite ? partialWriteValueProblems(form, *partialWrite)
                           : writeValueProblems(form);
        for (const std::string& problem : problems)
            err << prefix << problem << "\n";
        if (!problems.empty()) {
            err << prefix << "nothing was sent (--force sends such values as they are)\n";
            return false;
        }
        return true;
    };
    if (!reading && !partial && !startWrite())
        return kExitNotAllFilled;

    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(std::max(1, form.model().settings.timerInterval));
    ticksTimer = &ticks;
    QTimer connectTimeout;
    connectTimeout.setSingleShot(true);
    QObject::connect(&connection, &ConnectionManager::linkUp, &loop, [&] {
        linkUp = true;
        connectTimeout.stop();
        if (reading || partial)
            cycle.startRead();
        ticks.start();
        // The answer-driven cycle sends its first request at once, not on the first tick.
        if (options->fast) {
            cycle.tick();
            if (!cycle.running())
                loop.quit();
        }
    });
    QObject::connect(&connection, &ConnectionManager::received, &loop,
                     [&](const THidData& message) {
                         cycle.HandleData(message);
                         if (!cycle.running())
                             loop.quit();
                     });
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        cycle.tick();
        if (!cycle.running())
            loop.quit();
    });
    QObject::connect(&connection, &ConnectionManager::linkLost, &loop,
                     [&](ConnectionState::Link kind, const QString& reason, bool) {
                         std::string text = reason.toStdString();
                         if (text.empty())
                             text = kind == ConnectionState::Link::Usb
                                        ? "the board is gone (unplugged, or its device failed)"
                                        : "the connection was closed by the board";
                         if (!linkUp)
                             stopWith(text); // no connection: no cycle to finish
                         else if (!linkLost)
                             linkLost = text;
                     });
    QObject::connect(&connectTimeout, &QTimer::timeout, &loop,
                     [&] { stopWith("no connection within 10 s"); });
    connectTimeout.start(kConnectTimeoutMs);
    // The whole command has a time limit: an absurd "!T" or "!C" must not hold a script for
    // ever. By default each cycle it runs may take its worst case, plus the connection and a
    // margin.
    int64_t timeoutSeconds = 0;
    if (options->timeoutSeconds) {
        timeoutSeconds = *options->timeoutSeconds;
    } else {
        // A partial write reads first, and may read some blocks' bytes once more (at most
        // half a read's worst case, which counts every block twice).
        const double cycles = 1.0 + (partial ? 1.5 : 0.0) + (options->verify ? 1.0 : 0.0);
        const double seconds = cycles * worstCaseCycleMs(form) / 1000.0 +
                               kConnectTimeoutMs / 1000.0 + kTimeoutMarginSeconds;
        timeoutSeconds = static_cast<int64_t>(
            std::min(std::ceil(seconds), static_cast<double>(kMaxTimeoutSeconds)));
    }
    QTimer commandTimeout;
    commandTimeout.setSingleShot(true);
    QObject::connect(&commandTimeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stopWith("the command did not end within " + std::to_string(timeoutSeconds) + " s (" +
                 (options->timeoutSeconds ? "--timeout" : "the default --timeout") + ")");
    });
    commandTimeout.start(static_cast<int>(timeoutSeconds * 1000));
    // How a failed link is named: "TCP error with HOST:PORT", "USB error with ENTRY".
    std::string linkName = "TCP error with " + options->endpoint;
    bool connecting = false;
    if (options->usb) {
        // The board at that position of the device list, as the window lists it with FILE.
        usb = std::make_unique<UsbBoards>(makeHidPlatform(env(kHidSimulationVariable)), &messages);
        if (!usb->platformError().empty()) {
            err << prefix << usb->platformError() << "\n";
            if (usb->simulated())
                return done(kExitUsage); // the user's file of virtual boards cannot be used
        }
        const DeviceList list =
            usb->scan(form.model().settings.VELMARKODEV, form.model().settings.VELMARKOPROD);
        const UsbDeviceEntry* entry = list.usbEntryAt(*options->usb);
        if (!entry) {
            err << prefix << "--usb " << *options->usb << ": the device list holds "
                << list.usbEntries().size() << " USB board"
                << (list.usbEntries().size() == 1 ? "" : "s")
                << " (1 for the first; \"velmarko devices --format FILE\" lists them)\n";
            if (list.usbEntries().empty())
                err << prefix << noUsbBoardHint(usb->simulated()) << "\n";
            return done(kExitNotAnswered);
        }
        linkName = "USB error with \"" + entry->text + "\"";
        // A device that cannot be opened is reported from the loop, which then ends.
        if (connection.openLink(usb->link(entry->number), ConnectionState::Link::Usb)) {
            const int32_t vendor = usb->device().GETVENDORID();
            const int32_t device = usb->device().GETPRODUCTID();
            if (!isBoardApplication(vendor, device)) {
                connection.disconnectLink();
                err << prefix << kNotTheBoardText << "\n"
                    << prefix << "--usb " << *options->usb << " is \"" << entry->text << "\"\n";
                return done(kExitNotAnswered);
            }
            connection.acceptLink(vendor, device);
            connecting = true;
        }
    } else {
        // A link that fails at once reports it from the loop, which then ends.
        connecting = connection.connectLink(
            std::make_unique<TTCP_Client>(QString::fromStdString(options->host), options->port),
            ConnectionState::Link::Tcp);
    }
    loop.exec();

    const auto endProgress = [&] {
        if (progressShown)
            err << "\n";
        progressShown = false;
    };
    // Blocks a read answered before the read of some blocks' bytes that a partial write adds.
    std::vector<int32_t> readBefore;
    // Why the command stopped early: the link, or the time limit with what the read did.
    const auto sayStop = [&] {
        if (!timedOut) {
            err << prefix << linkName << ": " << *linkError << "\n";
            return;
        }
        err << prefix << *linkError << "\n";
        if (cycle.status().reading) {
            std::vector<int32_t> answered = readBefore;
            answered.insert(answered.end(), cycle.answeredBlocks().begin(),
                            cycle.answeredBlocks().end());
            for (const std::string& line : unfinishedReadLines(form, answered))
                err << prefix << line << "\n";
        }
    };
    // What went wrong with a read; 0 when every block answered with values.
    const auto readFailure = [&] {
        endProgress();
        for (const int32_t block : cycle.givenUpBlocks())
            err << prefix << notRespondingLogLine(block) << "\n";
        if (linkError) {
            sayStop();
            return kExitNotAnswered;
        }
        if (!cycle.givenUpBlocks().empty())
            return kExitNotAnswered;
        // An answer that gave no value would leave the snapshot with empty values: not a read.
        if (!cycle.valuelessBlocks().empty()) {
            for (const int32_t block : cycle.valuelessBlocks()) {
                char text[64];
                std::snprintf(text, sizeof text, "block $%.2X answered without values",
                              static_cast<unsigned>(block));
                err << prefix << text << "\n";
            }
            return kExitNotAnswered;
        }
        // A shown field without a value would be saved empty: not a read.
        const std::vector<int32_t> unread = cycle.unreadBlocks();
        for (const int32_t block : unread)
            err << prefix << "block " << blockNumberText(block)
                << " was not read: its group came to show during the read\n";
        if (!unread.empty())
            return kExitNotAnswered;
        return kExitDone;
    };
    // Read, verify: the values the board sent that its items cannot stand for.
    const auto valueProblems = [&] {
        const std::vector<std::string> problems =
            readValueProblems(form, cycle.itemsRead(), traffic.readBytes());
        for (const std::string& problem : problems)
            err << prefix << problem << "\n";
        if (!problems.empty() && options->strict) {
            err << prefix << "--strict: the board holds values its items cannot stand for"
                << (verifying ? "\n" : "; no snapshot was written\n");
            return kExitNotAllFilled;
        }
        return kExitDone;
    };

    if (partial) {
        // The board's values are in; the file's go on top, and the write follows on the same
        // connection.
        if (const int status = readFailure(); status != kExitDone) {
            ticks.stop();
            connection.disconnectLink();
            err << prefix << "nothing was sent\n";
            return done(status);
        }
        std::vector<bool> fromBoard = cycle.itemsRead();
        loaded = loadSnapshot(form, snapshotText); // the same text loaded on a copy before
        // Groups that the file shows and the board did not were not read: their blocks' bytes
        // are asked for now, no value of the form changing, so that the write keeps them.
        const std::vector<int32_t> unread = blocksWithoutBoardBytes(form, traffic.readBytes());
        readBefore = cycle.answeredBlocks();
        if (!unread.empty() && cycle.readBlockBytes(unread)) {
            if (connecting)
                loop.exec();
            if (const int status = readFailure(); status != kExitDone) {
                ticks.stop();
                connection.disconnectLink();
                err << prefix << "nothing was sent\n";
                return done(status);
            }
        }
        // What the file leaves out of those groups, the board gives.
        fromBoard = takeUnnamedBoardValues(form, loaded, fromBoard, traffic.readBytes());
        if (!sourcesComplete(form, &fromBoard)) {
            ticks.stop();
            connection.disconnectLink();
            return done(kExitUsage);
        }
        // Each block goes back with the bytes the board sent, only the named items on top.
        PartialWritePlan plan = makePartialWritePlan(form, loaded, traffic.readBytes());
        if (!plan.problems.empty()) {
            ticks.stop();
            connection.disconnectLink();
            for (const std::string& problem : plan.problems)
                err << prefix << problem << "\n";
            err << prefix << "nothing was sent\n";
            return done(kExitUsage);
        }
        cycle.messages().setPartialWrite(std::move(plan.write));
        if (!startWrite()) {
            ticks.stop();
            connection.disconnectLink();
            return done(kExitNotAllFilled);
        }
        if (connecting)
            loop.exec();
    }
    // write --verify: the written blocks read back on the same connection.
    std::optional<FormState> written;
    std::map<int32_t, THidData> bytesMeant; // write --partial --verify: the blocks as written
    if (!reading && options->verify && !linkError && cycle.givenUpBlocks().empty()) {
        written = form;
        if (partial)
            bytesMeant = traffic.confirmedWrites();
        traffic.clear(); // what the read back takes in, alone
        cycle.startRead();
        if (connecting)
            loop.exec();
    }
    ticks.stop();
    connection.disconnectLink();

    // The board's values, as read, against `expected`; each differing field goes to out.
    const auto compareWithBoard = [&](const FormState& expected, const std::vector<bool>& given,
                                      const std::string& expectedName) {
        const std::vector<FieldDifference> differences =
            compareFields({expected, given}, {form, cycle.itemsRead()});
        errno = 0;
        writeDifferences(differences, {expectedName, "board"}, options->json, out);
        out << std::flush;
        if (!out) {
            err << prefix << "cannot write to standard output: "
                << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
            return kExitUsage;
        }
        return differences.empty() ? kExitEqual : kExitDiffers;
    };
    if (written) {
        if (const int status = readFailure(); status != kExitDone) {
            err << prefix << "the board confirmed every block, but the read back failed\n";
            return done(status);
        }
        // Every value of a shown item was written.
        const int status =
            compareWithBoard(*written, std::vector<bool>(form.items().size(), true), "written");
        // A partial write also meant to keep every other byte of its blocks as it was.
        const std::vector<std::string> bytes =
            blockByteDifferences(bytesMeant, traffic.readBytes());
        for (const std::string& line : bytes)
            err << prefix << line << "\n";
        return done(status == kExitEqual && !bytes.empty() ? kExitDiffers : status);
    }

    if (!reading) {
        endProgress();
        for (const int32_t block : cycle.givenUpBlocks())
            err << prefix << notRespondingLogLine(block) << "\n";
        if (linkError)
            sayStop();
        if (!linkError && cycle.givenUpBlocks().empty())
            return done(kExitDone);
        std::vector<int32_t> sent = cycle.sentBlocks();
        if (keptBack)
            sent.erase(std::remove(sent.begin(), sent.end(), *keptBack), sent.end());
        for (const std::string& line : unfinishedWriteLines(form, sent, cycle.answeredBlocks()))
            err << prefix << line << "\n";
        return done(kExitNotAnswered);
    }

    if (const int status = readFailure(); status != kExitDone)
        return done(status);
    if (const int status = valueProblems(); status != kExitDone)
        return done(status);
    if (verifying)
        return done(compareWithBoard(fileSide->form, fileSide->given, "file"));
    try {
        if (options->snapshot.empty()) {
            errno = 0;
            out << saveSnapshot(form) << std::flush;
            if (!out) {
                err << prefix << "cannot write the snapshot to standard output: "
                    << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
                return done(kExitUsage);
            }
        } else {
            saveSnapshotFile(form, options->snapshot);
        }
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return done(kExitUsage);
    }
    return done(kExitDone);
}

} // namespace

int runReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runReadCommand(args, processEnvironment(), out, err);
}

int runReadCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                   std::ostream& out, std::ostream& err) {
    return runExchange(Direction::Read, args, env, out, err);
}

int runVerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runVerifyCommand(args, processEnvironment(), out, err);
}

int runVerifyCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                     std::ostream& out, std::ostream& err) {
    return runExchange(Direction::Verify, args, env, out, err);
}

int runWriteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runWriteCommand(args, processEnvironment(), out, err);
}

int runWriteCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err) {
    return runExchange(Direction::Write, args, env, out, err);
}

} // namespace vk
