#include "exchange/WriteValueCheck.h"

#include "exchange/Codec.h"
#include "format/IntegerConversion.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vk {

std::string writeValueProblem(const TItem& item, const std::string& text) {
    if (item.control != ValueControl::Edit)
        return {};
    const std::optional<int64_t> exact = toInt64(text);
    const std::optional<int32_t> value = toInt32(text);
    if (!exact || !value)
        return {};
    if (*value < item.RANGE.MIN || *value > item.RANGE.MAX)
        return "lies outside its range " + std::to_string(item.RANGE.MIN) + " to " +
               std::to_string(item.RANGE.MAX);
    if (item.SIZE <= 0)
        return {};
    THidData message{};
    WRITEVAL(message, *value, item.BLOCKPOS, item.SIZE);
    const int32_t back = READVAL(message, item.BLOCKPOS, item.SIZE);
    // A decimal field reads back as the very number written. A "$" or "%" field shows the
    // 32-bit pattern of what it reads, so it may be written any text of 32 bits that reads back
    // as itself ("$FFFFFFFF" in one byte), or the unsigned value of its bytes ("$FF").
    const int bits = 8 * std::min(item.SIZE, 4);
    const bool within32Bits = *exact >= INT32_MIN && *exact <= int64_t{UINT32_MAX};
    const bool fits =
        item.VALTYPE.empty()
            ? *exact == back
            : within32Bits && (back == *value || (*exact >= 0 && *exact < (int64_t{1} << bits)));
    if (fits)
        return {};
    const std::string bytes = std::to_string(item.SIZE) + (item.SIZE == 1 ? " byte" : " bytes");
    return "does not fit its " + bytes + ": it would reach the board as " + std::to_string(back);
}

} // namespace vk
