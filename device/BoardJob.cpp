/*
 * Runs one read, write or verify through an ExchangeSession as a chain of cycles. start sets the
 * time limit and, for a full write, starts the write. onLinkUp begins the first cycle. onFinished
 * judges each cycle's result and then either starts the next step (pre-read, block-bytes read,
 * write, read back) or finishes. m_step tells which cycle's result is awaited, m_cycleRuns whether
 * one is out, and m_done prevents a second verdict. Each stop from the timer, stop() or a lost
 * link goes through stopWith, which either asks the session to stop the running cycle and leaves
 * the judging to onFinished, or builds the verdict at once.
 */
#include "device/BoardJob.h"

#include "device/JobTimeLimit.h"
#include "device/PartialWritePlan.h"
#include "exchange/WriteChecks.h"

#include <utility>

namespace vk {

// The connections exist before start(), so the session's signals arrive early; each handler
// ignores them until m_started is set. The third linkLost argument is dropped.
BoardJob::BoardJob(ExchangeSession& session, JobRequest request, QObject* parent)
    : QObject(parent), m_session(session), m_request(std::move(request)) {
    // Single-shot and started once, so one limit covers all the job's cycles together.
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        // Goes through stopWith, so a running cycle is asked to stop first. Because m_stop is set
        // there, the verdict from onFinished keeps TimeLimit.
        stopWith(JobVerdict::Stop::TimeLimit,
                 "did not end within " + std::to_string(m_timeLimitSeconds) + " s");
    });
    connect(&m_session, &ExchangeSession::linkUp, this, &BoardJob::onLinkUp);
    connect(&m_session, &ExchangeSession::linkLost, this,
            [this](ConnectionState::Link kind, const QString& reason, bool) {
                onLinkLost(kind, reason);
            });
    connect(&m_session, &ExchangeSession::finished, this, &BoardJob::onFinished);
}

bool BoardJob::start(bool linkIsUp) {
    // A second call restarts nothing and only reports whether the job is still running.
    if (m_started)
        return !m_done;
    m_started = true;
    const bool writing = m_request.kind == JobRequest::Kind::Write;
    // A refusal here keeps m_step at Read and emits no ended(); the caller reads verdict() after
    // the false return.
    if (m_session.running()) { // one job at a time: the one that runs goes on to its end
        WriteStart busy;
        busy.refusal = WriteStart::Refusal::Busy;
        finish(refusedVerdict(busy), false);
        return false;
    }
    // An explicit limit wins. Otherwise the limit comes from the form, and only a write passes
    // true for partial and read back.
    m_timeLimitSeconds = m_request.timeLimitSeconds.value_or(jobTimeLimitSeconds(
        m_session.form(), {writing && m_request.partial, writing && m_request.readBack}));
    if (writing && !m_request.partial) {
        // A write of the snapshot alone is checked now: refused, it sends nothing and needs no
        // link. Started, it waits for the link's ticks.
        m_step = JobVerdict::Step::Write;
        // A full write sends no board values and no partial plan; it depends on m_request.loaded
        // being set.
        const WriteStart start = m_session.write({m_request.loaded, nullptr, std::nullopt,
                                                  m_request.force, m_request.outOfRangeAllowed});
        if (!start.started()) {
            finish(refusedVerdict(start), false);
            return false;
        }
        m_cycleRuns = true;
    }
    // Seconds become milliseconds: 30 s gives 30000.
    m_timeLimit.start(static_cast<int>(m_timeLimitSeconds * 1000));
    // When the link is not up yet, the session's linkUp signal calls onLinkUp later.
    if (linkIsUp)
        onLinkUp();
    return !m_done;
}

void BoardJob::stop(const std::string& reason) {
    stopWith(JobVerdict::Stop::Stopped, reason);
}

void BoardJob::onLinkUp() {
    // m_linkUp keeps a later linkUp, such as after a reconnect, from starting the first cycle
    // twice.
    if (!m_started || m_done || m_linkUp)
        return;
    m_linkUp = true;
    firstCycle();
    // firstCycle may already have ended the job through stopWith, so the ticks start only while it
    // runs.
    if (!m_done)
        m_session.startTicks();
}

void BoardJob::firstCycle() {
    bool started = true;
    switch (m_request.kind) {
    case JobRequest::Kind::Read:
        m_step = JobVerdict::Step::Read;
        started = m_session.read();
        break;
    case JobRequest::Kind::Verify:
        m_step = JobVerdict::Step::Verify;
        // A verify needs both expected and given; they are dereferenced without a check.
        started = m_session.verify(*m_request.expected, *m_request.given);
        break;
    case JobRequest::Kind::Write:
        // A full write's cycle began in start() and m_cycleRuns is already true.
        if (!m_request.partial)
            return; // started with the job
        m_step = JobVerdict::Step::PreRead;
        started = m_session.read();
        break;
    }
    if (started) {
        m_cycleRuns = true;
        return;
    }
    // No cycle is out, so stopWith builds the verdict at once.
    stopWith(JobVerdict::Stop::Stopped, "the read could not start");
}

void BoardJob::onLinkLost(ConnectionState::Link kind, const QString& reason) {
    // A running cycle has reported the loss already; a job that waits for its link ends here.
    if (!m_started || m_done || m_cycleRuns)
        return;
    // Kept for the empty result that stopWith judges.
    m_lostLink = kind;
    stopWith(JobVerdict::Stop::LinkLost, reason.toStdString());
}

JobVerdict::Stop BoardJob::stopOf(const ExchangeResult& result) {
    // A stop chosen earlier, such as the time limit, stop() or a loss while waiting, wins over the
    // result, and its reason stays.
    if (m_stop != JobVerdict::Stop::None)
        return m_stop;
    if (result.end == ExchangeResult::End::LinkLost) {
        m_stop = JobVerdict::Stop::LinkLost;
        m_stopReason = result.reason;
    } else if (result.end == ExchangeResult::End::Stopped) {
        m_stop = JobVerdict::Stop::Stopped; // stopped by another hand (a disconnect)
        m_stopReason = result.reason;
    }
    return m_stop;
}

void BoardJob::onFinished(const ExchangeResult& result) {
    // Ignores finished() from cycles this job did not start, and any result after the job is done.
    if (!m_cycleRuns || m_done)
        return;
    // Cleared before judging; each next step sets it again when its cycle starts.
    m_cycleRuns = false;
    const JobVerdict::Stop stop = stopOf(result);
    const FormState& form = m_session.form();
    switch (m_step) {
    case JobVerdict::Step::Read:
        finish(readVerdict(form, result, m_step, stop, m_stopReason));
        return;
    case JobVerdict::Step::Verify:
    case JobVerdict::Step::ReadBack: {
        JobVerdict verdict = readVerdict(form, result, m_step, stop, m_stopReason);
        // The comparison is made only when the read itself passed; otherwise the read's failure
        // stands.
        if (verdict.passed())
            verdict = comparisonVerdict(result, m_step);
        // m_verdict still holds the write's verdict here, and finish() replaces it.
        if (m_step == JobVerdict::Step::ReadBack) { // what the write did stays said
            verdict.written = m_verdict.written;
            verdict.confirmed = m_verdict.confirmed;
        }
        finish(std::move(verdict));
        return;
    }
    case JobVerdict::Step::PreRead:
    case JobVerdict::Step::BytesRead: {
        JobVerdict verdict = readVerdict(
            form, result, m_step, stop, m_stopReason,
            m_step == JobVerdict::Step::BytesRead ? m_answeredBefore : std::vector<int32_t>{});
        if (!verdict.passed()) {
            finish(std::move(verdict));
            return;
        }
        if (m_step == JobVerdict::Step::PreRead) {
            // The board's values are in; the snapshot's go on top. Groups that the snapshot
            // shows and the board did not were not read: their blocks' bytes are asked for now,
            // no value of the form changing, so that the write keeps them.
            m_fromBoard = result.itemsRead;
            *m_request.loaded = loadSnapshot(m_session.form(), m_request.snapshotText);
            m_answeredBefore = result.answered;
            const std::vector<int32_t> unread =
                blocksWithoutBoardBytes(m_session.form(), m_session.traffic().readBytes());
            // When no block is missing, or the bytes read does not start, the job goes straight to
            // the write with the bytes at hand.
            if (!unread.empty() && m_session.readBlockBytes(unread)) {
                m_step = JobVerdict::Step::BytesRead;
                m_cycleRuns = true;
                return;
            }
        }
        writeOnTopOfTheBoard();
        return;
    }
    case JobVerdict::Step::Write: {
        // Kept in m_verdict so that a read back can copy what was written.
        m_verdict = writeVerdict(form, result, stop, m_stopReason);
        if (!m_verdict.passed() || !m_request.readBack) {
            finish(m_verdict);
            return;
        }
        readBack();
        return;
    }
    }
}

void BoardJob::writeOnTopOfTheBoard() {
    FormState& form = m_session.form();
    const SnapshotLoadResult& loaded = *m_request.loaded;
    // What the snapshot leaves out of the groups it shows, the board gives.
    m_fromBoard =
        takeUnnamedBoardValues(form, loaded, m_fromBoard, m_session.traffic().readBytes());
    WriteStart sources;
    sources.sourceProblems = snapshotSourceProblems(form, loaded, &m_fromBoard);
    // force skips the conflict check only; source problems still refuse the write.
    if (!m_request.force)
        sources.conflicts = snapshotConflicts(form, loaded);
    if (!sources.sourceProblems.empty() || !sources.conflicts.empty()) {
        sources.refusal = WriteStart::Refusal::Sources;
        finish(refusedVerdict(sources));
        return;
    }
    // Each block goes back with the bytes the board sent, only the named items on top.
    PartialWritePlan plan = makePartialWritePlan(form, loaded, m_session.traffic().readBytes());
    if (!plan.problems.empty()) {
        WriteStart refused;
        refused.refusal = WriteStart::Refusal::Sources;
        // The plan's own problems go into the refusal's verdict.
        finish(refusedVerdict(refused, std::move(plan.problems)));
        return;
    }
    m_step = JobVerdict::Step::Write;
    // m_fromBoard is a member, so the pointer stays valid for the whole write.
    const WriteStart start = m_session.write({m_request.loaded, &m_fromBoard, std::move(plan.write),
                                              m_request.force, m_request.outOfRangeAllowed});
    if (!start.started()) {
        finish(refusedVerdict(start));
        return;
    }
    m_cycleRuns = true;
}

void BoardJob::readBack() {
    m_step = JobVerdict::Step::ReadBack;
    // When the read back cannot start, the write verdict is reused with every written block
    // counted as failed.
    if (m_session.verifyWrite()) {
        m_cycleRuns = true;
        return;
    }
    JobVerdict verdict = m_verdict;
    verdict.step = JobVerdict::Step::ReadBack;
    verdict.status = JobVerdict::Status::NotAnswered;
    verdict.stop = JobVerdict::Stop::Stopped;
    verdict.stopReason = "the read back could not start";
    verdict.failedBlocks = verdict.written;
    finish(std::move(verdict));
}

void BoardJob::stopWith(JobVerdict::Stop stop, const std::string& reason) {
    // Ignored before start() and after the end.
    if (!m_started || m_done)
        return;
    // Only the first stop and its reason are kept.
    if (m_stop == JobVerdict::Stop::None) {
        m_stop = stop;
        m_stopReason = reason;
    }
    // m_cycleRuns stays true, so onFinished judges the stopped cycle with m_stop through stopOf.
    if (m_cycleRuns && m_session.running()) {
        m_session.stop(reason); // finished() ends the job
        return;
    }
    // No cycle to report it: the job waited for its link, or between two cycles.
    m_cycleRuns = false;
    // The result is empty apart from the link kind, which is None unless onLinkLost set it.
    ExchangeResult nothing;
    nothing.link = m_lostLink;
    const FormState& form = m_session.form();
    // The verdict follows the step reached: a write step gets a write verdict, and any other step
    // gets a read verdict that includes an earlier read's answers.
    finish(m_step == JobVerdict::Step::Write
               ? writeVerdict(form, nothing, m_stop, m_stopReason)
               : readVerdict(form, nothing, m_step, m_stop, m_stopReason, m_answeredBefore));
}

void BoardJob::finish(JobVerdict verdict, bool emitted) {
    // Only the first verdict counts; later calls drop theirs.
    if (m_done)
        return;
    m_done = true;
    // Stopping the timer keeps a timeout from arriving after the end.
    m_timeLimit.stop();
    m_verdict = std::move(verdict);
    // emitted is false only for refusals inside start(), which its return value reports instead.
    if (emitted)
        emit ended(m_verdict);
}

} // namespace vk
