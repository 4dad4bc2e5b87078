/*
 * Writes boards as they appear and ends when enough of them have ended or stop() is called. USB
 * boards found by scan() and the fixed TCP endpoints each become a StationBoard, which is started
 * once it answers and reports an outcome when it ends. With a record, a USB board's serial is
 * first claimed through the StationRecorder, and each outcome is appended to the record before its
 * line is printed. The counts of running boards, pending record lines and pending claims hold
 * endIfDone() back while any callback is still due. run() drives all this in its own event loop
 * and returns status().
 */
#include "station/Station.h"

#include "base/PrintableText.h"
#include "device/JobTimeLimit.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>

namespace vk {
namespace {

// A zero id prints as "any". Any other id prints as four upper-case hex digits.
std::string idsText(int32_t vendor, int32_t product) {
    char text[48];
    std::snprintf(text, sizeof text, "VID %s PID %s",
                  vendor ? QString::asprintf("%04X", vendor).toStdString().c_str() : "any",
                  product ? QString::asprintf("%04X", product).toStdString().c_str() : "any");
    return text;
}

} // namespace

Station::Station(StationSetup& setup, std::ostream* out, std::ostream* err, QObject* parent)
    : QObject(parent), m_setup(setup), m_out(out), m_err(err) {
    // Without a configured stale time, a claim becomes stale after the form's job time limit plus
    // kStationClaimMarginSeconds.
    if (m_setup.claimStaleSeconds <= 0 && setup.board.form)
        m_setup.claimStaleSeconds =
            jobTimeLimitSeconds(*setup.board.form, JobShape{false, setup.board.verify}) +
            kStationClaimMarginSeconds;
    if (setup.record) {
        m_recorder = std::make_unique<StationRecorder>(*setup.record, setup.unsentPath);
    }
    // Without a HID platform there is no USB watch, so only the TCP endpoints are served and
    // scan() returns at once.
    if (!setup.hidPlatform)
        return;
    m_usb = std::make_unique<UsbBoardWatch>(setup.hidPlatform());
    // Each board's session has its own device component over the station's backend.
    m_setup.board.hidPlatform = m_usb->lender();
    connect(m_usb.get(), &UsbBoardWatch::changed, this, &Station::scan);
    connect(m_usb.get(), &UsbBoardWatch::platformProblem, this,
            [this](const std::string& reason) { complain(reason); });
}

Station::~Station() {
    // The boards' sessions borrow the watch's backend: they go first, those whose deletion is
    // still pending too.
    qDeleteAll(findChildren<StationBoard*>(Qt::FindDirectChildrenOnly));
    m_boards.clear();
}

std::string Station::usbProblem() const {
    if (m_usb && m_usb->simulated() && !m_usb->platformError().empty())
        return m_usb->platformError();
    return std::string();
}

int Station::run() {
    QEventLoop loop;
    m_loop = &loop;
    start();
    // If start() already ended the station, the loop is skipped. With a count of 0, for example,
    // endIfDone() finds 0 ended boards already enough. Otherwise endIfDone() later quits the loop.
    if (!m_done)
        loop.exec();
    m_loop = nullptr;
    return status();
}

int Station::status() const {
    // A record failure outranks the boards' results, even when every board passed.
    if (m_recordFailed)
        return kStationRecordFailed;
    return m_tally.failed > 0 ? kStationSomeFailed : kStationAllPassed;
}

void Station::start() {
    // A second call does nothing, so the endpoints are not added twice.
    if (m_begun)
        return;
    m_begun = true;
    const FormatSettings& ids = m_setup.board.form->model().settings;
    std::string waiting =
        "Waiting for boards: USB (" + idsText(ids.VELMARKODEV, ids.VELMARKOPROD) + ")";
    for (const StationEndpoint& endpoint : m_setup.tcp)
        waiting += ", TCP " + endpoint.text;
    say(waiting + ". Each gets " + m_setup.snapshotName +
        (m_setup.board.verify ? ", read back." : ".") +
        (m_setup.count ? " Ends after " + std::to_string(*m_setup.count) +
                             (*m_setup.count == 1 ? " board." : " boards.")
                       : " " + m_setup.howToStop));
    if (m_usb && !m_usb->platformError().empty())
        complain(m_usb->platformError());
    // The TCP endpoints are added without a claim or a mayStart() check. onAnswered() applies the
    // count once an endpoint answers.
    for (const StationEndpoint& endpoint : m_setup.tcp) {
        StationBoardIdentity identity;
        identity.tcp = true;
        identity.text = "TCP " + endpoint.text;
        identity.path = endpoint.text;
        identity.host = endpoint.host;
        identity.port = endpoint.port;
        add(new StationBoard(std::move(identity), m_setup.board, this));
    }
    // The boards present now count as plugged in.
    scan();
    endIfDone();
}

void Station::stop() {
    if (m_stopping)
        return;
    m_stopping = true;
    // Endpoints still waiting for an answer are given up; running boards go on.
    for (StationBoard* board : std::vector<StationBoard*>(m_boards))
        if (!board->running())
            leaveBoard(board);
    endIfDone();
}

bool Station::mayStart() const {
    // A record line that failed stops new boards at once, before its board's line comes back.
    if (m_recorder && m_recorder->failed())
        return false;
    // Boards that ended unstarted count against the limit too. For example, with a count of 3, two
    // started boards and one unopened board leave no room.
    return !m_stopping && !m_done &&
           (!m_setup.count || m_started + m_endedUnstarted < *m_setup.count);
}

void Station::scan() {
    if (!m_usb || m_done)
        return;
    const FormatSettings& ids = m_setup.board.form->model().settings;
    const DeviceList list = m_usb->scan(ids.VELMARKODEV, ids.VELMARKOPROD);
    std::set<std::string> present;
    for (const UsbDeviceEntry& entry : list.usbEntries()) {
        present.insert(entry.path);
        // Only paths not seen before count as plugged. A path stays in m_present even when
        // plugged() leaves its board alone, so that board is not offered again until it is
        // unplugged.
        if (!m_present.count(entry.path)) {
            m_present.insert(entry.path);
            plugged(entry);
        }
    }
    // A board unplugged: plugged in again it is a new board; one in progress ends.
    for (auto it = m_present.begin(); it != m_present.end();) {
        if (present.count(*it)) {
            ++it;
            continue;
        }
        // Every USB board on the vanished path is told that its device went, whether or not it is
        // running.
        for (StationBoard* board : std::vector<StationBoard*>(m_boards))
            if (!board->identity().tcp && board->identity().path == *it)
                board->deviceGone();
        it = m_present.erase(it);
    }
}

void Station::plugged(const UsbDeviceEntry& entry) {
    if (!mayStart())
        return; // left alone: the station is ending
    // An entry without a product string is named by its text.
    const std::string product = entry.product.empty() ? entry.text : entry.product;
    const std::string name = stationBoardName(product, entry.serial);
    StationBoardIdentity identity;
    identity.text = product;
    identity.serial = entry.serial;
    identity.path = entry.path;
    identity.vendorId = entry.vendorId;
    identity.productId = entry.productId;
    if (!isBoardApplication(entry.vendorId, entry.productId)) {
        const std::string line = "SKIP " + name + ": " + kNotTheBoardText + " (" + entry.text + ")";
        say(line);
        emit boardSkipped(identity, line);
        return;
    }
    // With a record and without again, a serial this station saw pass is skipped. Boards without a
    // serial are never skipped here.
    if (m_setup.record && !m_setup.again && !entry.serial.empty()) {
        if (const auto pass = m_passes.find(entry.serial); pass != m_passes.end()) {
            const std::string line = stationSkipLine(name, pass->second);
            say(line);
            emit boardSkipped(identity, line);
            return;
        }
    }
    if (m_recorder && !entry.serial.empty()) {
        // The serial is claimed before the board is connected: no other station writes it.
        StationClaimRequest request;
        request.serial = entry.serial;
        request.station = m_setup.stationName;
        request.again = m_setup.again;
        request.staleSeconds = m_setup.claimStaleSeconds;
        // m_claiming keeps endIfDone() from finishing while the recorder's answer is outstanding.
        ++m_claiming;
        m_recorder->claim(std::move(request), [this, identity](const StationClaimAnswer& answer,
                                                               const std::string& error) {
            --m_claiming;
            onClaimed(identity, answer, error);
        });
        return;
    }
    add(new StationBoard(std::move(identity), m_setup.board, this));
}

void Station::onClaimed(StationBoardIdentity identity, const StationClaimAnswer& answer,
                        const std::string& error) {
    const std::string name = stationBoardName(identity.text, identity.serial);
    // When the claim could not be reached, recordUnreachable() marks the record failed and stops
    // the station.
    if (!error.empty()) {
        recordUnreachable(name, error);
        endIfDone();
        return;
    }
    if (answer.kind != StationClaimAnswer::Kind::Granted) {
        const std::string line = answer.kind == StationClaimAnswer::Kind::Passed
                                     ? stationSkipLine(name, answer.pass, m_setup.stationName)
                                     : stationInProgressLine(name, answer.station);
        say(line);
        emit boardSkipped(identity, line);
        endIfDone();
        return;
    }
    if (answer.takenOverFrom)
        complain(name + ": the claim that station " + printableText(*answer.takenOverFrom) +
                 " made at " + answer.takenOverSince + " is older than " +
                 std::to_string(m_setup.claimStaleSeconds) +
                 " s: that station stopped; this one takes the board over");
    auto* board = new StationBoard(std::move(identity), m_setup.board, this);
    // The board is entered in m_claimed before the mayStart() check, so that releaseClaim() finds
    // it and gives the claim back.
    m_claimed.insert(board);
    if (!mayStart()) {
        // The station is ending: the claim goes back and the board is left alone.
        releaseClaim(board);
        board->deleteLater();
        endIfDone();
        return;
    }
    add(board);
}

void Station::releaseClaim(const StationBoard* board) {
    // Only a board still in m_claimed is released, so each claim goes back at most once, and never
    // for a board that took none.
    if (m_claimed.erase(board) && m_recorder)
        m_recorder->release(board->identity().serial);
}

void Station::add(StationBoard* board) {
    m_boards.push_back(board);
    // Ids come from a rising counter. The signals carry the id instead of the pointer, because the
    // board is deleted later.
    const int64_t id = m_nextId++;
    m_ids[board] = id;
    connect(board, &StationBoard::answered, this, [this, board] { onAnswered(board); });
    connect(board, &StationBoard::ended, this,
            [this, board](const StationBoardOutcome& outcome) { onEnded(board, outcome); });
    connect(board, &StationBoard::progress, this,
            [this, id](int64_t done, int64_t total, bool readingBack) {
                emit boardProgress(id, done, total, readingBack);
            });
    emit boardAdded(id, board->identity());
    // The board is connected only after its signals are, so an answer or ending it reports during
    // the call still reaches this station.
    board->connectBoard();
}

void Station::leaveBoard(StationBoard* board) {
    releaseClaim(board);
    board->leave();
    // deleteLater keeps the pointer valid for the m_ids lookup two lines below.
    std::erase(m_boards, board);
    board->deleteLater();
    emit boardLeft(m_ids[board]);
    m_ids.erase(board);
}

void Station::onAnswered(StationBoard* board) {
    // A count reached or a stop between connecting and answering leaves the board instead of
    // starting it.
    if (!mayStart()) {
        leaveBoard(board);
        return;
    }
    ++m_started;
    ++m_running;
    emit boardStarted(m_ids[board]);
    board->start();
}

void Station::onEnded(StationBoard* board, const StationBoardOutcome& outcome) {
    std::erase(m_boards, board);
    board->deleteLater();
    m_claimed.erase(board); // its entry ends the claim
    const int64_t id = m_ids[board];
    m_ids.erase(board);
    // Only started boards were counted in m_running. The others count towards the limit in
    // mayStart() through m_endedUnstarted.
    if (board->started())
        --m_running;
    else
        ++m_endedUnstarted; // a USB board that could not be opened, or left before its write
    if (outcome.passed)
        ++m_tally.passed;
    else
        ++m_tally.failed;
    const std::string line =
        outcome.passed ? stationPassLine(board->name(), outcome.blocks, outcome.seconds, m_tally)
                       : stationFailLine(board->name(), outcome.reason, m_tally);
    const StationBoardIdentity& identity = board->identity();
    // One timestamp serves both the pass kept in m_passes and the record entry.
    const std::string time = isoUtcTime(QDateTime::currentSecsSinceEpoch());
    // Its serial is skipped from now on, whatever becomes of its record line.
    if (outcome.passed && !identity.serial.empty())
        m_passes[identity.serial] =
            RecordedPass{identity.serial, time, identity.path, m_setup.stationName};
    // Without a recorder, the line is printed and the board reported at once.
    if (!m_recorder) {
        say(line);
        emit boardEnded(id, outcome, line);
        endIfDone();
        return;
    }
    StationRecordEntry entry;
    entry.time = time;
    entry.station = m_setup.stationName;
    entry.serial = identity.serial;
    entry.path = identity.path;
    entry.vendorId = identity.vendorId;
    entry.productId = identity.productId;
    entry.format = m_setup.formatName;
    entry.snapshot = m_setup.snapshotName;
    entry.snapshotSha256 = m_setup.snapshotSha256;
    entry.passed = outcome.passed;
    entry.blocks = outcome.blocks;
    entry.failedBlocks = outcome.failedBlocks;
    entry.verify = m_setup.board.verify;
    entry.seconds = outcome.seconds;
    // The board's line is printed once its record line is on the disk.
    ++m_recording;
    // The name is captured by value, because the board may be deleted before the callback runs.
    m_recorder->append(std::move(entry), [this, line, id, outcome, name = board->name()](
                                             const StationRecordOutcome& recorded) {
        --m_recording;
        if (!recorded.error.empty())
            recordFailed(name, recorded);
        say(line);
        emit boardEnded(id, outcome, line);
        endIfDone();
    });
}

void Station::recordFailed(const std::string& board, const StationRecordOutcome& outcome) {
    // The general complaint comes only for the first failure; each later failure still reports its
    // own board.
    if (!m_recordFailed)
        complain("the record cannot be written: " + outcome.error +
                 "; no new board is started; the boards in progress finish");
    m_recordFailed = true;
    if (!outcome.keptIn.empty())
        complain(board + " is not recorded: its line is kept in " + outcome.keptIn);
    else
        complain(board + " is not recorded: " + outcome.error +
                 (outcome.keptError.empty() ? "" : "; nor kept: " + outcome.keptError));
    // stop() leaves the boards still waiting for an answer, while running boards finish.
    stop();
}

void Station::recordUnreachable(const std::string& board, const std::string& error) {
    if (!m_recordFailed)
        complain("the record cannot be used: " + error +
                 "; no new board is started; the boards in progress finish");
    m_recordFailed = true;
    complain(board + " is left alone: its serial could not be claimed");
    stop();
}

void Station::endIfDone() {
    if (m_done)
        return;
    // Any board still running, record line pending or claim pending keeps the station open, even
    // after stop().
    if (m_running > 0 || m_recording > 0 || m_claiming > 0)
        return;
    // For example, with a count of 2, the station ends once two boards have ended, whether they
    // passed or failed.
    if ((m_setup.count && m_tally.ended() >= *m_setup.count) || m_stopping) {
        m_done = true;
        if (m_loop)
            m_loop->quit();
        // finished carries the same code that run() returns.
        emit finished(status());
    }
}

void Station::say(const std::string& line) {
    if (m_out)
        *m_out << line << "\n" << std::flush;
    emit said(line);
}

void Station::complain(const std::string& text) {
    if (m_err)
        *m_err << "velmarko station: " << text << "\n" << std::flush;
    emit problem(text);
}

} // namespace vk
