/*
 * Scans a format file's lines for vendor and product id lines and compares the ids they name with
 * the connected board's.
 */
#include "device/DeviceSelection.h"

#include "base/ConversionError.h"
#include "base/IntegerConversion.h"
#include "format/FormatParser.h"

#include <optional>
#include <string_view>

namespace vk {

NamedBoard boardNamedByFormat(std::string_view text) {
    NamedBoard board;
    for (const std::string_view line : splitLines(text)) {
        if (line.size() < 2 || line[0] != '!' || (line[1] != 'V' && line[1] != 'D'))
            continue;
        // substr keeps at most 80 characters and stops at the line's end, so a line of exactly two
        // characters gives an empty number.
        const std::string_view number = line.substr(2, kDeviceLineNumberLength);
        const std::optional<int32_t> value = toInt32(number);
        if (!value)
            throw ConversionError(number);
        (line[1] == 'V' ? board.vendor : board.device) = *value;
    }
    return board;
}

bool device_sel(const std::string& FILENAME, int32_t VENDOR, int32_t DEVICE) {
    const NamedBoard board = boardNamedByFormat(readTextFile(FILENAME));
    return board.vendor == VENDOR && board.device == DEVICE;
}

} // namespace vk
