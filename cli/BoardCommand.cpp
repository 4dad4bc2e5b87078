#include "cli/BoardCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/BoardOptions.h"
#include "cli/CommandApplication.h"

#include "base/IoError.h"
#include "exchange/Messages.h"
#include "format/FormatParser.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace vk {
namespace {

const char* const kUsage =
    "usage: velmarko board [--listen HOST:PORT] [--format FILE] [--verbose] [failure modes]\n"
    "\n"
    "Runs a simulated board on TCP until it gets SIGINT or SIGTERM. The board holds blocks\n"
    "0 to 127 of six value bytes each: zeros, or the defaults that FILE gives its items.\n"
    "It answers every request frame as the board does; a write request stores the block.\n"
    "\n"
    "  --listen HOST:PORT   address to listen on (default 127.0.0.1:10001; [::1]:PORT for\n"
    "                       IPv6; port 0 to 65535, 0: any free port). The address it listens\n"
    "                       on is printed as \"listening on HOST:PORT\".\n"
    "  --format FILE        format description file whose item defaults fill the blocks\n"
    "  --verbose            one line per connection, request and answer on stdout\n"
    "\n"
    "Failure modes (any combination):\n"
    "  --silent-blocks LIST the blocks of LIST (numbers 0 to 127 separated by commas) ignore\n"
    "                       every request: no answer, nothing stored\n"
    "  --drop RATE          each answer is lost with probability RATE (0 to 1); the request\n"
    "                       is still carried out\n"
    "  --seed N             seed of the losses of --drop (0 to 2147483647, default 1): same\n"
    "                       seed, same losses\n"
    "  --delay MS           each answer is sent MS (0 to 2147483647) milliseconds late (the\n"
    "                       tool waits one tick of its timer, 100 ms by default)\n"
    "  --wrong-block        byte 7 of each answer names the next block byte\n"
    "  --wrong-marker       byte 0 of each answer is F1 instead of F0\n"
    "  --block-55           byte 7 of each answer is 55, the value the tool drops\n"
    "  --no-read-flag       byte 7 of each answer to a read names the block without the read\n"
    "                       flag, as a write confirmation does: the answer gives no values\n"
    "  --split              each answer frame is written in two parts\n"
    "  --no-store           writes are confirmed as usual but not stored: the board keeps\n"
    "                       what it held\n"
    "  --close-after N      the connection is closed after the answer to the N-th request\n"
    "                       (1 to 2147483647, counting every request since the start)\n"
    "\n"
    "Numbers are checked against the ranges above; a value that begins with \"-\" is given as\n"
    "--name=VALUE.\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot listen, 2 for a usage error or\n"
    "a format file that cannot be read.\n";

// SIGINT and SIGTERM end the event loop: the handler only writes a byte into a socket pair,
// which the loop watches (the one thing a signal handler may safely do).
int g_stopSignalFd = -1;

extern "C" void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopSignalFd, &byte, 1);
}

class StopOnSignals {
public:
    explicit StopOnSignals(QEventLoop& loop) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            return;
        g_stopSignalFd = m_fds[0];
        m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(m_fds[1], &byte, 1);
            loop.quit();
        });
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        m_installed = true;
    }
    ~StopOnSignals() {
        if (!m_installed)
            return;
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        g_stopSignalFd = -1;
        m_notifier.reset();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    int m_fds[2] = {-1, -1};
    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

} // namespace

int runBoardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<BoardOptions> options;
    try {
        options = parseBoardOptions(args);
    } catch (const UsageError& e) {
        err << "velmarko board: " << e.text() << "\n" << kUsage;
        return 2;
    }
    if (!options) {
        out << kUsage;
        return 0;
    }

    const std::unique_ptr<QCoreApplication> application = applicationForTheRun();
    BoardServer server(options->settings);
    if (!options->formatFile.empty()) {
        try {
            FormState form;
            form.load(loadFormatFile(options->formatFile, FormatSettings{}));
            for (const std::string& line : formatErrorLines(form.model(), options->formatFile))
                err << "velmarko board: " << line << "\n";
            putFormValues(form, server.model());
        } catch (const IoError& e) {
            err << "velmarko board: " << e.what() << "\n";
            return 2;
        }
    }
    if (!server.listen(QString::fromStdString(options->host), options->port)) {
        err << "velmarko board: cannot listen on " << options->host << ":" << options->port << ": "
            << server.errorString().toStdString() << "\n";
        return 1;
    }
    if (options->verbose)
        server.setLog(&out);
    QObject::connect(&server, &BoardServer::acceptingPaused, [&err](const QString& reason) {
        err << "velmarko board: cannot accept a connection (" << reason.toStdString()
            << "; out of file descriptors or memory): trying again every "
            << BoardServer::kAcceptPauseMs << " ms" << std::endl;
    });

    QEventLoop loop;
    const StopOnSignals stop(loop);
    out << "listening on " << server.serverAddress().toString().toStdString() << ":"
        << server.serverPort() << std::endl;
    loop.exec();
    server.close();
    return 0;
}

} // namespace vk
