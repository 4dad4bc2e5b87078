#pragma once
// How a format file's values become the blocks of a simulated board.
#include "format/FormState.h"
#include "sim/BoardModel.h"

namespace vk {

// Puts the values `form` holds into the board's blocks as a write request would place them:
// edit texts converted and stored big-endian, check boxes as their bit, lists as the selected
// index. Every item counts, whatever its group box; items outside bytes 1..6 or outside blocks
// 0..127, texts that are not numbers and lists without a selection are left out, so their bytes
// stay as they were. Items are applied in list order: where two overlap, the later one wins.
void putFormValues(const FormState& form, BoardModel& board);

} // namespace vk
