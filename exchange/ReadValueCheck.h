#pragma once
// Values the board sent that its items cannot stand for: a number outside the item's range (the
// window's red mark) or a list byte that names no entry (the list keeps no selection). A
// script has no window to look at, so the command-line read says them.
#include "exchange/HidData.h"
#include "format/FormState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vk {

// One text per item that took its value from the board (`itemsRead`) and is shown: `"Pole
// pairs" (block $10, byte 3) 200 lies outside its range 1 to 32`, or `"Control mode" (block $10,
// byte 1) 7 names no entry of its list (0 to 2)`. The values come from the board's bytes of
// each block (`boardBytes`, the answers to the read); items of blocks without bytes are left
// out.
std::vector<std::string> readValueProblems(const FormState& form,
                                           const std::vector<bool>& itemsRead,
                                           const std::map<int32_t, THidData>& boardBytes);

} // namespace vk
