#pragma once
// Which items a message carries and which a write sends: the one rule for the write requests,
// the write checks of the command line, the values remembered after a write and the byte map of
// the blocks.
#include "format/FormState.h"
#include "format/ItemModel.h"

#include <cstddef>

namespace vk {

// A list of group choices ("selgroup", position -1): it only shows and hides group boxes and is
// stored nowhere on the board, so no message carries it and a read gives it no value.
bool isGroupChoice(const TItem& item);

// An item whose value the board stores in its block's message: inside the value bytes 1 to 6
// (itemFitsMessage) and not a group choice. Says nothing of whether its group is shown.
bool isStoredItem(const TItem& item);

// An item a write sends: a stored item (isStoredItem) whose group box is visible in `form`.
// `item` must index form.items().
bool isWrittenItem(const FormState& form, std::size_t item);

} // namespace vk
