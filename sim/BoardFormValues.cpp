/*
 * Copies each of the board's 128 blocks into message bytes 1..6, lets every usable item overwrite
 * its part of its block's message through putItemValue, then stores all messages back, so bytes
 * that no item touches keep their previous values.
 */
#include "sim/BoardFormValues.h"

#include "exchange/Messages.h"

#include <map>

namespace vk {

void putFormValues(const FormState& form, BoardModel& board) {
    std::map<int32_t, THidData> messages;
    for (int32_t block = 0; block < BoardModel::kBlockCount; ++block) {
        const BoardModel::TBlock bytes = board.block(block);
        THidData message{};
        // Byte 0 stays zero: setBlockFromMessage reads back only bytes 1..6.
        std::copy(bytes.begin(), bytes.end(), message.begin() + 1);
        messages[block] = message;
    }
    const std::vector<TItem>& items = form.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        const ItemValue& value = form.value(i);
        if (!itemFitsMessage(item) || item.BLOCKNUM < 0 || item.BLOCKNUM >= BoardModel::kBlockCount)
            continue;
        // A list without a selection leaves its byte as it was.
        if (item.control == ValueControl::List && value.selected < 0)
            continue;
        putItemValue(messages[item.BLOCKNUM], item, value);
    }
    for (const auto& [block, message] : messages)
        board.setBlockFromMessage(block, message);
}

} // namespace vk
