#include "cli/StopSignals.h"

#include <atomic>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vk {
#ifdef _WIN32
namespace {

std::atomic<StopSignals*> g_stopTarget{nullptr};
std::atomic<int> g_caught{0};

// Runs on a thread the system starts for the event: the stop is queued to the event loop. The
// second Ctrl+C is left to the system's default, which ends the process.
BOOL WINAPI consoleStopCaught(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    StopSignals* target = g_stopTarget.load();
    if (target == nullptr || g_caught.fetch_add(1) >= 1)
        return FALSE;
    QMetaObject::invokeMethod(
        target, [target] { emit target->stopRequested(SIGINT); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    g_caught = 0;
    g_stopTarget = this;
    ::SetConsoleCtrlHandler(consoleStopCaught, TRUE);
}

StopSignals::~StopSignals() {
    ::SetConsoleCtrlHandler(consoleStopCaught, FALSE);
    g_stopTarget = nullptr;
}

#else
namespace {

std::atomic<int> g_stopPipe{-1};
std::atomic<int> g_caught{0};

// Async-signal-safe: a byte into the pipe; the second signal takes its default action.
extern "C" void stopSignalCaught(int signal) {
    if (g_caught.fetch_add(1) >= 1) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    const int fd = g_stopPipe.load();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_caught = 0;
    g_stopPipe = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(m_pipe[0], &byte, 1) == 1)
            emit stopRequested(static_cast<unsigned char>(byte));
    });
    struct sigaction action {};
    action.sa_handler = stopSignalCaught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
}

StopSignals::~StopSignals() {
    if (m_pipe[0] < 0)
        return;
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    g_stopPipe = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

#endif
} // namespace vk
