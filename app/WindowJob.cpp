#include "app/WindowJob.h"

#include <utility>

namespace vk {

WindowJob::WindowJob(ExchangeSession& session, QObject* parent)
    : QObject(parent), m_session(session) {}

WindowJob::~WindowJob() = default;

bool WindowJob::start(JobRequest request) {
    if (running())
        return false;
    // The ended job goes once the next one starts: its verdict has been said.
    m_job = std::make_unique<BoardJob>(m_session, std::move(request));
    connect(m_job.get(), &BoardJob::ended, this, &WindowJob::ended);
    // A TCP link shown as connected may not be up yet: the job's first cycle waits for it, and
    // a connection refused meanwhile leaves the form as it was.
    return m_job->start(m_session.linkIsUp());
}

bool WindowJob::read() {
    if (m_session.linkGone())
        return false;
    return start(JobRequest{});
}

std::optional<WriteStart> WindowJob::write(bool outOfRangeAllowed) {
    if (running()) {
        WriteStart busy;
        busy.refusal = WriteStart::Refusal::Busy;
        return busy;
    }
    JobRequest request;
    request.kind = JobRequest::Kind::Write;
    request.outOfRangeAllowed = outOfRangeAllowed;
    if (start(std::move(request)))
        return std::nullopt;
    return m_job->verdict().refusal;
}

std::optional<WriteStart> WindowJob::checkWrite(bool outOfRangeAllowed) {
    WriteRequest request;
    request.outOfRangeAllowed = outOfRangeAllowed;
    request.checkOnly = true;
    WriteStart start = m_session.write(request);
    if (start.started())
        return std::nullopt;
    return start;
}

} // namespace vk
