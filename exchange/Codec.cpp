#include "exchange/Codec.h"

#include <algorithm>
#include <cstdio>

namespace vk {

namespace {

constexpr int64_t kBufferLength = static_cast<int64_t>(std::tuple_size_v<THidData>);

// Bit shift of the byte at `index` within a value whose last byte sits at `lastIndex`.
int64_t shiftOf(int64_t index, int64_t lastIndex) {
    return (lastIndex - index) * 8;
}

int32_t widthSize(int32_t size) {
    return std::clamp<int32_t>(size, 0, kBufferLength);
}

} // namespace

int32_t READVAL(THidData data, int32_t blockPos, int32_t size) {
    if (size <= 0)
        return 0;
    const int64_t first = blockPos;
    const int64_t last = first + size - 1;
    uint32_t bits = 0;
    // Only bytes inside the buffer and within the last four of the value can contribute.
    const int64_t from = std::max<int64_t>({first, last - 3, 0});
    const int64_t to = std::min<int64_t>(last, kBufferLength - 1);
    for (int64_t i = from; i <= to; ++i)
        bits |= static_cast<uint32_t>(data[static_cast<std::size_t>(i)]) << shiftOf(i, last);
    if (size == 1 && bits >= 0x80u)
        return static_cast<int32_t>(bits) - 0x100;
    if (size == 2 && bits >= 0x8000u)
        return static_cast<int32_t>(bits) - 0x10000;
    return static_cast<int32_t>(bits);
}

void WRITEVAL(THidData& data, int32_t val, int32_t blockPos, int32_t size) {
    if (size <= 0)
        return;
    const auto bits = static_cast<uint32_t>(val);
    const int64_t first = blockPos;
    const int64_t last = first + size - 1;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, kBufferLength - 1);
    for (int64_t i = from; i <= to; ++i) {
        const int64_t shift = shiftOf(i, last);
        data[static_cast<std::size_t>(i)] = shift < 32 ? static_cast<uint8_t>(bits >> shift) : 0;
    }
}

std::string VALTOSTR(int32_t val, std::string_view valType, int32_t size) {
    auto bits = static_cast<uint32_t>(val);
    // A negative value that its bytes carry shows as those bytes, "$FF" for -1 in one byte, so
    // that the text is the pattern the field stores and reads back.
    if ((size == 1 || size == 2) && val < 0 && val >= -(int32_t{1} << (8 * size - 1)))
        bits &= (1u << (8 * size)) - 1u;
    if (valType.empty())
        return std::to_string(val);
    if (valType == "$") {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%X", bits);
        const std::string_view text(digits);
        const std::size_t width = static_cast<std::size_t>(2 * widthSize(size));
        std::string result = "$";
        result.append(width > text.size() ? width - text.size() : 0, '0');
        result.append(text);
        return result;
    }
    if (valType == "%") {
        const int32_t count = 8 * widthSize(size);
        std::string text = "%";
        for (int32_t bit = count - 1; bit >= 0; --bit)
            text += (bit < 32 && ((bits >> bit) & 1u)) ? '1' : '0';
        return text;
    }
    return {};
}

} // namespace vk
