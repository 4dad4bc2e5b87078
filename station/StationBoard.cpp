/*
 * Drives one board from connection to outcome. connectBoard() dials a TCP endpoint, or finds a USB
 * board by its path in the session's own device list and opens it. The session's linkUp emits
 * answered() once, and the station then calls start() or leave(). start() hands this board's copy
 * of the snapshot load to a BoardJob, whose verdict comes to onJobEnded(); a link lost before
 * start() comes to onLinkLost(), which retries an unanswered TCP endpoint or fails the board.
 * Every outcome passes through end(), which sets m_ended so ended() is emitted at most once and
 * every later signal is ignored.
 */
#include "station/StationBoard.h"

#include "station/StationLines.h"

#include "format/ItemModel.h"

#include <algorithm>

namespace vk {
namespace {

// How often an endpoint that does not answer is tried again.
constexpr int kRetryMs = 1000;

// " $10 $11": the blocks, each after a blank.
std::string blockNumbers(const std::vector<int32_t>& blocks) {
    std::string text;
    for (const int32_t block : blocks)
        text += " " + blockNumberText(block);
    return text;
}

// Puts "; " between the lines, so {"a", "b"} gives "a; b"; a separator is added only once the text
// is non-empty, so an empty first line leaves no leading "; ".
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// A reason the session gave is used as it stands; with none, the wording depends on whether the
// board is reached over TCP or USB.
std::string lostText(const StationBoardIdentity& board, const std::string& reason) {
    if (!reason.empty())
        return reason;
    return board.tcp ? "the connection was closed by the board" : "the board is gone";
}

// The session of one board: the cycle at the format file's "!T" interval (the session runs an
// interval of 0 or less at its smallest tick, as in every front end).
ExchangeSessionSettings sessionSettingsFor(const StationBoardSettings& settings) {
    ExchangeSessionSettings session;
    session.tickIntervalMs = settings.form->model().settings.timerInterval;
    session.hidPlatform = settings.hidPlatform;
    return session;
}

} // namespace

// The title is dropped and nothing is written when err is null; each message is flushed at once,
// prefixed with the program and this board's name.
void StationBoard::Messages::showMessage(const std::string& text, const std::string&) {
    if (m_board.m_settings.err)
        *m_board.m_settings.err << "velmarko station: " << m_board.name() << ": " << text << "\n"
                                << std::flush;
}

// m_form and m_loaded are copies of the station's form and load, so each board writes its own;
// m_session is built from m_form and m_messages, which relies on their being declared before it.
// m_settings is only a reference and must outlive the board.
StationBoard::StationBoard(StationBoardIdentity identity, const StationBoardSettings& settings,
                           QObject* parent)
    : QObject(parent), m_identity(std::move(identity)), m_settings(settings), m_messages(*this),
      m_form(*settings.form), m_session(m_form, &m_messages, sessionSettingsFor(settings)),
      m_loaded(*settings.loaded) {
    m_form.setMessageSink(&m_messages);
    m_session.setFast(settings.fast);
    if (settings.log)
        m_session.setLogWriter(settings.log);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &StationBoard::connectBoard);
    // answered() comes at most once per board, and never after it ended.
    connect(&m_session, &ExchangeSession::linkUp, this, [this] {
        if (m_ended || m_up)
            return;
        m_up = true;
        emit answered();
    });
    connect(&m_session, &ExchangeSession::linkLost, this,
            [this](ConnectionState::Link, const QString& reason, bool) { onLinkLost(reason); });
    connect(&m_session, &ExchangeSession::statusChanged, this, [this](const CycleStatus& status) {
        // Progress is reported only between start() and the end, and only while the cycle runs.
        if (!m_started || m_ended || !status.running)
            return;
        const auto total = static_cast<int64_t>(status.blockCount);
        // done is the position minus one, held within 0 and total: position 5 of 12 gives 4,
        // position 0 gives 0, and a position past total gives total.
        const int64_t done =
            std::clamp<int64_t>(static_cast<int64_t>(status.position) - 1, 0, total);
        emit progress(done, total, status.reading);
    });
}

StationBoard::~StationBoard() {
    m_session.stopTicks();
}

std::string StationBoard::name() const {
    return stationBoardName(m_identity.text, m_identity.serial);
}

void StationBoard::connectBoard() {
    if (m_ended)
        return;
    if (m_identity.tcp) {
        // A refused connection reports itself from the event loop: tried again in a second.
        m_session.connectTcp(QString::fromStdString(m_identity.host), m_identity.port);
        return;
    }
    // The board by its path in the session's own list, whose numbers are its own.
    const DeviceList list = m_session.scanDevices(m_settings.VELMARKODEV, m_settings.VELMARKOPROD);
    const auto& entries = list.usbEntries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [this](const auto& e) { return e.path == m_identity.path; });
    // The path is no longer listed: the board went before its link opened, and it fails with the
    // form's writtenBlocks as its failed blocks.
    if (entry == entries.end()) {
        fail("left before it was written", writtenBlocks(m_form));
        return;
    }
    switch (m_session.connectUsb(*entry)) {
    case ExchangeSession::Connect::Connected:
    case ExchangeSession::Connect::Failed: // linkLost() follows
        return;
    // A device at the path that the session rejects as not the board fails at once, with no failed
    // blocks.
    case ExchangeSession::Connect::NotTheBoard:
        fail(std::string("was refused: ") + kNotTheBoardText, {});
        return;
    }
}

void StationBoard::start() {
    if (m_ended)
        return;
    m_started = true;
    // outcome.seconds is measured from here; a board that never started reports 0 seconds.
    m_clock.start();
    // The same checks as at the station's start, on this board's copy of the form; then the
    // write and its read back, within the job's time limit.
    JobRequest request;
    request.kind = JobRequest::Kind::Write;
    request.loaded = &m_loaded;
    request.readBack = m_settings.verify;
    m_job = std::make_unique<BoardJob>(m_session, request);
    connect(m_job.get(), &BoardJob::ended, this, &StationBoard::onJobEnded);
    // A job that does not start gives its verdict at once, which ends the board through the same
    // path as a job that ran.
    if (!m_job->start(true))
        onJobEnded(m_job->verdict());
}

// Ends the board without an outcome: ended() is not emitted, and every handler that runs later
// returns early on m_ended.
void StationBoard::leave() {
    if (m_ended)
        return;
    m_ended = true;
    m_retry.stop();
    m_session.stopTicks();
    m_session.disconnect();
}

// A TCP board has no device list to drop out of.
void StationBoard::deviceGone() {
    if (m_ended || m_identity.tcp)
        return;
    // The session's own list learns that the path went; its link is then lost.
    m_session.scanDevices(m_settings.VELMARKODEV, m_settings.VELMARKOPROD);
    m_session.onListRebuild();
}

// After start(), the job reports a lost link itself. Before start(), a TCP endpoint that never
// answered is tried again in kRetryMs; a link that was up fails as a board that left; a link that
// never came up fails with the session's reason or lostText's.
void StationBoard::onLinkLost(const QString& reason) {
    if (m_ended || m_started)
        return; // a cycle the link ended has reported itself
    if (m_identity.tcp && !m_up) {
        m_retry.start(kRetryMs);
        return;
    }
    fail(m_up ? "left before it was written"
              : "could not be opened: " + lostText(m_identity, reason.toStdString()),
         writtenBlocks(m_form));
}

void StationBoard::onJobEnded(const JobVerdict& verdict) {
    if (m_ended)
        return;
    // Kept so that a failed outcome built by fail() also carries the blocks the board confirmed.
    m_confirmed = verdict.confirmed;
    if (verdict.passed()) {
        StationBoardOutcome outcome;
        outcome.passed = true;
        outcome.blocks = m_confirmed;
        end(std::move(outcome));
        return;
    }
    fail(failureText(verdict), verdict.failedBlocks);
}

// Cases in order: a refused job; a job stopped by a lost link, the time limit or a stop, naming
// its step; an unstopped write, by the blocks given up or never sent; then a read back, listing
// its differences one by one when the verdict has no lines of its own, else giving its summary.
std::string StationBoard::failureText(const JobVerdict& verdict) const {
    if (verdict.status == JobVerdict::Status::Refused) {
        const std::string problems = verdict.summary();
        return "the write was refused, nothing was sent" +
               (problems.empty() ? std::string() : ": " + problems);
    }
    const bool readingBack = verdict.step == JobVerdict::Step::ReadBack;
    const std::string during = readingBack ? "the read back" : "the write";
    const std::string undone =
        verdict.last.unfinished.empty() ? "" : ": " + joined(verdict.last.unfinished);
    switch (verdict.stop) {
    case JobVerdict::Stop::LinkLost:
        return (m_identity.tcp ? "lost its link during " : "left during ") + during + " (" +
               lostText(m_identity, verdict.stopReason) + ")" +
               (readingBack ? ", every block confirmed" : "") + undone;
    case JobVerdict::Stop::TimeLimit:
    case JobVerdict::Stop::Stopped:
        return verdict.stopReason + (readingBack ? " (in the read back)" : "") + undone;
    case JobVerdict::Stop::None:
        break;
    }
    if (!readingBack) {
        if (!verdict.last.givenUp.empty())
            return notConfirmedText(verdict.last.givenUp);
        return "never sent:" + blockNumbers(verdict.last.unsent);
    }
    if (verdict.status == JobVerdict::Status::Differs && verdict.lines.empty()) {
        std::string reason = "read back differs:";
        bool first = true;
        // Each difference reads "label" (block) written X, board Y, with "(not shown)" for a
        // missing value; the first follows a blank, the rest follow "; ".
        for (const FieldDifference& difference : verdict.last.differences) {
            reason += (first ? " \"" : "; \"") + difference.label + "\" (" +
                      blockNumberText(difference.block) + ") written " +
                      difference.first.value_or("(not shown)") + ", board " +
                      difference.second.value_or("(not shown)");
            first = false;
        }
        return reason;
    }
    return (verdict.status == JobVerdict::Status::Differs ? "read back differs: " : "read back: ") +
           verdict.summary();
}

void StationBoard::fail(const std::string& reason, std::vector<int32_t> failedBlocks) {
    StationBoardOutcome outcome;
    outcome.reason = reason;
    outcome.failedBlocks = std::move(failedBlocks);
    outcome.blocks = m_confirmed;
    end(std::move(outcome));
}

// m_ended is set before the job is stopped, so an ended signal the stop may emit finds
// onJobEnded() returning early and no second outcome is emitted.
void StationBoard::end(StationBoardOutcome outcome) {
    if (m_ended)
        return;
    m_ended = true;
    outcome.seconds = m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0;
    m_retry.stop();
    if (m_job)
        m_job->stop("ended");
    m_session.stopTicks();
    m_session.disconnect();
    emit ended(outcome);
}

} // namespace vk
