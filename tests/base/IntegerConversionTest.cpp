#include "base/IntegerConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

struct IntCase {
    std::string text;
    std::optional<int32_t> value;
};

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

TEST(IntegerConversion, IsSignedNumberTable) {
    for (const char* yes : {"123", "-7", "+0", "$1aF", "%101", "%129", "-", "$", "+", "%"})
        EXPECT_TRUE(vk::ISSIGNEDNUMBER(yes)) << yes;
    for (const char* no : {"", "1.5", "$G", "-$1F", "0x1F", "&17", "12 ", " 3", "x1"})
        EXPECT_FALSE(vk::ISSIGNEDNUMBER(no)) << no;
}

// How a field of a given size and display type takes a text: the bytes it stores, what a read
// of them gives, and whether the text is their pattern or a number they carry.
TEST(IntegerConversion, FieldNumberTable) {
    struct Case {
        const char* text;
        int32_t size;
        const char* type;
        uint32_t bytes;
        int32_t read;
        bool pattern;
        bool fits;
    };
    const Case cases[] = {
        // The pattern of exactly the field's width is its bytes, however they are read.
        {"$FF", 1, "$", 0xFF, -1, true, true},
        {"$80", 1, "$", 0x80, -128, true, true},
        {"$7F", 1, "$", 0x7F, 127, true, true},
        {"%11111110", 1, "%", 0xFE, -2, true, true},
        {"$FFFE", 2, "$", 0xFFFE, -2, true, true},
        {"%1000000000000000", 2, "%", 0x8000, -32768, true, true},
        {"$FFFFFF", 3, "$", 0xFFFFFF, 16777215, true, true},
        {"$FFFFFFFF", 4, "$", 0xFFFFFFFF, -1, true, true},
        {"$80000000", 4, "%", 0x80000000, INT32_MIN, true, true},
        // The eight digits a read of a negative byte or pair once showed.
        {"$FFFFFFFF", 1, "$", 0xFF, -1, true, true},
        {"$FFFFFF80", 1, "$", 0x80, -128, true, true},
        {"$FFFF8000", 2, "$", 0x8000, -32768, true, true},
        {"$FFFFFF7F", 1, "$", 0x7F, 127, false, false},
        // Other widths and notations are numbers: the bytes carry them signed or, in a "$" or
        // "%" field, unsigned.
        {"$0FF", 1, "$", 0xFF, -1, false, true},
        {"255", 1, "$", 0xFF, -1, false, true},
        {"-1", 1, "$", 0xFF, -1, false, true},
        {"256", 1, "$", 0x00, 0, false, false},
        {"$1FF", 1, "$", 0xFF, -1, false, false},
        {"-129", 1, "%", 0x7F, 127, false, false},
        // In a decimal field a pattern is the bytes as well ("$FF" in one byte is -1); other
        // hexadecimal texts are numbers ("$0FF" is 255, which one signed byte cannot carry).
        {"$FF", 1, "", 0xFF, -1, true, true},
        {"$FFFFFFFF", 1, "", 0xFF, -1, true, true},
        {"$0FF", 1, "", 0xFF, -1, false, false},
        {"$8080", 2, "", 0x8080, -32640, true, true},
        {"-1", 1, "", 0xFF, -1, false, true},
        {"200", 1, "", 0xC8, -56, false, false},
        {"-1", 3, "", 0xFFFFFF, 16777215, false, false},
        {"4294967295", 4, "", 0xFFFFFFFF, -1, false, false},
        {"4294967295", 4, "$", 0xFFFFFFFF, -1, false, true},
        {"4294969796", 2, "$", 0x09C4, 2500, false, false},
        {"18446744073709551615", 4, "$", 0xFFFFFFFF, -1, false, false},
        // No bytes: the number stands as it is.
        {"$FF", 0, "$", 0xFF, 255, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.size) + " '" + c.type + "'");
        const std::optional<vk::FieldNumber> number = vk::fieldNumber(c.text, c.size, c.type);
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->bytes, c.bytes);
        EXPECT_EQ(number->read, c.read);
        EXPECT_EQ(number->pattern, c.pattern);
        EXPECT_EQ(number->fits, c.fits);
    }
    EXPECT_FALSE(vk::fieldNumber("abc", 1, "$").has_value());
    EXPECT_FALSE(vk::fieldNumber("", 1, "").has_value());
}

// A pattern is in range when its bytes are, as the field reads them: a "$" or "%" field either
// way, a decimal field signed; any other text by its number.
TEST(IntegerConversion, FieldRangeTakesAPatternEitherWay) {
    struct Case {
        const char* text;
        const char* type;
        int32_t min, max;
        bool inside;
    };
    const Case cases[] = {
        {"$FF", "$", 0, 255, true},       {"$FF", "$", -128, 127, true},
        {"$FF", "$", 0, 100, false},      {"%11111110", "%", -128, 127, true},
        {"$FFFFFFFF", "$", 0, 255, true}, {"$FFFFFFFF", "$", -128, 127, true},
        {"$00FF", "$", -128, 127, false}, {"255", "$", -128, 127, false},
        {"$FF", "", -128, 127, true},     {"$FF", "", 0, 255, false},
        {"$FFFFFFFF", "", 0, 255, false}, {"$FFFFFFFF", "", -128, 127, true},
        {"-1", "$", 0, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " '" + c.type + "' " + std::to_string(c.min) + ".." +
                     std::to_string(c.max));
        const std::optional<vk::FieldNumber> number = vk::fieldNumber(c.text, 1, c.type);
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(vk::inFieldRange(*number, c.min, c.max), c.inside);
    }
}

} // namespace
