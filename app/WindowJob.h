#pragma once
// The window's job on its board: its Read and its Write run as jobs of the exchange session
// (device/BoardJob), as velmarko's read and write do, so that they are sequenced, timed and
// judged the same way. One at a time: a job asked for while one runs is refused and the one that
// runs goes on to its end.
#include "device/BoardJob.h"
#include "device/ExchangeSession.h"
#include "device/WriteStart.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vk {

class WindowJob : public QObject {
    Q_OBJECT
public:
    // `session` must outlive this.
    explicit WindowJob(ExchangeSession& session, QObject* parent = nullptr);
    ~WindowJob() override;

    // Reads every shown block; false when the read did not start (the link is gone, another
    // job runs, or the format file is refused, said in its box), and nothing was read.
    bool read();
    // Writes the form as it stands with every check of the session; `outOfRangeAllowed` is the
    // user's yes to values outside their range. None when the write started; otherwise the
    // refusal, and nothing was sent.
    std::optional<WriteStart> write(bool outOfRangeAllowed);
    // The checks of write() alone: none when the write would start now; otherwise its refusal.
    // Nothing starts either way.
    std::optional<WriteStart> checkWrite(bool outOfRangeAllowed);
    // A job runs on the session. The window's jobs are one cycle each: a job whose cycle has
    // ended is over, even while the session's report of that end is still on its way to it.
    // A job that waits for its link to come up runs too.
    bool running() const { return m_session.running() || waitingForLink(); }
    // A job started and its first cycle waits for the link to come up.
    bool waitingForLink() const { return m_job && m_job->waitingForLink(); }

signals:
    // The job started here ended.
    void ended(const vk::JobVerdict& verdict);

private:
    // Starts `request` as the window's job; false when it ended at once.
    bool start(JobRequest request);

    ExchangeSession& m_session;
    std::unique_ptr<BoardJob> m_job;
};

} // namespace vk
