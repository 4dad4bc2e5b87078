#pragma once
// The log lines of the configuration exchange, one text per line, without time stamp.
#include "exchange/HidData.h"

#include <cstdint>
#include <string>

namespace vk {

// "> F0 00 00 00 00 00 00 85 1": message bytes 0..7 as upper-case hex, then the 1-based
// position of the block in the block list in decimal.
std::string requestLogLine(const THidData& message, int32_t sendRequest);

// "received: F0,01,2C,00,00,00,00,85": answer bytes 0..7 as upper-case hex.
std::string receivedLogLine(const THidData& answer);

// "Device not responding to request $05": the block number (without read offset) as at least
// two upper-case hex digits; a negative number shows its 32-bit pattern.
std::string notRespondingLogLine(int32_t block);

} // namespace vk
