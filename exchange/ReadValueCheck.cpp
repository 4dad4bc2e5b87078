/*
 * Lists, for the command-line read, each shown item whose value from the board its control cannot
 * display. It walks the form's items together with the read flags and looks up each item's block
 * in the map of answers. An edit field's value is decoded with READVAL and VALTOSTR and checked
 * against the item's range. A list that is not a group choice has its raw byte checked as an entry
 * index.
 */
#include "exchange/ReadValueCheck.h"

#include "base/IntegerConversion.h"
#include "exchange/Codec.h"
#include "format/ItemModel.h"
#include "format/WriteRule.h"

#include <optional>

namespace vk {

std::vector<std::string> readValueProblems(const FormState& form,
                                           const std::vector<bool>& itemsRead,
                                           const std::map<int32_t, THidData>& boardBytes) {
    std::vector<std::string> problems;
    const auto& items = form.items();
    // The loop stops at the shorter of the item list and itemsRead, so items beyond the flags are
    // never checked.
    for (size_t i = 0; i < items.size() && i < itemsRead.size(); ++i) {
        const TItem& item = items[i];
        const auto bytes = boardBytes.find(item.BLOCKNUM);
        // Skipped: items not read, items in a hidden group, items outside bytes 1..6, and items
        // whose block left no stored answer.
        if (!itemsRead[i] || !form.inVisibleGroup(i) || !itemFitsMessage(item) ||
            bytes == boardBytes.end())
            continue;
        const std::string where = "\"" + item.label + "\" (block " +
                                  blockNumberText(item.BLOCKNUM) + ", byte " +
                                  std::to_string(item.BLOCKPOS) + ") ";
        if (item.control == ValueControl::Edit) {
            const int32_t value = READVAL(bytes->second, item.BLOCKPOS, item.SIZE);
            const std::string text = VALTOSTR(value, item.VALTYPE, item.SIZE);
            // Judged as the field's red mark judges the text it shows: "$FF" in a one-byte "$"
            // field is its byte, inside 0 to 255 as inside -128 to 127.
            const std::optional<FieldNumber> number = fieldNumber(text, item.SIZE, item.VALTYPE);
            if (!number || !inFieldRange(*number, item.RANGE.MIN, item.RANGE.MAX))
                problems.push_back(where + text + " lies outside its range " +
                                   std::to_string(item.RANGE.MIN) + " to " +
                                   std::to_string(item.RANGE.MAX));
        } else if (item.control == ValueControl::List && !isGroupChoice(item)) {
            // The raw byte is the index: a byte of 3 in a list of three entries (0 to 2) is
            // reported, and an empty list reports every byte.
            const uint8_t index = bytes->second[static_cast<size_t>(item.BLOCKPOS)];
            if (index >= item.entries.size())
                problems.push_back(
                    where + std::to_string(index) + " names no entry of its list" +
                    (item.entries.empty()
                         ? std::string(" (it has none)")
                         : " (0 to " + std::to_string(item.entries.size() - 1) + ")"));
        }
    }
    return problems;
}

} // namespace vk
