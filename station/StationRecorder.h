#pragma once
// Uses the station's record on a thread of its own, so that a slow disk (each line is synced
// before its board's line is printed, some milliseconds on a good disk, far more on a stick or a
// share) or a slow database holds up no board in progress. Claims, entries and releases are
// carried out in the order given, and each one's outcome comes back on the event loop in that
// order.
//
// Once the record fails, the entries that could not reach it, and every entry after them, are
// kept in a local JSON-lines file (the unsent file) instead: nothing is lost, and the operator
// is told where they are.
#include "station/StationRecord.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vk {

class StationRecordFile;

// What became of one entry.
struct StationRecordOutcome {
    std::string error;     // why the record did not take it; "" when it did
    std::string keptIn;    // the unsent file that holds it instead, when it does
    std::string keptError; // why the unsent file did not take it either
};

class StationRecorder : public QObject {
    Q_OBJECT
public:
    // `record` outlives the recorder and is used only by its thread from now on. `unsentPath`
    // is the local file for the entries the record does not take ("" for none).
    explicit StationRecorder(StationRecord& record, std::string unsentPath = std::string(),
                             QObject* parent = nullptr);
    // Carries out what is still queued, then ends its thread; their outcomes are not reported.
    ~StationRecorder() override;
    StationRecorder(const StationRecorder&) = delete;
    StationRecorder& operator=(const StationRecorder&) = delete;

    // Claims a serial; `done` runs on the event loop with the answer, or with the reason the
    // record could not be asked.
    void claim(StationClaimRequest request,
               std::function<void(const StationClaimAnswer&, const std::string& error)> done);
    // Records an entry (and ends its claim); `done` runs on the event loop once it is in the
    // record or was kept elsewhere.
    void append(StationRecordEntry entry, std::function<void(const StationRecordOutcome&)> done);
    // Gives back the claim of a board that ends without an entry.
    void release(std::string serial);
    // The record failed: true from the moment it did, before the outcome comes back.
    bool failed() const { return m_failed; }

private:
    using Job =
        std::function<std::function<void()>()>; // runs on the thread; its result on the loop
    void queue(Job job);
    void work();
    StationRecordOutcome keep(const StationRecordEntry& entry, const std::string& error);

    StationRecord& m_record;
    std::string m_unsentPath;
    std::unique_ptr<StationRecordFile> m_unsent; // opened at the first entry it keeps
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_quit = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace vk
