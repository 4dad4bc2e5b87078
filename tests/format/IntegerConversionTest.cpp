/*
 * Checks the integer readers on tables of texts: decimal, "$", "x" or "0x" hex, "%" binary and "&"
 * octal, with an optional sign before the prefix. Leading blanks are allowed, but trailing ones
 * are not.
 */
#include "format/IntegerConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

struct IntCase {
    std::string text;
    std::optional<int32_t> value;
};

// toInt32 keeps the low 32 bits of any value that fits in 64 unsigned bits, so "4294967296" gives
// 0 and "$FFFFFFFFFFFFFFFF" gives -1. Anything wider gives nullopt.
TEST(IntegerConversion, TableOfNotations) {
    const IntCase cases[] = {
        {"0", 0},
        {"123", 123},
        {"  \t-7", -7},
        {"+0", 0},
        {"$04D8", 0x04D8},
        {"1240", 1240},
        {"x1f", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"%101", 5},
        {"&17", 15},
        {"$FFFFFFFF", -1},
        {"4294967296", 0},                      // low 32 bits
        {"$FFFFFFFFFFFFFFFF", -1},              // still fits in 64 bits
        {"18446744073709551616", std::nullopt}, // does not fit in 64 bits
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"%", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"%102", std::nullopt},
        {"&8", std::nullopt},
        {"$G", std::nullopt},
        {"abc", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::toInt32(c.text), c.value) << '"' << c.text << '"';
}

// toInt64 never wraps: any value outside the int64 range, including "$FFFFFFFFFFFFFFFF", gives
// nullopt.
TEST(IntegerConversion, ExactValuesDoNotWrap) {
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"4294969796", 4294969796},
        {"-4294946295", -4294946295},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"$FFFFFFFFFFFFFFFF", std::nullopt},
        {" -%11", -3},
        {"-", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(vk::toInt64(text), value) << '"' << text << '"';
}

// ISSIGNEDNUMBER only looks at the characters: "%129", a bare sign or a bare "$" pass, while
// blanks, "0x", "&" and a sign followed by a prefix fail.
TEST(IntegerConversion, IsSignedNumberTable) {
    for (const char* yes : {"123", "-7", "+0", "$1aF", "%101", "%129", "-", "$", "+", "%"})
        EXPECT_TRUE(vk::ISSIGNEDNUMBER(yes)) << yes;
    for (const char* no : {"", "1.5", "$G", "-$1F", "0x1F", "&17", "12 ", " 3", "x1"})
        EXPECT_FALSE(vk::ISSIGNEDNUMBER(no)) << no;
}

} // namespace
