/*
 * Runs a handshake under one mutex. The reading thread reads a report, copies it to m_data, sets
 * m_reportWaiting, calls wake and then blocks on m_taken. It stays blocked until DOONHIDDATA on
 * the GUI thread has taken the report or GOAWAY ends the wait. So one report is in flight at a
 * time, and the read buffer is never refilled before the last report was copied out.
 */
#include "hid/THidThread.h"

#include <algorithm>

namespace vk {

THidThread::THidThread(std::unique_ptr<HidHandle> handle, int32_t DATASIZE,
                       HidDataHandler OnHidData, Wake wake)
    : m_handle(std::move(handle)),
      m_buffer(static_cast<std::size_t>(DATASIZE > 0 ? DATASIZE : kDefaultReportLength)),
      m_onHidData(std::move(OnHidData)), m_wake(std::move(wake)) {}

THidThread::~THidThread() {
    stop();
}

void THidThread::start() {
    // A second start, or a start without a handle, does nothing.
    if (m_thread.joinable() || !m_handle)
        return;
    m_running = true;
    m_thread = std::thread([this] { EXECUTE(); });
}

void THidThread::GOAWAY() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the reading thread cannot miss it between checking its wait
        // condition and sleeping.
        m_abortRequest = true;
    }
    m_taken.notify_all();
}

void THidThread::stop() {
    GOAWAY();
    if (m_thread.joinable())
        m_thread.join();
}

void THidThread::DOONHIDDATA() {
    uint8_t reportId = 0;
    THidData data{};
    {
        std::lock_guard lock(m_mutex);
        if (!m_reportWaiting)
            return;
        // Cleared under the lock, so a second call for the same report returns early.
        m_reportWaiting = false;
        reportId = m_reportId;
        data = m_data;
    }
    m_taken.notify_all();
    // The flag is checked on the GUI thread, where GOAWAY is called: nothing is delivered after it.
    if (!m_abortRequest && m_onHidData)
        m_onHidData(reportId, data);
}

void THidThread::EXECUTE() {
    while (!m_abortRequest) {
        // The timeout lets the loop check m_abortRequest at least every 50 ms while no report
        // comes.
        const int got = m_handle->read(m_buffer.data(), m_buffer.size(), kReadTimeoutMs);
        if (got < 0)
            break; // the device has gone
        if (got == 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            // Checked under the lock: after a GOAWAY, no report is ever marked as waiting.
            if (m_abortRequest)
                break;
            m_reportId = m_buffer[0];
            // At most nine bytes after the report id, whatever the report's length.
            m_data.fill(0);
            const std::size_t count =
                std::min<std::size_t>(static_cast<std::size_t>(got) - 1, m_data.size());
            std::copy_n(m_buffer.begin() + 1, count, m_data.begin());
            m_reportWaiting = true;
        }
        if (m_wake)
            m_wake();
        std::unique_lock lock(m_mutex);
        // Woken by DOONHIDDATA taking the report, or by GOAWAY.
        m_taken.wait(lock, [this] { return !m_reportWaiting || m_abortRequest; });
        // After a GOAWAY the report is dropped, so it is never delivered.
        m_reportWaiting = false;
    }
    // The read handle is released on this thread whether it ended by GOAWAY or by a failed read,
    // and running() then turns false.
    m_handle.reset();
    m_running = false;
}

} // namespace vk
