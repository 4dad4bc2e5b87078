#pragma once
// The input and output report lengths a HID report descriptor declares, counted as the platform
// counts them: the longest report of each kind plus the report id byte.
#include "hid/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vk {

struct ReportLayout {
    HidCaps caps;               // 0 for a kind of report the descriptor has none of
    bool usesReportIds = false; // the descriptor numbers its reports
};

// The layout of a report descriptor; nullopt when an item runs past the end of the bytes or a
// report would exceed 65535 bytes.
std::optional<ReportLayout> reportLayoutFromDescriptor(const uint8_t* bytes, std::size_t length);

} // namespace vk
