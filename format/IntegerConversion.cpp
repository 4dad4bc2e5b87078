/*
 * Reads the tool's number notation: readNumber splits text into sign, base and a 64-bit magnitude.
 * toInt32 keeps the low 32 bits of that value, while toInt64 rejects any value that does not fit.
 * ISSIGNEDNUMBER is a looser character test that shares no code with them.
 */
#include "format/IntegerConversion.h"

namespace vk {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // 99 is above every base, so any other character, a trailing blank included, fails the digit
    // test.
    return 99;
}

// The sign and magnitude of a number in the tool's notation; nullopt when the text is none or
// its magnitude needs more than 64 bits.
struct SignedMagnitude {
    bool negative = false;
    uint64_t magnitude = 0;
};

std::optional<SignedMagnitude> readNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // The sign comes before the base prefix: "-$1F" reads as negative 31.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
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
    // A lone sign or prefix, or text of blanks only, leaves no digits and is no number.
    if (i >= text.size())
        return std::nullopt;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return std::nullopt;
        // Checks before multiplying that magnitude * base + d still fits in 64 bits.
        if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return SignedMagnitude{negative, magnitude};
}

} // namespace

std::optional<int32_t> toInt32(std::string_view text) {
    const std::optional<SignedMagnitude> number = readNumber(text);
    if (!number)
        return std::nullopt;
    // Negation in unsigned arithmetic gives the two's complement, whose low 32 bits are the
    // wrapped value: "-1" gives all ones, read as -1; "4294969796" (0x1000009C4) keeps 0x9C4,
    // which is 2500.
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
    // A magnitude of 2^63 fits only as a negative; negating it as int64_t would overflow, so
    // INT64_MIN is returned directly.
    if (number->magnitude == kMaxPositive + 1)
        return INT64_MIN;
    return std::nullopt;
}

bool ISSIGNEDNUMBER(std::string_view text) {
    if (text.empty())
        return false;
    const char first = text[0];
    const bool hex = first == '$';
    // A leading sign or prefix is skipped without needing digits after it, so "-" alone passes.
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
