/*
 * Parses integers in the tool's notation and works out how they fit into fields of one to four
 * bytes. The notation allows leading blanks, one sign and a base prefix: $, x or 0x for
 * hexadecimal, % for binary, & for octal. readNumber does the shared parsing into a sign and a
 * 64-bit magnitude. toInt32 wraps that magnitude to 32 bits, and toInt64 checks its range.
 * fieldNumber uses both to find what a field of a given size stores and reads back, and whether
 * the written number survives. inFieldRange then tests that result against limits, while
 * ISSIGNEDNUMBER is a separate character check that does not use readNumber.
 */
#include "base/IntegerConversion.h"

#include <algorithm>

namespace vk {

namespace {

// Any other character gives 99, which is larger than every base, so readNumber rejects it; this
// includes blanks after the digits.
int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// The sign and magnitude of a number in the tool's notation; nullopt when the text is none or
// its magnitude needs more than 64 bits.
struct SignedMagnitude {
    bool negative = false;
    uint64_t magnitude = 0;
    bool sign = false; // a "+" or "-" was written
    int base = 10;
    size_t digits = 0; // leading zeros included
};

std::optional<SignedMagnitude> readNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    bool sign = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        sign = true;
        ++i;
    }
    int base = 10;
    if (i < text.size()) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
    }
    // An empty text, or a sign or prefix with no digits after it, is no number.
    if (i >= text.size())
        return std::nullopt;
    const size_t digits = text.size() - i;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return std::nullopt;
        // Refuses before the multiply-add could pass 2^64-1, so the magnitude never wraps.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return SignedMagnitude{negative, magnitude, sign, base, digits};
}

} // namespace

std::optional<int32_t> toInt32(std::string_view text) {
    const std::optional<SignedMagnitude> number = readNumber(text);
    if (!number)
        return std::nullopt;
    // Takes the two's complement in 64 bits, then keeps the low 32 bits: "$FFFFFFFF" and "-1" both
    // give -1, and "4294967296" gives 0.
    const uint64_t bits = number->negative ? (~number->magnitude + 1) : number->magnitude;
    return static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu));
}

std::optional<int64_t> toInt64(std::string_view text) {
    const std::optional<SignedMagnitude> number = readNumber(text);
    if (!number)
        return std::nullopt;
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
    if (!number->negative)
        return number->magnitude <= kMaxPositive ? std::optional<int64_t>(number->magnitude)
                                                 : std::nullopt;
    if (number->magnitude <= kMaxPositive)
        return -static_cast<int64_t>(number->magnitude);
    // -9223372036854775808 has magnitude INT64_MAX+1, which only the negative side can hold.
    if (number->magnitude == kMaxPositive + 1)
        return INT64_MIN;
    return std::nullopt;
}

std::optional<FieldNumber> fieldNumber(std::string_view text, int32_t size,
                                       std::string_view valType) {
    const std::optional<SignedMagnitude> parsed = readNumber(text);
    const std::optional<int32_t> value = toInt32(text);
    if (!parsed || !value)
        return std::nullopt;
    FieldNumber number;
    number.value = *value;
    if (size <= 0) {
        // No bytes to carry it: the number stands as it is.
        number.bytes = static_cast<uint32_t>(*value);
        number.read = *value;
        number.fits = true;
        return number;
    }
    const int width = 8 * std::min<int32_t>(size, 4);
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    number.bytes = static_cast<uint32_t>(*value) & mask;
    const uint32_t signBit = 1u << (width - 1);
    number.read = static_cast<int32_t>(number.bytes);
    // Only one- and two-byte fields sign-extend: "$FF" at size 1 stores 0xFF and reads 255-255-1 =
    // -1, while a three-byte field reads its bytes as non-negative.
    if (size == 1 || size == 2)
        number.read = (number.bytes & signBit)
                          ? static_cast<int32_t>(number.bytes) - static_cast<int32_t>(mask) - 1
                          : static_cast<int32_t>(number.bytes);

    const bool bytesField = valType == "$" || valType == "%";
    const bool unsignedDigits = !parsed->sign && (parsed->base == 16 || parsed->base == 2);
    const auto digitsPerByte = static_cast<size_t>(parsed->base == 16 ? 2 : 8);
    // The digit count matches the field width exactly, as with "$FFFF" (four hex digits) for size
    // 2.
    const bool ownWidth = size <= 4 && parsed->digits == digitsPerByte * static_cast<size_t>(size);
    // A read once showed a negative value of one or two bytes as its 32-bit pattern.
    const bool oldNegative =
        parsed->base == 16 && parsed->digits == 8 && size <= 2 && *value == number.read;
    // A pattern stands for its bytes, so it always fits.
    number.pattern = unsignedDigits && (ownWidth || oldNegative);
    number.unsignedToo = bytesField;
    if (number.pattern) {
        number.fits = true;
        return number;
    }
    const std::optional<int64_t> exact = toInt64(text);
    if (!exact)
        return number; // beyond 64 bits signed: no field carries it
    // Unsigned hex or binary up to 32 bits means its wrapped 32-bit value; for example, "$FFFFFF"
    // at size 2 means 16777215, reads -1, and does not fit.
    const int64_t meant =
        unsignedDigits && *exact <= int64_t{UINT32_MAX} ? int64_t{*value} : *exact;
    // Otherwise the number fits when it reads back unchanged, or when a "$" or "%" field takes it
    // as unsigned bytes; so "255" at size 1 fits only in such a field.
    number.fits =
        meant == number.read || (bytesField && meant >= 0 && meant <= static_cast<int64_t>(mask));
    return number;
}

bool inFieldRange(const FieldNumber& number, int32_t min, int32_t max) {
    const auto inside = [&](int64_t v) { return v >= min && v <= max; };
    // A pattern may match through its signed reading or, for "$" or "%" fields, through
    // unsignedRead; any other number is checked by its 32-bit value.
    if (number.pattern)
        return inside(number.read) || (number.unsignedToo && inside(number.unsignedRead()));
    return inside(number.value);
}

bool ISSIGNEDNUMBER(std::string_view text) {
    if (text.empty())
        return false;
    const char first = text[0];
    const bool hex = first == '$';
    // One leading sign, "$" or "%" is skipped, and only "$" admits hex letters; a lone prefix such
    // as "-" passes because nothing follows it to check.
    size_t i = (first == '-' || first == '+' || first == '$' || first == '%') ? 1 : 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok =
            (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace vk
