/*
 * Formats one record entry as a readable line or a CSV row, plus the CSV header. Text lines pass
 * free-text fields through printableText and show empty ones as "-". CSV rows quote only the
 * fields that need it and end with CRLF. Counts go out through to_string, and the duration through
 * snprintf with a precision chosen per form.
 */
#include "cli/RecordListing.h"

#include "base/PrintableText.h"

#include <cstdio>

namespace vk {
namespace {

// A field with no comma, quote, CR or LF goes out bare; otherwise each quote is doubled and the
// whole is wrapped, so a"b,c becomes "a""b,c".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// form must consume exactly one double; snprintf truncates anything past 31 characters instead of
// overflowing text.
std::string secondsText(double seconds, const char* form) {
    char text[32];
    std::snprintf(text, sizeof text, form, seconds);
    return text;
}

} // namespace

std::string recordTextLine(const StationRecordEntry& entry) {
    // Singular only for exactly one: 1 block, but 0 blocks and 16 blocks.
    std::string blocks = std::to_string(entry.blocks) + (entry.blocks == 1 ? " block" : " blocks");
    if (!entry.failedBlocks.empty())
        blocks += ", failed " + failedBlocksText(entry.failedBlocks);
    const auto shown = [](const std::string& text) {
        return text.empty() ? std::string("-") : printableText(text);
    };
    // An empty serial prints "(no serial)" rather than "-", and ", read back" appears only when
    // entry.verify is set.
    return shown(entry.time) + " " + (entry.passed ? "PASS" : "FAIL") + " " +
           (entry.serial.empty() ? "(no serial)" : "serial " + printableText(entry.serial)) +
           " at " + shown(entry.station) + " " + shown(entry.path) + " " + shown(entry.snapshot) +
           " " + blocks + (entry.verify ? ", read back" : "") + " " +
           secondsText(entry.seconds, "%.2f s");
}

std::string recordCsvHeader() {
    return "time,station,serial,path,vendor_id,product_id,format,snapshot,snapshot_sha256,"
           "result,blocks,failed_blocks,verify,seconds\r\n";
}

std::string recordCsvRow(const StationRecordEntry& entry) {
    std::string blocks;
    // Failed block numbers are joined by spaces in one field, so {3, 7} gives 3 7, which needs no
    // quoting.
    for (std::size_t i = 0; i < entry.failedBlocks.size(); ++i)
        blocks += (i ? " " : "") + std::to_string(entry.failedBlocks[i]);
    // Seconds get three decimals here against two in the text line; vendorId and productId are
    // written as decimal numbers.
    return csvField(entry.time) + "," + csvField(entry.station) + "," + csvField(entry.serial) +
           "," + csvField(entry.path) + "," + std::to_string(entry.vendorId) + "," +
           std::to_string(entry.productId) + "," + csvField(entry.format) + "," +
           csvField(entry.snapshot) + "," + csvField(entry.snapshotSha256) + "," +
           (entry.passed ? "pass" : "fail") + "," + std::to_string(entry.blocks) + "," + blocks +
           "," + (entry.verify ? "true" : "false") + "," + secondsText(entry.seconds, "%.3f") +
           "\r\n";
}

} // namespace vk
