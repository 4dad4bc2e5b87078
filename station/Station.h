#pragma once
// The production-line station: waits for boards (the USB boards that the format file's ids let
// in, as they are plugged in, and the TCP endpoints it was given, as they answer) and gives each
// its own StationBoard, all in parallel on one event loop. A USB board is configured once per
// plug-in: one that stays plugged in is not written again, one plugged in again is a new board.
// Each board that ends gets its record line (synced to the disk, on the recorder's thread) and
// then its line on stdout. With a record, a board with a serial is claimed before it is
// connected: a serial that passed, or that another station is writing, is skipped.
//
// The command line runs it to its end (run()); the window starts it (start()) and follows its
// boards through the signals, one board id each from boardAdded() to boardEnded() or boardLeft().
#include "station/StationBoard.h"
#include "station/StationEndpoint.h"
#include "station/StationLines.h"
#include "station/StationRecord.h"
#include "station/StationRecorder.h"

#include "device/UsbBoardWatch.h"

#include <QEventLoop>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vk {

struct StationSetup {
    StationBoardSettings board;               // what every board shares (hidPlatform is set here)
    std::function<HidPlatform()> hidPlatform; // the station's own HID platform
    StationRecord* record = nullptr;          // none without --record
    std::string stationName;                  // in each entry and claim
    // A claim of another station older than this was left by a station that stopped; 0 for
    // the job's time limit and kStationClaimMarginSeconds.
    int64_t claimStaleSeconds = 0;
    std::string unsentPath; // the local file for the entries the record does not take
    std::string formatName; // the record's file names, without their folders
    std::string snapshotName;
    std::string snapshotSha256;
    bool again = false;
    std::optional<int64_t> count;
    std::vector<StationEndpoint> tcp;
    std::string howToStop = "Ctrl+C stops."; // the end of the ready line without --count
};

// What a claim's age may pass the job's time limit by before another station takes it over.
inline constexpr int64_t kStationClaimMarginSeconds = 60;

// Exit status of the station.
inline constexpr int kStationAllPassed = 0; // every board passed, or none came
inline constexpr int kStationSomeFailed = 1;
inline constexpr int kStationUsage = 2;        // usage or file error: no board touched
inline constexpr int kStationRecordFailed = 3; // the record could not be opened or written

class Station : public QObject {
    Q_OBJECT
public:
    // `setup` outlives the station. Its lines go to `out` and its problems to `err` (each may be
    // null) as well as to said() and problem().
    Station(StationSetup& setup, std::ostream* out, std::ostream* err, QObject* parent = nullptr);
    ~Station() override;

    // Why USB boards cannot be watched (a simulated boards' file that cannot be used); empty
    // when they can. The station should not run then.
    std::string usbProblem() const;

    // Waits for boards and configures them until --count boards ended, or until a stop once
    // the boards in progress ended. Returns the exit status.
    int run();
    // As run(), on the caller's event loop: finished() comes once it has ended.
    void start();
    bool done() const { return m_done; }
    // The exit status, once done().
    int status() const;
    const StationTally& tally() const { return m_tally; }
    // Starts no new board; the station ends once the boards in progress have ended (and been
    // recorded).
    void stop();

signals:
    // Each line of standard output, without its line end.
    void said(const std::string& line);
    // A problem that goes to standard error, without the program's prefix.
    void problem(const std::string& text);
    // A board was found and is being connected (a USB board plugged in, a TCP endpoint tried).
    void boardAdded(int64_t id, const vk::StationBoardIdentity& identity);
    // Its write began.
    void boardStarted(int64_t id);
    void boardProgress(int64_t id, int64_t done, int64_t total, bool readingBack);
    // It ended; `line` is its PASS or FAIL line (printed once its record line is written).
    void boardEnded(int64_t id, const vk::StationBoardOutcome& outcome, const std::string& line);
    // It was left alone before its write (the station was ending), with no line.
    void boardLeft(int64_t id);
    // A board plugged in was not configured; `line` is its SKIP line.
    void boardSkipped(const vk::StationBoardIdentity& identity, const std::string& line);
    // Once, when the station has ended, with its exit status.
    void finished(int status);

private:
    void scan();
    void plugged(const UsbDeviceEntry& entry);
    void onClaimed(StationBoardIdentity identity, const StationClaimAnswer& answer,
                   const std::string& error);
    void add(StationBoard* board);
    void releaseClaim(const StationBoard* board);
    void onAnswered(StationBoard* board);
    void onEnded(StationBoard* board, const StationBoardOutcome& outcome);
    void recordFailed(const std::string& board, const StationRecordOutcome& outcome);
    void recordUnreachable(const std::string& board, const std::string& error);
    bool mayStart() const;
    void endIfDone();
    void say(const std::string& line);
    void complain(const std::string& text);
    void leaveBoard(StationBoard* board);

    StationSetup& m_setup;
    std::ostream* m_out;
    std::ostream* m_err;
    std::unique_ptr<UsbBoardWatch> m_usb; // the USB boards, lent to each board's session
    std::set<std::string> m_present;      // USB paths of the last scan: plugged in, handled
    std::vector<StationBoard*> m_boards;  // children, connecting or running
    QEventLoop* m_loop = nullptr;         // run()'s
    std::map<const StationBoard*, int64_t> m_ids;
    int64_t m_nextId = 1;
    std::unique_ptr<StationRecorder> m_recorder; // with --record
    // The passes of the record and of this run: the serials that are skipped.
    std::map<std::string, RecordedPass> m_passes;
    int64_t m_recording = 0; // boards ended whose record line is not yet on the disk
    int64_t m_claiming = 0;  // boards waiting for their claim's answer
    std::set<const StationBoard*> m_claimed; // boards whose serial this station holds
    StationTally m_tally;
    int64_t m_started = 0;
    int64_t m_running = 0;
    int64_t m_endedUnstarted = 0; // ended before their write began: they count all the same
    bool m_stopping = false;
    bool m_recordFailed = false;
    bool m_begun = false;
    bool m_done = false;
};

} // namespace vk
