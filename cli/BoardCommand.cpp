#include "cli/BoardCommand.h"

#include "cli/ArgumentReader.h"
#include "cli/BoardOptions.h"
#include "cli/CommandApplication.h"
#include "cli/CommandUsage.h"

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
    int status = 0;
    const std::optional<BoardOptions> options = readCommandOptions(
        CommandName::Board, [&] { return parseBoardOptions(args); }, out, err, status);
    if (!options)
        return status;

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
