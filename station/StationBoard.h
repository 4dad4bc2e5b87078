#pragma once
// One board of the station: its own form (a copy of the station's, with the snapshot loaded),
// its own exchange session with its own link and cycle, and what came of it. It connects to
// its USB board (by interface path) or its TCP endpoint; once the link is up the station lets
// it start or not; it then writes the snapshot with every check of "velmarko write", with
// --verify reads the written blocks back and compares them, and reports how it ended once.
#include "base/MessageSink.h"
#include "device/BoardJob.h"
#include "device/ExchangeSession.h"
#include "device/JobVerdict.h"
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Which board, as the lines and the record name it.
struct StationBoardIdentity {
    bool tcp = false;
    std::string text;   // the product (or the device list's text); "TCP HOST:PORT"
    std::string serial; // "" for none
    std::string path;   // USB interface path; TCP: the endpoint as given
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string host; // TCP
    uint16_t port = 0;
};

struct StationBoardOutcome {
    bool passed = false;
    int64_t blocks = 0;                // confirmed by the board
    std::vector<int32_t> failedBlocks; // not confirmed, not sent, or read back different
    std::string reason;                // FAIL: why
    double seconds = 0;                // from the start of the write to the end
};

// What every board of a station shares.
struct StationBoardSettings {
    const FormState* form = nullptr;            // the snapshot loaded, as checked at start
    const SnapshotLoadResult* loaded = nullptr; // that load
    bool verify = false;
    bool fast = false;
    // The session's HID platform (a borrower of the station's); none for a TCP board.
    std::function<HidPlatform()> hidPlatform;
    int32_t VELMARKODEV = 0; // the format file's "!V" and "!P"
    int32_t VELMARKOPROD = 0;
    std::function<void(const std::string&)> log; // one line of the cycle's log
    std::ostream* err = nullptr;                 // the boxes of the cycle and the device
};

class StationBoard : public QObject {
    Q_OBJECT
public:
    StationBoard(StationBoardIdentity identity, const StationBoardSettings& settings,
                 QObject* parent = nullptr);
    ~StationBoard() override;

    const StationBoardIdentity& identity() const { return m_identity; }
    // The line's name of the board: "Controller (serial 1234)".
    std::string name() const;

    // Connects. A TCP endpoint that does not answer is tried again every second until it does;
    // a USB board that cannot be opened ends at once.
    void connectBoard();
    // The link is up and the station lets the board start: the write begins.
    void start();
    // The station does not let it start: the link is closed and nothing is sent.
    void leave();
    // The device list changed and no longer holds this board's path: a write in progress ends
    // as its link goes.
    void deviceGone();
    bool running() const { return m_started && !m_ended; }
    // start() was called.
    bool started() const { return m_started; }

signals:
    // The link came up; the station calls start() or leave().
    void answered();
    // Once, when the write (and its read back) ended, or a USB board could not be opened.
    void ended(const vk::StationBoardOutcome& outcome);
    // The running cycle's blocks: `done` of `total`, of the write or (`readingBack`) the read
    // back.
    void progress(int64_t done, int64_t total, bool readingBack);

private:
    void onJobEnded(const JobVerdict& verdict);
    // The FAIL line's reason for a job that did not pass.
    std::string failureText(const JobVerdict& verdict) const;
    void onLinkLost(const QString& reason);
    void end(StationBoardOutcome outcome);
    void fail(const std::string& reason, std::vector<int32_t> failedBlocks);

    class Messages : public MessageSink {
    public:
        explicit Messages(StationBoard& board) : m_board(board) {}
        void showMessage(const std::string& text, const std::string& title) override;

    private:
        StationBoard& m_board;
    };

    StationBoardIdentity m_identity;
    const StationBoardSettings& m_settings;
    Messages m_messages;
    FormState m_form;
    ExchangeSession m_session;
    SnapshotLoadResult m_loaded;     // the station's load of the snapshot, for this board's job
    std::unique_ptr<BoardJob> m_job; // the write and its read back, once started
    QTimer m_retry;                  // TCP: the next try of an endpoint that did not answer
    QElapsedTimer m_clock;
    bool m_up = false;
    bool m_started = false;
    bool m_ended = false;
    int64_t m_confirmed = 0;
};

} // namespace vk
