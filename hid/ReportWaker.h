#pragma once
// Wakes the GUI thread from the reading thread: wake() may be called on any thread and never
// blocks; the handler runs on the thread that created the waker, from its event loop.
#include <QObject>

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

    int m_fd = -1; // an eventfd: counts wakes until the GUI thread reads them
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_handler;
};

} // namespace vk
