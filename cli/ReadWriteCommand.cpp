#include "cli/ReadWriteCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/CommandApplication.h"

#include "base/IoError.h"
#include "device/ConnectionManager.h"
#include "exchange/Cycle.h"
#include "exchange/LogLines.h"
#include "files/Snapshot.h"
#include "format/FormatParser.h"
#include "format/IntegerConversion.h"
#include "net/TcpTransport.h"
#include "params/ConfigPathResolver.h"
#include "params/LogFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vk {
namespace {

// How long a connection may take to come up before the command gives up on it.
constexpr int kConnectTimeoutMs = 10000;

enum class Direction { Read, Write };

const char* const kReadUsage =
    "usage: velmarko read [-d DIR] --format FILE --tcp HOST:PORT [--out SNAPSHOT]\n"
    "\n"
    "Reads every block of the form that FILE describes from the board at HOST:PORT, as the\n"
    "window's Read does, and writes the values of the shown items as a snapshot to SNAPSHOT\n"
    "(replaced) or to stdout. The snapshot is written only when every block answered.\n";

const char* const kWriteUsage =
    "usage: velmarko write [-d DIR] --format FILE --tcp HOST:PORT --in SNAPSHOT\n"
    "\n"
    "Loads SNAPSHOT into the form that FILE describes, as the window's File > Load does, and\n"
    "writes every block of the shown form to the board at HOST:PORT, as the window's Write\n"
    "does. Nothing is sent unless every shown field is filled.\n";

const char* const kCommonUsage =
    "\n"
    "  -d DIR            documents folder, which holds the log file \"velmarkoset.log\"\n"
    "                    (default: the documents folder the window uses)\n"
    "  --format FILE     format description file\n"
    "  --tcp HOST:PORT   the board or its network bridge, e.g. 127.0.0.1:10001\n"
    "\n"
    "The cycle runs at the interval of FILE's \"!T\" line (100 ms by default). Progress goes\n"
    "to stderr when it is a terminal.\n"
    "\n"
    "Exit status: 0 every block answered (read) or confirmed (write); 2 usage error, or a\n"
    "file that cannot be read or written; 3 a block was given up (each is named on stderr),\n"
    "or the connection could not be made within 10 s or was lost (the cycle stops there);\n"
    "4 (write) \"Not all fields are filled\": nothing was sent.\n";

struct ExchangeOptions {
    std::optional<std::string> documents; // -d
    std::string formatFile;
    std::string host;
    int32_t port = 0;
    std::string endpoint; // as given, for messages
    std::string snapshot; // --out (read, may be empty) or --in (write)
};

// HOST:PORT as the window's TCP field takes it: the first ":" splits; the port is the integer
// conversion of the rest (its low 16 bits are used). Without ":" the text is the port.
void endpointArgument(const std::string& value, ExchangeOptions& options) {
    const HostAndPort endpoint = hostAndPortArgument("--tcp", value);
    options.host = endpoint.host;
    options.port = endpoint.port;
    options.endpoint = value;
}

// Throws UsageError; nullopt for --help.
std::optional<ExchangeOptions> parseOptions(Direction direction,
                                            const std::vector<std::string>& args) {
    ExchangeOptions options;
    bool haveTcp = false;
    const std::string snapshotOption = direction == Direction::Read ? "--out" : "--in";
    ArgumentReader reader(args);
    while (reader.next()) {
        const std::string& arg = reader.argument();
        if (arg.size() > 2 && (arg.rfind("-d", 0) == 0 || arg.rfind("-D", 0) == 0))
            reader.attachAfter(2); // "-dDIR", as the window takes it
        const std::string& option = reader.option();
        if (option == "-h" || option == "--help")
            return std::nullopt;
        if (option == "-d" || option == "-D")
            options.documents = reader.value();
        else if (option == "--format")
            options.formatFile = reader.value();
        else if (option == "--tcp") {
            endpointArgument(reader.value(), options);
            haveTcp = true;
        } else if (option == snapshotOption)
            options.snapshot = reader.value();
        else
            reader.unknown();
    }
    if (options.formatFile.empty())
        throw UsageError("--format FILE is missing");
    if (!haveTcp)
        throw UsageError("--tcp HOST:PORT is missing");
    if (direction == Direction::Write && options.snapshot.empty())
        throw UsageError("--in SNAPSHOT is missing");
    return options;
}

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
    const bool reading = direction == Direction::Read;
    const std::string prefix = reading ? "velmarko read: " : "velmarko write: ";
    const std::string usage = std::string(reading ? kReadUsage : kWriteUsage) + kCommonUsage;
    std::optional<ExchangeOptions> options;
    try {
        options = parseOptions(direction, args);
    } catch (const UsageError& e) {
        err << prefix << e.text() << "\n" << usage;
        return kExitUsage;
    }
    if (!options) {
        out << usage;
        return kExitDone;
    }

    // The documents folder as the window resolves it from its "-d" switch.
    std::vector<std::string> commandLine{"velmarko"};
    if (options->documents)
        commandLine.push_back("-d" + *options->documents);
    const LogFile logFile(GET_CONF(commandLine, env).DOCPATH);

    StreamMessages messages(err, prefix);
    FormState form(&messages);
    try {
        form.load(loadFormatFile(options->formatFile, FormatSettings{}));
    } catch (const IoError& e) {
        err << prefix << e.what() << "\n";
        return kExitUsage;
    }
    for (const ParseIssue& issue : form.model().issues)
        if (issue.severity == ParseIssue::Severity::Error)
            err << prefix << options->formatFile << " line " << issue.line << ": " << issue.message
                << "\n";
    // The window shows the form right after loading the file: this decides which group boxes,
    // and so which items and blocks, take part.
    form.ShowForm();

    if (!reading) {
        try {
            const SnapshotLoadResult loaded = loadSnapshotFile(form, options->snapshot);
            if (!loaded.ok()) {
                err << prefix << options->snapshot << ": " << loaded.error << "\n";
                return kExitUsage;
            }
        } catch (const IoError& e) {
            err << prefix << e.what() << "\n";
            return kExitUsage;
        }
    }

    const bool showProgress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    QEventLoop loop;
    std::optional<std::string> linkError; // the reason the command stops early
    const auto stopWith = [&](const std::string& reason) {
        if (!linkError)
            linkError = reason;
        loop.quit();
    };
    ConnectionManager connection;
    bool linkUp = false;
    std::optional<std::string> linkLost; // why an open link went
    CycleHooks hooks;
    hooks.send_data = [&](const THidData& message) {
        // A lost link ends the command when the cycle next needs it, not before: the answers
        // that came in before the loss are still evaluated, and a link that the board closes
        // after its last answer leaves nothing undone.
        if (linkLost)
            stopWith(*linkLost);
        else
            connection.send(message);
    };
    hooks.LOG = [&logFile](const std::string& line) { logFile.LOG(line); };
    hooks.statusChanged = [&](const CycleStatus& status) {
        if (!showProgress || !status.running)
            return;
        const std::size_t done = std::min<std::size_t>(status.position - 1, status.blockCount);
        err << "\r" << status.message << ": " << done << " of " << status.blockCount << " blocks"
            << std::flush;
        progressShown = true;
    };
    ExchangeCycle cycle(form, hooks, &messages);
    // The write command checks the form first: an incomplete form sends nothing.
    if (!reading && !cycle.B_writeClick())
        return kExitNotAllFilled;

    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(std::max(1, form.model().settings.timerInterval));
    QTimer connectTimeout;
    connectTimeout.setSingleShot(true);
    QObject::connect(&connection, &ConnectionManager::linkUp, &loop, [&] {
        linkUp = true;
        connectTimeout.stop();
        if (reading)
            cycle.B_readClick();
        ticks.start();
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
                     [&](ConnectionState::Link, const QString& reason, bool) {
                         const std::string text = reason.isEmpty()
                                                      ? "the connection was closed by the board"
                                                      : reason.toStdString();
                         if (!linkUp)
                             stopWith(text); // no connection: no cycle to finish
                         else if (!linkLost)
                             linkLost = text;
                     });
    QObject::connect(&connectTimeout, &QTimer::timeout, &loop,
                     [&] { stopWith("no connection within 10 s"); });
    connectTimeout.start(kConnectTimeoutMs);
    // A link that fails at once has set linkError already: there is no loop to run.
    if (connection.connectLink(
            std::make_unique<TTCP_Client>(QString::fromStdString(options->host), options->port),
            ConnectionState::Link::Tcp))
        loop.exec();
    ticks.stop();
    connection.disconnectLink();

    if (progressShown)
        err << "\n";
    for (const int32_t block : cycle.givenUpBlocks())
        err << prefix << notRespondingLogLine(block) << "\n";
    if (linkError) {
        err << prefix << "TCP error with " << options->endpoint << ": " << *linkError << "\n";
        return kExitNotAnswered;
    }
    if (!cycle.givenUpBlocks().empty())
        return kExitNotAnswered;
    // An answer that gave no value would leave the snapshot with empty values: not a read.
    if (reading && !cycle.valuelessBlocks().empty()) {
        for (const int32_t block : cycle.valuelessBlocks()) {
            char text[64];
            std::snprintf(text, sizeof text, "block $%.2X answered without values",
                          static_cast<unsigned>(block));
            err << prefix << text << "\n";
        }
        return kExitNotAnswered;
    }

    if (reading) {
        try {
            if (options->snapshot.empty())
                out << saveSnapshot(form) << std::flush;
            else
                saveSnapshotFile(form, options->snapshot);
        } catch (const IoError& e) {
            err << prefix << e.what() << "\n";
            return kExitUsage;
        }
    }
    return kExitDone;
}

} // namespace

int runReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runReadCommand(args, processEnvironment(), out, err);
}

int runReadCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                   std::ostream& out, std::ostream& err) {
    return runExchange(Direction::Read, args, env, out, err);
}

int runWriteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runWriteCommand(args, processEnvironment(), out, err);
}

int runWriteCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err) {
    return runExchange(Direction::Write, args, env, out, err);
}

} // namespace vk
