/*
 * Builds the station's lines from board data: a board's printable name, the running tally, and the
 * PASS, FAIL and SKIP lines, with PASS and FAIL ending on the tally. Text that comes from a board
 * or the record goes through printableText before it enters a line.
 */
#include "station/StationLines.h"

#include "base/PrintableText.h"
#include "format/ItemModel.h"

#include <cstdio>

namespace vk {

// Text "Foo" with serial "12" gives "Foo (serial 12)"; an empty serial gives "Foo (no serial)".
std::string stationBoardName(const std::string& text, const std::string& serial) {
    return printableText(text) +
           (serial.empty() ? " (no serial)" : " (serial " + printableText(serial) + ")");
}

std::string StationTally::text() const {
    return "[" + std::to_string(passed) + " passed, " + std::to_string(failed) + " failed]";
}

std::string stationPassLine(const std::string& board, int64_t blocks, double seconds,
                            const StationTally& tally) {
    char time[32];
    // Two decimals: 1.234 seconds reads "1.23 s".
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return "PASS " + board + " " + std::to_string(blocks) + (blocks == 1 ? " block " : " blocks ") +
           time + " " + tally.text();
}

std::string stationFailLine(const std::string& board, const std::string& reason,
                            const StationTally& tally) {
    return "FAIL " + board + " " + reason + " " + tally.text();
}

std::string stationSkipLine(const std::string& board, const RecordedPass& pass) {
    const std::string when = pass.time.empty() ? "at an unknown time" : printableText(pass.time);
    return "SKIP " + board + ": passed before, " + when +
           (pass.path.empty() ? "" : " at " + printableText(pass.path)) +
           "; --again configures it again";
}

// A pass recorded with no station, or by this station, gets the line that gives its path; another
// station's pass names that station in place of the path.
std::string stationSkipLine(const std::string& board, const RecordedPass& pass,
                            const std::string& station) {
    if (pass.station.empty() || pass.station == station)
        return stationSkipLine(board, pass);
    const std::string when = pass.time.empty() ? "at an unknown time" : printableText(pass.time);
    return "SKIP " + board + ": passed at " + printableText(pass.station) + " on " + when +
           "; --again configures it again";
}

std::string stationInProgressLine(const std::string& board, const std::string& station) {
    return "SKIP " + board + ": in progress at " + printableText(station);
}

// A single block reads "block", any other count "blocks", followed by each block's number after a
// blank.
std::string notConfirmedText(const std::vector<int32_t>& blocks) {
    std::string text = blocks.size() == 1 ? "block" : "blocks";
    for (const int32_t block : blocks)
        text += " " + blockNumberText(block);
    return text + " not confirmed";
}

} // namespace vk
