#pragma once
// Whether the requests for the blocks of a format file make the board do what they ask. Byte 7
// of a request names the block: a write request carries the block's low 8 bits, a read request
// the low 8 bits of block + READOFFSET. The board reads the block in the low 7 bits when the
// top bit (the read flag) is set and writes the six value bytes there otherwise, so a read
// request without the flag writes zeros; the exchange takes a read answer only when its byte 7
// equals the uncut sum. A file whose requests would do other than asked is refused before
// anything is sent.
#include "format/ItemModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// The read flag of byte 7, and the read offset that sets it for blocks 0 to 127.
inline constexpr int32_t kReadFlag = 0x80;

// What the board would do with the requests for `block` under `readOffset` that differs from
// what they ask, as one sentence; nullopt when the write request writes that block and the read
// request reads it with an answer the exchange takes (blocks 0 to 127 with the offset 128).
std::optional<std::string> blockRequestFault(int32_t block, int32_t readOffset);

// The errors of `model` by that rule, in line order: each block line whose block lies outside
// 0 to 127, and the read offset in force (from the model's settings) when it makes a request of
// any other block do other than asked, once, on its "<" line, or on the first block line it
// spoils when an earlier file set it.
std::vector<ParseIssue> blockRequestFaults(const FormModel& model);

// The text a read or write of `model` is refused with, or nullopt when it may be exchanged: a
// first line naming the lines at fault, then one "Line N: ..." line per fault.
std::optional<std::string> exchangeRefusal(const FormModel& model);

} // namespace vk
