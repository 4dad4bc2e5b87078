#include "station/StationRecorder.h"

#include "station/StationRecordFile.h"

#include "base/IoError.h"

namespace vk {

StationRecorder::StationRecorder(StationRecord& record, std::string unsentPath, QObject* parent)
    : QObject(parent), m_record(record), m_unsentPath(std::move(unsentPath)),
      m_thread([this] { work(); }) {}

StationRecorder::~StationRecorder() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StationRecorder::queue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void StationRecorder::claim(
    StationClaimRequest request,
    std::function<void(const StationClaimAnswer&, const std::string& error)> done) {
    queue([this, request = std::move(request), done = std::move(done)]() -> std::function<void()> {
        StationClaimAnswer answer;
        std::string error;
        if (m_failed) {
            error = "the record failed before";
        } else {
            try {
                answer = m_record.claim(request);
            } catch (const IoError& e) {
                error = e.what();
                m_failed = true;
            }
        }
        return [done, answer, error] { done(answer, error); };
    });
}

void StationRecorder::append(StationRecordEntry entry,
                             std::function<void(const StationRecordOutcome&)> done) {
    queue([this, entry = std::move(entry), done = std::move(done)]() -> std::function<void()> {
        StationRecordOutcome outcome;
        if (m_failed) {
            // The record failed before: this entry goes with the others it could not take.
            outcome = keep(entry, "the record failed before");
        } else {
            try {
                m_record.append(entry);
            } catch (const IoError& e) {
                m_failed = true;
                outcome = keep(entry, e.what());
            }
        }
        return [done, outcome] { done(outcome); };
    });
}

void StationRecorder::release(std::string serial) {
    queue([this, serial = std::move(serial)]() -> std::function<void()> {
        if (!m_failed) {
            try {
                m_record.release(serial);
            } catch (const IoError&) {
                // The claim grows stale and is taken over; the next entry tells of the record.
            }
        }
        return nullptr;
    });
}

StationRecordOutcome StationRecorder::keep(const StationRecordEntry& entry,
                                           const std::string& error) {
    StationRecordOutcome outcome;
    outcome.error = error;
    if (m_unsentPath.empty())
        return outcome;
    try {
        if (!m_unsent)
            m_unsent = std::make_unique<StationRecordFile>(m_unsentPath);
        m_unsent->append(stationRecordLine(entry));
        outcome.keptIn = m_unsentPath;
    } catch (const IoError& e) {
        outcome.keptError = e.what();
    }
    return outcome;
}

void StationRecorder::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::function<void()> result = job();
        // Dropped when the recorder has gone by then.
        if (result)
            QMetaObject::invokeMethod(this, std::move(result), Qt::QueuedConnection);
    }
}

} // namespace vk
