#pragma once
// Wakes the GUI thread from the reading thread: wake() may be called on any thread and never
// blocks; the handler runs on the thread that created the waker, from its event loop. Wakes
// that come before the handler runs are taken together. Linux counts them in an eventfd;
// Windows queues one call of the handler at a time.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vk {

class ReportWaker : public QObject {
    Q_OBJECT
public:
    explicit ReportWaker(std::function<void()> handler, QObject* parent = nullptr);
    ~ReportWaker() override;

    // A callable for the other thread. Valid while the waker lives.
    std::function<void()> wakeFunction() const;

private:
    void onReadable();

#ifdef _WIN32
    mutable std::atomic<bool> m_queued{false}; // a call of the handler waits in the event queue
#else
    int m_fd = -1; // an eventfd: counts wakes until the GUI thread reads them
    std::unique_ptr<QSocketNotifier> m_notifier;
#endif
    std::function<void()> m_handler;
};

} // namespace vk
