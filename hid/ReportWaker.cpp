/*
 * Builds the same waker in two ways. On Windows, the wake function queues at most one call of
 * onReadable through Qt's event queue, guarded by an atomic flag. Elsewhere, it writes to an
 * eventfd whose QSocketNotifier calls onReadable on the creating thread, which drains the count
 * and runs the handler.
 */
#include "hid/ReportWaker.h"

#ifdef _WIN32

#include <QMetaObject>

namespace vk {

ReportWaker::ReportWaker(std::function<void()> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

ReportWaker::~ReportWaker() = default;

std::function<void()> ReportWaker::wakeFunction() const {
    // wakeFunction is const, yet the queued call must reach the non-const onReadable.
    auto* waker = const_cast<ReportWaker*>(this);
    return [waker] {
        // A call already queued takes this wake too. Qt drops a queued call whose waker is gone.
        if (!waker->m_queued.exchange(true))
            QMetaObject::invokeMethod(
                waker, [waker] { waker->onReadable(); }, Qt::QueuedConnection);
    };
}

void ReportWaker::onReadable() {
    // Cleared first: a wake while the handler runs queues the next call.
    m_queued = false;
    if (m_handler)
        m_handler();
}

} // namespace vk

#else

#include <QSocketNotifier>

#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vk {

ReportWaker::ReportWaker(std::function<void()> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
    // EFD_NONBLOCK keeps the reading thread's write and the GUI thread's read from ever blocking
    // on the descriptor.
    m_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error("no event descriptor for the HID reading thread");
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ReportWaker::onReadable);
}

ReportWaker::~ReportWaker() {
    // The notifier goes before the descriptor is closed, so it never watches a closed descriptor.
    m_notifier.reset();
    ::close(m_fd);
}

std::function<void()> ReportWaker::wakeFunction() const {
    const int fd = m_fd;
    return [fd] {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    };
}

void ReportWaker::onReadable() {
    uint64_t count = 0;
    // One read resets the eventfd counter to zero, so five wakes since the last read still give
    // one handler call.
    [[maybe_unused]] const ssize_t got = ::read(m_fd, &count, sizeof count);
    if (m_handler)
        m_handler();
}

} // namespace vk

#endif
