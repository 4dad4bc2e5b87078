#pragma once
// The one notation for every number the tool reads from text: format files, edit fields,
// snapshot files and the TCP endpoint.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vk {

// Leading blanks or tabs, an optional sign, an optional base prefix ("$", "x", "X", "0x", "0X"
// hexadecimal, "%" binary, "&" octal), one or more digits of that base and nothing after them.
// A value beyond 32 bits keeps its low 32 bits (two's complement); a magnitude beyond 64 bits,
// the empty text and a lone sign or prefix are not numbers (nullopt).
std::optional<int32_t> toInt32(std::string_view text);

// The same notation without wrapping: the exact value, or nullopt when the text is no number or
// its value lies outside 64-bit signed. Where a number must fit (a command-line switch, a value
// about to be written), this is what tells 4294969796 from 2500.
std::optional<int64_t> toInt64(std::string_view text);

// The write command's number test: optional leading "-", "+", "$" or "%", then decimal digits
// (hexadecimal letters too after "$"). A lone sign or prefix passes; the empty text does not.
bool ISSIGNEDNUMBER(std::string_view text);

} // namespace vk
