#pragma once
// The production-line station: waits for boards (the USB boards that the format file's ids let
// in, as they are plugged in, and the TCP endpoints it was given, as they answer) and gives each
// its own StationBoard, all in parallel on one event loop. A USB board is configured once per
// plug-in: one that stays plugged in is not written again, one plugged in again is a new board.
// Each board that ends gets its record line (synced to the disk, on the recorder's thread) and
// then its line on stdout.
#include "cli/StationBoard.h"
#include "cli/StationLines.h"
#include "cli/StationOptions.h"
#include "cli/StationRecordFile.h"
#include "cli/StationRecorder.h"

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
    StationRecordFile* record = nullptr;      // none without --record
    std::string formatName;                   // the record's file names, without their folders
    std::string snapshotName;
    std::string snapshotSha256;
    bool again = false;
    std::optional<int64_t> count;
    std::vector<StationEndpoint> tcp;
};

// Exit status of the station.
inline constexpr int kStationAllPassed = 0; // every board passed, or none came
inline constexpr int kStationSomeFailed = 1;
inline constexpr int kStationUsage = 2;        // usage or file error: no board touched
inline constexpr int kStationRecordFailed = 3; // the record could not be opened or written

class Station : public QObject {
    Q_OBJECT
public:
    // `setup` outlives the station.
    Station(StationSetup& setup, std::ostream& out, std::ostream& err, QObject* parent = nullptr);
    ~Station() override;

    // Why USB boards cannot be watched (a simulated boards' file that cannot be used); empty
    // when they can. The station should not run then.
    std::string usbProblem() const;

    // Waits for boards and configures them until --count boards ended, or until a stop once
    // the boards in progress ended. Returns the exit status.
    int run();
    // Starts no new board; the station ends once the boards in progress have ended (and been
    // recorded).
    void stop();

private:
    void scan();
    void plugged(const UsbDeviceEntry& entry);
    void add(StationBoard* board);
    void onAnswered(StationBoard* board);
    void onEnded(StationBoard* board, const StationBoardOutcome& outcome);
    void recordFailed(const std::string& board, const std::string& error);
    bool mayStart() const;
    void endIfDone();
    void say(const std::string& line);

    StationSetup& m_setup;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<UsbBoardWatch> m_usb; // the USB boards, lent to each board's session
    std::set<std::string> m_present;      // USB paths of the last scan: plugged in, handled
    std::vector<StationBoard*> m_boards;  // children, connecting or running
    QEventLoop m_loop;
    std::unique_ptr<StationRecorder> m_recorder; // with --record
    // The passes of the record and of this run: the serials that are skipped.
    std::map<std::string, RecordedPass> m_passes;
    int64_t m_recording = 0; // boards ended whose record line is not yet on the disk
    StationTally m_tally;
    int64_t m_started = 0;
    int64_t m_running = 0;
    int64_t m_endedUnstarted = 0; // ended before their write began: they count all the same
    bool m_stopping = false;
    bool m_recordFailed = false;
    bool m_done = false;
};

} // namespace vk
