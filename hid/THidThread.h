#pragma once
// The reading thread of a connected HID device: it reads one input report at a time from its own
// handle, hands each report to the GUI thread and waits until the GUI thread has taken it.
// The GUI thread takes a report by calling DOONHIDDATA when wake tells it one is waiting.
#include "exchange/HidData.h"
#include "hid/HidBackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vk {

class THidThread {
public:
    // Runs on the GUI thread for each report: the report id and at most nine bytes after it.
    using HidDataHandler = std::function<void(uint8_t reportId, const THidData& data)>;
    // Runs on the reading thread when a report waits for DOONHIDDATA; must not block.
    using Wake = std::function<void()>;

    // Longest wait of one read: how long GOAWAY may take to end a thread waiting for a report.
    static constexpr int kReadTimeoutMs = 50;

    // DATASIZE is the device's input report length (report id byte included); the read buffer
    // has that many bytes, whatever it is.
    THidThread(std::unique_ptr<HidHandle> handle, int32_t DATASIZE, HidDataHandler OnHidData,
               Wake wake);
    // GOAWAY, then waits for the thread to end.
    ~THidThread();
    THidThread(const THidThread&) = delete;
    THidThread& operator=(const THidThread&) = delete;

    void start();

    // Tells the thread to end: a waiting report is not delivered, a read in progress ends within
    // kReadTimeoutMs. Returns at once.
    void GOAWAY();

    // GOAWAY and waits until the thread has ended; from then on no report is delivered.
    void stop();

    // GUI thread: delivers the waiting report to OnHidData unless GOAWAY came first, and lets
    // the thread read on. Does nothing when no report waits.
    void DOONHIDDATA();

    // False once the thread has ended by itself (the device failed) or was stopped.
    bool running() const { return m_running.load(); }

private:
    void EXECUTE();

    std::unique_ptr<HidHandle> m_handle;
    std::vector<uint8_t> m_buffer;
    HidDataHandler m_onHidData;
    Wake m_wake;

    std::mutex m_mutex;
    std::condition_variable m_taken; // the waiting report was taken, or GOAWAY
    std::atomic<bool> m_abortRequest{false};
    std::atomic<bool> m_running{false};
    bool m_reportWaiting = false; // guarded by m_mutex, with the two below
    uint8_t m_reportId = 0;
    THidData m_data{};
    std::thread m_thread;
};

} // namespace vk
