/*
 * Small helpers for the format code: the text of selector check keys and block numbers, ASCII
 * upper-casing, and the test of whether an item's bytes fit a message.
 */
#include "format/ItemModel.h"

#include <cstdio>

namespace vk {

std::string checkKey(int32_t block, int32_t byte, int32_t bit, bool checked) {
    char buf[64];
    // Block 5, byte 3, bit 1, checked gives " 531-1"; %2X pads with a blank, not a zero.
    std::snprintf(buf, sizeof buf, "%2X%d%d%s", static_cast<unsigned>(block), byte, bit,
                  checked ? "-1" : "0");
    return buf;
}

std::string blockNumberText(int32_t block) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%02X", static_cast<unsigned>(block));
    return buf;
}

std::string upperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool itemFitsMessage(const TItem& item) {
    switch (item.control) {
    case ValueControl::Edit:
        // Widened to 64 bits so a huge SIZE cannot overflow; BLOCKPOS 5 with SIZE 2 reaches 7 and
        // fits.
        return item.BLOCKPOS >= 1 && item.SIZE >= 0 &&
               static_cast<int64_t>(item.BLOCKPOS) + item.SIZE <= 7;
    case ValueControl::Check:
        return item.BLOCKPOS >= 1 && item.BLOCKPOS <= 6;
    case ValueControl::List:
        return item.BLOCKPOS == -1 || (item.BLOCKPOS >= 1 && item.BLOCKPOS <= 6);
    case ValueControl::None:
        break;
    }
    return false;
}

} // namespace vk
