#pragma once
// The status line's words for how a read or a write ended: "Read 16 blocks in 0.12 s" ("Read 1
// block …"), "Write: 15 of 16 blocks confirmed; $17 not confirmed", "Read stopped: connection lost
// ...".
#include "device/ExchangeResult.h"

#include <string>

namespace vk {

// How `result` ended, the cycle having taken `seconds`; empty for a verify or a read of block
// bytes, which the window does not start.
std::string cycleOutcomeText(const ExchangeResult& result, double seconds);

} // namespace vk
