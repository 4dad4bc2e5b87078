#pragma once
// A job on a board: a read, a write (full or partial, with or without its read back) or a
// verify, run through the exchange session, one cycle after the other, within one time limit,
// and judged once (JobVerdict). velmarko's read, write and verify, each board of the station and
// the benches run jobs, so that what a job does, how long it may take and what counts as done
// are the same in each.
//
// The job starts its first cycle once the link is up. A full write is checked when the job
// starts, before that: a write its checks refuse sends nothing and needs no link. A partial
// write reads the board first, puts the snapshot on top of the board's values (asking for the
// bytes of blocks whose groups the board did not show), checks the sources and the plan, then
// writes. A read back compares the board with the values the write meant.
#include "device/ExchangeSession.h"
#include "device/JobVerdict.h"
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct JobRequest {
    enum class Kind { Read, Write, Verify };
    Kind kind = Kind::Read;
    // Write: the snapshot. A full write sends the session's form, into which the snapshot was
    // loaded (`loaded`, that load). A partial write loads `snapshotText` on top of the board's
    // values once they are in, and keeps that load in `loaded`. Both must outlive the job.
    SnapshotLoadResult* loaded = nullptr;
    std::string snapshotText;
    bool partial = false;
    bool force = false;             // values outside their range or bytes go as they are
    bool outOfRangeAllowed = false; // the user's yes to values outside their range
    bool readBack = false;          // the written blocks read back and compared
    // Verify: the values meant and the items they give; both must outlive the job.
    const FormState* expected = nullptr;
    const std::vector<bool>* given = nullptr;
    // The time limit in whole seconds; none: jobTimeLimitSeconds.
    std::optional<int64_t> timeLimitSeconds;
};

class BoardJob : public QObject {
    Q_OBJECT
public:
    // `session` must outlive the job; its form is the one the job reads into or writes.
    BoardJob(ExchangeSession& session, JobRequest request, QObject* parent = nullptr);

    // Starts the time limit and the job: its first cycle at once when `linkIsUp`, otherwise when
    // the session's link comes up. False when the job ended at once (a full write refused by its
    // checks, or a session that runs another cycle): verdict() says why, nothing was sent and
    // ended() does not come.
    bool start(bool linkIsUp);
    // Ends the job where it stands: a running cycle stops, and the verdict says `reason`.
    void stop(const std::string& reason);

    bool done() const { return m_done; }
    // Started, and its first cycle waits for the link to come up.
    bool waitingForLink() const { return m_started && !m_done && !m_linkUp; }
    // The verdict, once done().
    const JobVerdict& verdict() const { return m_verdict; }
    int64_t timeLimitSeconds() const { return m_timeLimitSeconds; }

signals:
    // Once, when the job has ended after it started.
    void ended(const vk::JobVerdict& verdict);

private:
    void onLinkUp();
    void onLinkLost(ConnectionState::Link kind, const QString& reason);
    void onFinished(const ExchangeResult& result);
    // The first cycle, once the link is up.
    void firstCycle();
    // Starts the write of the request; false when its checks refuse it (the job has ended).
    bool startWrite(const WriteRequest& request);
    // A partial write once the board's values (and any block bytes) are in.
    void writeOnTopOfTheBoard();
    void readBack();
    // The job ends with `verdict`; `emitted`: ended() comes.
    void finish(JobVerdict verdict, bool emitted = true);
    // Ends the job when no cycle runs to report the stop, or stops the one that does.
    void stopWith(JobVerdict::Stop stop, const std::string& reason);
    JobVerdict::Stop stopOf(const ExchangeResult& result);

    ExchangeSession& m_session;
    JobRequest m_request;
    QTimer m_timeLimit;
    int64_t m_timeLimitSeconds = 0;
    JobVerdict::Step m_step = JobVerdict::Step::Read;
    bool m_started = false;
    bool m_linkUp = false;
    bool m_cycleRuns = false; // a cycle of this job has not yet reported its end
    bool m_done = false;
    JobVerdict::Stop m_stop = JobVerdict::Stop::None;
    std::string m_stopReason;
    ConnectionState::Link m_lostLink = ConnectionState::Link::None;
    std::vector<bool> m_fromBoard;         // a partial write: per item, the board gave its value
    std::vector<int32_t> m_answeredBefore; // the read before a read of block bytes
    JobVerdict m_verdict;
};

} // namespace vk
