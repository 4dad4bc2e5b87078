#pragma once
// Moves a block value between the bytes of a configuration message and the text a field shows.
// A value of `size` bytes sits big-endian in bytes `blockPos` .. `blockPos` + `size` - 1.
//
// Safety: positions are not trusted. A byte outside 0..8 of the buffer is never read or written;
// READVAL takes it as zero and WRITEVAL skips it. Loops are bounded by the buffer, not by `size`.
#include "exchange/HidData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// Signed value of `size` bytes at `blockPos`: sizes 1, 2 and 4 are two's complement, size 3 is
// unsigned, sizes above 4 keep the last four bytes; `size` <= 0 gives 0.
int32_t READVAL(THidData data, int32_t blockPos, int32_t size);

// Stores the low 8 x `size` bits of `val` big-endian at `blockPos` (zeros before the last four
// bytes); every other byte keeps its value; `size` <= 0 changes nothing.
void WRITEVAL(THidData& data, int32_t val, int32_t blockPos, int32_t size);

// Field text of `val`: "" decimal, "$" upper-case hexadecimal with at least 2 x `size` digits,
// "%" exactly 8 x `size` binary digits; any other type gives "". "$" shows the unsigned 32-bit
// pattern, except that a negative value of a one- or two-byte field that its bytes carry shows
// as the bytes alone: -1 in one byte is "$FF", -2 in two bytes "$FFFE".
// Widths use `size` limited to 0..9 (the buffer's length), so a wild size cannot blow up the text.
std::string VALTOSTR(int32_t val, std::string_view valType, int32_t size);

} // namespace vk
