#pragma once
// Writes the station's record on a thread of its own, so that a slow disk (each line is synced
// before its board's line is printed, some milliseconds on a good disk, far more on a stick or a
// share) holds up no board in progress. Lines are written in the order given, and each one's
// outcome comes back on the event loop in that order.
#include "station/StationRecordFile.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vk {

class StationRecorder : public QObject {
    Q_OBJECT
public:
    // `file` outlives the recorder and is used only by its thread from now on.
    explicit StationRecorder(StationRecordFile& file, QObject* parent = nullptr);
    // Writes the lines still queued, then ends its thread; their outcomes are not reported.
    ~StationRecorder() override;
    StationRecorder(const StationRecorder&) = delete;
    StationRecorder& operator=(const StationRecorder&) = delete;

    // Queues `line`; `done` runs on the event loop once it is on the disk (with an empty
    // text) or could not be written (with the reason).
    void append(std::string line, std::function<void(const std::string& error)> done);
    // A line could not be written: true from the moment the write failed, before its `done`.
    bool failed() const { return m_failed; }

private:
    void work();

    using Job = std::pair<std::string, std::function<void(const std::string&)>>;
    StationRecordFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_quit = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace vk
