#pragma once
// Ctrl+C (SIGINT) and SIGTERM for a command that must end its work in order: the first signal
// is handed to the event loop as stopRequested(), so that the work in progress finishes; a
// second one ends the process at once, as the signal's default does. The previous handlers
// come back when this object goes. One at a time per process. On Windows the console's Ctrl+C
// and Ctrl+Break stand for the signals.
#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

namespace vk {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    // On the event loop's thread, once per signal caught (the second ends the process).
    void stopRequested(int signal);

private:
#ifndef _WIN32
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
#endif
};

} // namespace vk
