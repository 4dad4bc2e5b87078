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

// How a value field of `size` bytes and display type `valType` ("" decimal, "$" hexadecimal,
// "%" binary) takes a text: the bytes a write stores and the numbers they stand for.
struct FieldNumber {
    int32_t value = 0; // the text's number as toInt32 gives it ("$FFFFFFFF" is -1)
    // The field's bytes after a write, as one number: the low 8 x `size` bits of `value` (all
    // 32 for sizes above 4, `value` itself for a size of 0 or less).
    uint32_t bytes = 0;
    // What a read of those bytes gives: two's complement for sizes 1, 2 and 4 (and above),
    // unsigned for size 3.
    int32_t read = 0;
    // The text is the pattern of the field's bytes: hexadecimal or binary digits without a
    // sign, exactly as many as the field's bytes hold (2 x `size` or 8 x `size`), or the eight
    // hexadecimal digits that once showed a negative byte or pair of bytes ("$FFFFFFFF" for the
    // byte $FF). Such a text means those bytes: "$FF" in one byte is -1 to a decimal field.
    bool pattern = false;
    // A "$" or "%" field, which shows its bytes: a pattern also counts as their unsigned value.
    bool unsignedToo = false;
    // The bytes carry the text's number, so a read gives it back: a pattern always; otherwise
    // the number must equal `read` or, in a "$" or "%" field, the bytes' unsigned value. A
    // decimal text counts at its exact value (200 does not fit one byte, 4294967295 not four);
    // a hexadecimal or binary text without a sign and within 32 bits counts as its 32-bit value.
    bool fits = false;
    // The bytes read without sign (bytes 0 to 2^(8 x size) - 1).
    int64_t unsignedRead() const { return static_cast<int64_t>(bytes); }
};

// The field's view of `text`; nullopt when the text is no number (toInt32 refuses it).
std::optional<FieldNumber> fieldNumber(std::string_view text, int32_t size,
                                       std::string_view valType);

// Whether a field whose range is `min` to `max` takes the number: a pattern when its bytes, as
// the field reads them, lie inside, in a "$" or "%" field read with or without sign (so "$FF" is
// -1 for a range -128 to 127 and 255 for 0 to 255); any other text when its `value` does.
bool inFieldRange(const FieldNumber& number, int32_t min, int32_t max);

// The write command's number test: optional leading "-", "+", "$" or "%", then decimal digits
// (hexadecimal letters too after "$"). A lone sign or prefix passes; the empty text does not.
bool ISSIGNEDNUMBER(std::string_view text);

} // namespace vk
