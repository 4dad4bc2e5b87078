#pragma once
// What the station prints on standard output: the line of each board as it ends, with the
// running count at its end, and the line of a board it leaves alone.
//
//   PASS Controller (serial 1234) 16 blocks 0.41 s [3 passed, 0 failed]
//   FAIL Controller (serial 1235) block $17 not confirmed [3 passed, 1 failed]
//   SKIP Controller (serial 1234): passed before, 2026-12-17T08:01:02Z at /dev/hidraw3;
//        --again configures it again
//   SKIP Controller (serial 1236): in progress at line-2
#include "station/StationRecordLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// "Controller (serial 1234)", "Controller (no serial)": the board as the lines name it, its
// texts printable (printableText: a serial cannot split a line).
std::string stationBoardName(const std::string& text, const std::string& serial);

struct StationTally {
    int64_t passed = 0;
    int64_t failed = 0;
    int64_t ended() const { return passed + failed; }
    // "[3 passed, 1 failed]"
    std::string text() const;
};

// Each line without its line end.
std::string stationPassLine(const std::string& board, int64_t blocks, double seconds,
                            const StationTally& tally);
std::string stationFailLine(const std::string& board, const std::string& reason,
                            const StationTally& tally);
std::string stationSkipLine(const std::string& board, const RecordedPass& pass);
// As above for a station named `station`: a pass of another station names it,
// "SKIP Controller (serial 1234): passed at line-2 on 2026-12-17T08:01:02Z; --again ...".
std::string stationSkipLine(const std::string& board, const RecordedPass& pass,
                            const std::string& station);
// "SKIP Controller (serial 1234): in progress at line-2": another station is writing it.
std::string stationInProgressLine(const std::string& board, const std::string& station);

// "block $17 not confirmed", "blocks $11 $17 not confirmed".
std::string notConfirmedText(const std::vector<int32_t>& blocks);

} // namespace vk
