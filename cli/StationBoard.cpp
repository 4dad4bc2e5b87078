/*
 * Drives one board through its station life. It connects the board: a TCP endpoint is retried
 * every second until it answers, and a USB board is found by its path in the session's own device
 * list. start() writes the loaded snapshot, and with --verify the written blocks are read back.
 * The session's result then becomes one StationBoardOutcome. linkUp gives answered() once;
 * linkLost and finished lead to fail() or a pass, and each outcome goes through end(), which emits
 * ended() at most once, guarded by m_ended. The time limit starts with the write and stops the
 * session when it runs out.
 */
#include "cli/StationBoard.h"

#include "cli/StationLines.h"

#include "exchange/Cycle.h"
#include "format/ItemModel.h"
#include "format/WriteRule.h"

#include <algorithm>
#include <cmath>

namespace vk {
namespace {

// How often an endpoint that does not answer is tried again.
constexpr int kRetryMs = 1000;
// What the time limit of a board adds to its cycles' worst case.
constexpr double kTimeLimitMarginMs = 20000;

bool contains(const std::vector<int32_t>& blocks, int32_t block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// " $10 $11": the blocks, each after a blank.
std::string blockNumbers(const std::vector<int32_t>& blocks) {
    std::string text;
    for (const int32_t block : blocks)
        text += " " + blockNumberText(block);
    return text;
}

// Joins the lines with "; " between them: {"a", "b"} gives "a; b", and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// A reason the session gave always wins; without one, the text depends only on whether the board
// is reached by TCP.
std::string lostText(const StationBoardIdentity& board, const std::string& reason) {
    if (!reason.empty())
        return reason;
    return board.tcp ? "the connection was closed by the board" : "the board is gone";
}

// The session of one board: the cycle at the format file's "!T" interval.
ExchangeSessionSettings sessionSettingsFor(const StationBoardSettings& settings) {
    ExchangeSessionSettings session;
    // At least 1 ms, so a "!T" of zero or below still gives a running tick.
    session.tickIntervalMs = std::max(1, settings.form->model().settings.timerInterval);
    session.hidPlatform = settings.hidPlatform;
    return session;
}

} // namespace

// Messages of the form and the session go to the station's error stream with the board's name,
// flushed at once; without an error stream they are dropped.
void StationBoard::Messages::showMessage(const std::string& text, const std::string&) {
    if (m_board.m_settings.err)
        *m_board.m_settings.err << "velmarko station: " << m_board.name() << ": " << text << "\n"
                                << std::flush;
}

// m_session is built on m_form and m_messages, so both must be initialised before it; the message
// sink is set on the form once the board exists.
StationBoard::StationBoard(StationBoardIdentity identity, const StationBoardSettings& settings,
                           QObject* parent)
    : QObject(parent), m_identity(std::move(identity)), m_settings(settings), m_messages(*this),
      m_form(*settings.form), m_session(m_form, &m_messages, sessionSettingsFor(settings)) {
    m_form.setMessageSink(&m_messages);
    m_session.setFast(settings.fast);
    if (settings.log)
        m_session.setLogWriter(settings.log);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &StationBoard::connectBoard);
    m_timeLimit.setSingleShot(true);
    // The limit is reported in whole seconds by integer division: an interval of 61500 ms gives
    // "did not end within 61 s".
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        m_session.stop("did not end within " + std::to_string(m_timeLimit.interval() / 1000) +
                       " s");
    });
    // answered() is emitted only on the first link up and never after the board ended, so a link
    // that comes up again does not emit it twice.
    connect(&m_session, &ExchangeSession::linkUp, this, [this] {
        if (m_ended || m_up)
            return;
        m_up = true;
        emit answered();
    });
    connect(&m_session, &ExchangeSession::linkLost, this,
            [this](ConnectionState::Link, const QString& reason, bool) { onLinkLost(reason); });
    connect(&m_session, &ExchangeSession::finished, this, &StationBoard::onFinished);
}

StationBoard::~StationBoard() {
    m_session.stopTicks();
}

std::string StationBoard::name() const {
    return stationBoardName(m_identity.text, m_identity.serial);
}

// Also the retry timer's slot, so a TCP endpoint that did not answer comes back here each
// kRetryMs.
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
    // A path missing from the list means the board went between the station's scan and this
    // connect; the blocks it would have got are reported as failed.
    if (entry == entries.end()) {
        fail("left before it was written", writtenBlocks());
        return;
    }
    switch (m_session.connectUsb(*entry)) {
    case ExchangeSession::Connect::Connected:
    case ExchangeSession::Connect::Failed: // linkLost() follows
        return;
    case ExchangeSession::Connect::NotTheBoard:
        // No failed blocks are given, since nothing was written to a refused board.
        fail(std::string("was refused: ") + kNotTheBoardText, {});
        return;
    }
}

void StationBoard::start() {
    if (m_ended)
        return;
    m_started = true;
    m_clock.start();
    // With --verify the worst case is doubled for the read back: 5000 ms gives 10000 + 20000 =
    // 30000 ms. The sum is clamped to the largest int, which is what QTimer takes.
    const double worstMs = worstCaseCycleMs(m_form) * (m_settings.verify ? 2 : 1);
    m_timeLimit.start(static_cast<int>(std::min(worstMs + kTimeLimitMarginMs, 2147483647.0)));
    // The same checks as at the station's start, on this board's copy of the form.
    const WriteStart write = m_session.write({m_settings.loaded, nullptr, std::nullopt, false});
    // The refusal's problems are gathered as source problems, then conflicts, then value problems,
    // and joined with "; "; ticks never start, so nothing reaches the board.
    if (!write.started()) {
        std::vector<std::string> problems = write.sourceProblems;
        problems.insert(problems.end(), write.conflicts.begin(), write.conflicts.end());
        problems.insert(problems.end(), write.valueProblems.begin(), write.valueProblems.end());
        fail("the write was refused, nothing was sent" +
                 (problems.empty() ? std::string() : ": " + joined(problems)),
             {});
        return;
    }
    // Ticks start only once the write was accepted; they drive the cycle.
    m_session.startTicks();
}

// Ends the board without an outcome: m_ended is set here, so a later end() returns at once and
// ended() is not emitted.
void StationBoard::leave() {
    if (m_ended)
        return;
    m_ended = true;
    m_retry.stop();
    m_session.stopTicks();
    m_session.disconnect();
}

// TCP boards are skipped; their loss shows as a closed connection.
void StationBoard::deviceGone() {
    if (m_ended || m_identity.tcp)
        return;
    // The session's own list learns that the path went; its link is then lost.
    m_session.scanDevices(m_settings.VELMARKODEV, m_settings.VELMARKOPROD);
    m_session.onListRebuild();
}

void StationBoard::onLinkLost(const QString& reason) {
    if (m_ended || m_started)
        return; // a cycle the link ended has reported itself
    // A TCP endpoint that never came up is retried without end; one that was up and dropped, or a
    // USB board, fails with the blocks it would have got.
    if (m_identity.tcp && !m_up) {
        m_retry.start(kRetryMs);
        return;
    }
    fail(m_up ? "left before it was written"
              : "could not be opened: " + lostText(m_identity, reason.toStdString()),
         writtenBlocks());
}

// The blocks of the written items, each once, ordered as the format file's block list: items in
// blocks 3, 1, 3 with blocks listed 1, 2, 3 give {1, 3}. A block absent from that list is dropped.
std::vector<int32_t> StationBoard::writtenBlocks() const {
    std::vector<int32_t> blocks;
    for (std::size_t i = 0; i < m_form.items().size(); ++i) {
        const int32_t block = m_form.items()[i].BLOCKNUM;
        if (!contains(blocks, block) && isWrittenItem(m_form, i))
            blocks.push_back(block);
    }
    // In the order of the file's block lines.
    std::vector<int32_t> ordered;
    for (const int32_t block : m_form.model().blocks)
        if (contains(blocks, block) && !contains(ordered, block))
            ordered.push_back(block);
    return ordered;
}

// Called for the write and, with --verify, again for the read back; m_readingBack tells which.
// m_confirmed is set only from the write: 4 written blocks of which 3 were answered give 3, and
// the read back keeps that number.
void StationBoard::onFinished(const ExchangeResult& result) {
    if (m_ended)
        return;
    const std::vector<int32_t> written = writtenBlocks();
    const auto notIn = [&](const std::vector<int32_t>& done) {
        std::vector<int32_t> left;
        for (const int32_t block : written)
            if (!contains(done, block))
                left.push_back(block);
        return left;
    };
    const std::string during = m_readingBack ? "the read back" : "the write";
    if (!m_readingBack)
        m_confirmed = static_cast<int64_t>(written.size() - notIn(result.answered).size());
    // A lost link fails the written blocks the session did not report answered.
    if (result.end == ExchangeResult::End::LinkLost) {
        const std::string left =
            m_identity.tcp ? "lost its link during " + during : "left during " + during;
        fail(left + " (" + lostText(m_identity, result.reason) + ")" +
                 (m_readingBack ? ", every block confirmed" : "") +
                 (result.unfinished.empty() ? "" : ": " + joined(result.unfinished)),
             notIn(result.answered));
        return;
    }
    if (result.end == ExchangeResult::End::Stopped) {
        fail(result.reason + (m_readingBack ? " (in the read back)" : "") +
                 (result.unfinished.empty() ? "" : ": " + joined(result.unfinished)),
             notIn(result.answered));
        return;
    }
    // The write's checks run as given up, then never sent, then the read back; the first that
    // applies is the reason.
    if (!m_readingBack) {
        if (!result.givenUp.empty()) {
            fail(notConfirmedText(result.givenUp), result.givenUp);
            return;
        }
        if (!result.unsent.empty()) {
            fail("never sent:" + blockNumbers(result.unsent), result.unsent);
            return;
        }
        // The read back runs on the same session; its result comes back to onFinished with
        // m_readingBack set, so this call ends without an outcome.
        if (m_settings.verify) {
            m_readingBack = true;
            if (!m_session.verifyWrite())
                fail("the read back could not start", written);
            return;
        }
    } else {
        // Only the first kind of read back problem is reported: unanswered blocks, then blocks
        // without values, then unread blocks, then differing values.
        std::vector<int32_t> failed = result.givenUp;
        std::string reason;
        if (!result.givenUp.empty()) {
            // One block gives "read back: block $10 not answered", two give "read back: blocks $10
            // $11 not answered".
            reason = "read back: " + std::string(result.givenUp.size() == 1 ? "block" : "blocks");
            for (const int32_t block : result.givenUp)
                reason += " " + blockNumberText(block);
            reason += " not answered";
        } else if (!result.valueless.empty()) {
            reason = "read back: answered without values:" + blockNumbers(result.valueless);
            failed = result.valueless;
        } else if (!result.unread.empty()) {
            reason = "read back: not read:" + blockNumbers(result.unread);
            failed = result.unread;
        } else if (!result.differences.empty()) {
            reason = "read back differs:";
            // Each difference adds its label, block and both values, a missing value shown as
            // "(not shown)"; a block with several differences is listed once in failed.
            for (const FieldDifference& difference : result.differences) {
                reason += (failed.empty() ? " \"" : "; \"") + difference.label + "\" (" +
                          blockNumberText(difference.block) + ") written " +
                          difference.first.value_or("(not shown)") + ", board " +
                          difference.second.value_or("(not shown)");
                if (!contains(failed, difference.block))
                    failed.push_back(difference.block);
            }
        }
        if (!reason.empty()) {
            fail(reason, failed);
            return;
        }
    }
    // A pass reports the blocks the write confirmed; with --verify it is reached only after a read
    // back with no problem.
    StationBoardOutcome outcome;
    outcome.passed = true;
    outcome.blocks = m_confirmed;
    end(std::move(outcome));
}

// Every failure carries the blocks confirmed so far, so a board that failed part way still shows
// how many it got.
void StationBoard::fail(const std::string& reason, std::vector<int32_t> failedBlocks) {
    StationBoardOutcome outcome;
    outcome.reason = reason;
    outcome.failedBlocks = std::move(failedBlocks);
    outcome.blocks = m_confirmed;
    end(std::move(outcome));
}

// Seconds count from start(); a board that never started has an invalid clock and reports 0.
// Timers and ticks stop before the disconnect and ended(), so none fires for an ended board.
void StationBoard::end(StationBoardOutcome outcome) {
    if (m_ended)
        return;
    m_ended = true;
    outcome.seconds = m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0;
    m_retry.stop();
    m_timeLimit.stop();
    m_session.stopTicks();
    m_session.disconnect();
    emit ended(outcome);
}

} // namespace vk
