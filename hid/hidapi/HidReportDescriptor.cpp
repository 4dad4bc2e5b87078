/*
 * Walks the items of a HID report descriptor, keeping the Report Size, Report Count and Report ID
 * globals, with Push and Pop. It adds up the bits of each Input and Output item per report id. The
 * longest input report and the longest output report, rounded up to whole bytes plus one id byte,
 * become the caps lengths. Long items are skipped unread.
 */
#include "hid/hidapi/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vk {
namespace {

// Short item types and the tags that size reports.
constexpr int kTypeMain = 0;
constexpr int kTypeGlobal = 1;
constexpr int kTagInput = 8;
constexpr int kTagOutput = 9;
constexpr int kTagReportSize = 7;
constexpr int kTagReportId = 8;
constexpr int kTagReportCount = 9;
constexpr int kTagPush = 10;
constexpr int kTagPop = 11;
constexpr uint8_t kLongItemPrefix = 0xFE;
// 65534 data bytes plus the id byte keep a report within 65535 bytes.
constexpr uint64_t kMaxReportBits = 65534ull * 8; // the report id byte is added to this

// Holds only the globals that size a report; other global items are parsed and then ignored.
struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

} // namespace

std::optional<ReportLayout> reportLayoutFromDescriptor(const uint8_t* bytes, std::size_t length) {
    ReportLayout layout;
    std::map<uint32_t, uint64_t> inputBits;  // by report id
    std::map<uint32_t, uint64_t> outputBits; // by report id
    GlobalState global;
    std::vector<GlobalState> stack;
    std::size_t at = 0;
    while (at < length) {
        const uint8_t prefix = bytes[at];
        if (prefix == kLongItemPrefix) {
            if (at + 1 >= length)
                return std::nullopt;
            // A long item is the 0xFE prefix, a data size byte, a tag byte and the data, which
            // makes 3 + size bytes.
            const std::size_t size = bytes[at + 1];
            if (length - at < 3 + size)
                return std::nullopt;
            at += 3 + size;
            continue;
        }
        // Sizes 0, 1 and 2 stand as coded, and 3 means 4 bytes. Prefix 0x75 has size 1, type (0x75
        // >> 2) & 3 = 1 (global) and tag 7 (Report Size).
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (length - at < 1 + size)
            return std::nullopt;
        uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(bytes[at + 1 + i]) << (8 * i);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        at += 1 + size;
        if (type == kTypeGlobal) {
            switch (tag) {
            case kTagReportSize:
                global.reportSize = value;
                break;
            case kTagReportCount:
                global.reportCount = value;
                break;
            case kTagReportId:
                global.reportId = value;
                layout.usesReportIds = true;
                break;
            case kTagPush:
                stack.push_back(global);
                break;
            case kTagPop:
                // A Pop with nothing pushed is ignored.
                if (!stack.empty()) {
                    global = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == kTypeMain && (tag == kTagInput || tag == kTagOutput)) {
            // Items before any Report ID count under id 0.
            uint64_t& bits = (tag == kTagInput ? inputBits : outputBits)[global.reportId];
            bits += static_cast<uint64_t>(global.reportSize) * global.reportCount;
            if (bits > kMaxReportBits)
                return std::nullopt;
        }
    }
    const auto longest = [](const std::map<uint32_t, uint64_t>& reports) {
        uint64_t bits = 0;
        for (const auto& [id, reportBits] : reports)
            bits = std::max(bits, reportBits);
        // 64 bits give (64 + 7) / 8 + 1 = 9 bytes, and 1 bit gives 2. The id byte is counted even
        // when usesReportIds is false, and a kind with no reports gives 0.
        return reports.empty() ? 0 : static_cast<int32_t>((bits + 7) / 8 + 1);
    };
    layout.caps.INPUTREPORTBYTELENGTH = longest(inputBits);
    layout.caps.OUTPUTREPORTBYTELENGTH = longest(outputBits);
    return layout;
}

} // namespace vk
