#pragma once
// One line of the station's record (velmarko station --record FILE): what one board got, as one
// JSON object on a line of its own, and the passes that earlier lines hold.
//
//   {"time": "2026-12-17T08:01:02Z", "station": "line-2", "serial": "1234",
//    "path": "/dev/hidraw3", "vendor_id": 1240, "product_id": 66, "format": "motor.vkf",
//    "snapshot": "motor-1.fmc", "snapshot_sha256": "…", "result": "pass", "blocks": 16,
//    "failed_blocks": [], "verify": true, "seconds": 0.41}
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct StationRecordEntry {
    std::string time;    // ISO-8601, UTC, whole seconds: "2026-12-17T08:01:02Z"
    std::string station; // the station's name ("" in the lines of older versions)
    std::string serial;  // "" for a board without one (a TCP board has none)
    std::string path;    // the USB interface path, or the TCP endpoint as given
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string format;         // the format file's name, without its folder
    std::string snapshot;       // the snapshot file's name, without its folder
    std::string snapshotSha256; // of the snapshot file's bytes, lower-case hexadecimal
    bool passed = false;
    int64_t blocks = 0;                // blocks written and confirmed
    std::vector<int32_t> failedBlocks; // not confirmed, not sent, or read back different
    bool verify = false;               // the written blocks were read back and compared
    double seconds = 0;
};

// The entry as one JSON object and a line end, with no line end inside.
std::string stationRecordLine(const StationRecordEntry& entry);

// The entry a line holds; nullopt for a line that is not a whole JSON object or has no "result"
// of "pass" or "fail" (a torn line). Fields a line lacks (lines of older versions) are empty.
std::optional<StationRecordEntry> parseStationRecordLine(std::string_view line);

// A "pass" line of a board with a serial.
struct RecordedPass {
    std::string serial;
    std::string time;
    std::string path;
    std::string station; // "" when the line names none
};
// The pass a line records; nullopt for a line that is not a whole JSON object, has no "result"
// of "pass" or no serial (a torn line, a failure, a board without a serial).
std::optional<RecordedPass> recordedPass(std::string_view line);
// The passes of a record's text, the last of each serial.
std::map<std::string, RecordedPass> recordedPasses(std::string_view text);

// The failed blocks as the line writes them, "[23, 24]", and read back from that text (any
// text: the numbers in it).
std::string failedBlocksText(const std::vector<int32_t>& blocks);
std::vector<int32_t> failedBlocksFrom(std::string_view text);

// "2026-12-17T08:01:02Z" for seconds since 1970 (UTC).
std::string isoUtcTime(int64_t secondsSinceEpoch);

} // namespace vk
