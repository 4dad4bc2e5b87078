/*
 * Each test narrows the one before: a written item is a stored item in a visible group, and a
 * stored item fits its message and is not a group choice.
 */
#include "format/WriteRule.h"

namespace vk {

bool isGroupChoice(const TItem& item) {
    return item.control == ValueControl::List && item.BLOCKPOS == -1;
}

bool isStoredItem(const TItem& item) {
    return itemFitsMessage(item) && !isGroupChoice(item);
}

bool isWrittenItem(const FormState& form, std::size_t item) {
    return form.inVisibleGroup(item) && isStoredItem(form.items()[item]);
}

} // namespace vk
