#include "station/StationRecorder.h"

#include "base/IoError.h"

namespace vk {

StationRecorder::StationRecorder(StationRecordFile& file, QObject* parent)
    : QObject(parent), m_file(file), m_thread([this] { work(); }) {}

StationRecorder::~StationRecorder() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StationRecorder::append(std::string line, std::function<void(const std::string&)> done) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(std::move(line), std::move(done));
    }
    m_wake.notify_all();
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
        std::string error;
        try {
            m_file.append(job.first);
        } catch (const IoError& e) {
            error = e.what();
            m_failed = true;
        }
        // Dropped when the recorder has gone by then.
        QMetaObject::invokeMethod(
            this, [done = std::move(job.second), error] { done(error); }, Qt::QueuedConnection);
    }
}

} // namespace vk
