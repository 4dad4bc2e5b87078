#include "exchange/Codec.h"

#include "base/IntegerConversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <random>
#include <string>

namespace {

using vk::THidData;

// A buffer whose bytes from `pos` on are `bytes`, the rest 0xEE so stray writes show.
THidData bufferWith(int pos, std::initializer_list<uint8_t> bytes) {
    THidData data;
    data.fill(0xEE);
    for (uint8_t b : bytes)
        data[static_cast<std::size_t>(pos++)] = b;
    return data;
}

struct ReadCase {
    std::initializer_list<uint8_t> bytes;
    int32_t size;
    int32_t value;
};

TEST(Codec, ReadValSignednessBySize) {
    const ReadCase cases[] = {
        {{0x80}, 1, -128},
        {{0x7F}, 1, 127},
        {{0xFF}, 1, -1},
        {{0x80, 0x00}, 2, -32768},
        {{0x01, 0x2C}, 2, 300},
        {{0xFF, 0xFF, 0xFF}, 3, 16777215},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 4, -2},
        {{0x7F, 0xFF, 0xFF, 0xFF}, 4, 2147483647},
        {{0x80, 0x00, 0x00, 0x00}, 4, INT32_MIN},
        {{0xAA, 0x12, 0x34, 0x56, 0x78}, 5, 0x12345678}, // only the last four bytes
        {{0x12}, 0, 0},
        {{0x12}, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::READVAL(bufferWith(1, c.bytes), 1, c.size), c.value)
            << "size " << c.size << " first byte " << int(*c.bytes.begin());
}

struct WriteCase {
    int32_t value;
    int32_t pos;
    int32_t size;
    THidData expected;
};

TEST(Codec, WriteValTouchesOnlyItsBytes) {
    const uint8_t e = 0xEE;
    const WriteCase cases[] = {
        {300, 3, 2, {e, e, e, 0x01, 0x2C, e, e, e, e}},
        {-1, 1, 2, {e, 0xFF, 0xFF, e, e, e, e, e, e}},
        {70000, 1, 2, {e, 0x11, 0x70, e, e, e, e, e, e}},
        {-2, 1, 4, {e, 0xFF, 0xFF, 0xFF, 0xFE, e, e, e, e}},
        {0x123456, 4, 3, {e, e, e, e, 0x12, 0x34, 0x56, e, e}},
        {0x12345678, 1, 6, {e, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, e, e}},
        {0x55, 2, 0, {e, e, e, e, e, e, e, e, e}},
        {0x55, 2, -1, {e, e, e, e, e, e, e, e, e}},
    };
    for (const auto& c : cases) {
        THidData data = bufferWith(0, {});
        vk::WRITEVAL(data, c.value, c.pos, c.size);
        EXPECT_EQ(data, c.expected) << c.value << " at " << c.pos << " size " << c.size;
    }
}

// Positions outside the nine bytes are skipped; nothing outside the buffer is touched.
TEST(Codec, PositionsOutsideTheBufferAreSkipped) {
    const uint8_t e = 0xEE;
    struct Case {
        int32_t pos;
        int32_t size;
        THidData afterWrite; // of 0x11223344
        int32_t read;        // READVAL of 01 02 .. 09 at the same place
    };
    const Case cases[] = {
        {7, 4, {e, e, e, e, e, e, e, 0x11, 0x22}, 0x08090000},
        {-2, 4, {0x33, 0x44, e, e, e, e, e, e, e}, 0x0102},
        {9, 2, {e, e, e, e, e, e, e, e, e}, 0},
        {-100, 2, {e, e, e, e, e, e, e, e, e}, 0},
        {INT32_MAX, 4, {e, e, e, e, e, e, e, e, e}, 0},
        {INT32_MIN, INT32_MAX, {e, e, e, e, e, e, e, e, e}, 0},
        {0, INT32_MAX, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {5, INT32_MAX, {e, e, e, e, e, 0, 0, 0, 0}, 0},
    };
    THidData counting;
    for (std::size_t i = 0; i < counting.size(); ++i)
        counting[i] = static_cast<uint8_t>(i + 1);
    for (const auto& c : cases) {
        THidData data = bufferWith(0, {});
        vk::WRITEVAL(data, 0x11223344, c.pos, c.size);
        EXPECT_EQ(data, c.afterWrite) << c.pos << " size " << c.size;
        EXPECT_EQ(vk::READVAL(counting, c.pos, c.size), c.read) << c.pos << " size " << c.size;
    }
}

struct TextCase {
    int32_t value;
    const char* type;
    int32_t size;
    const char* text;
};

TEST(Codec, ValToStrTable) {
    const TextCase cases[] = {
        {10, "$", 2, "$000A"},
        {255, "$", 1, "$FF"},
        {4096, "$", 1, "$1000"},
        // A negative value of one or two bytes shows as those bytes; four bytes are 32 bits
        // anyway, and a value its bytes cannot carry keeps its 32-bit pattern.
        {-1, "$", 1, "$FF"},
        {-128, "$", 1, "$80"},
        {-2, "$", 2, "$FFFE"},
        {-32768, "$", 2, "$8000"},
        {-1, "$", 4, "$FFFFFFFF"},
        {-129, "$", 1, "$FFFFFF7F"},
        {-1, "$", 3, "$FFFFFFFF"},
        {0, "$", 0, "$0"},
        {0x1234, "$", 5, "$0000001234"},
        {-1, "%", 1, "%11111111"},
        {5, "%", 1, "%00000101"},
        {0x1FF, "%", 1, "%11111111"},
        {-1, "%", 5, "%0000000011111111111111111111111111111111"},
        {7, "%", 0, "%"},
        {7, "%", -2, "%"},
        {-5, "", 2, "-5"},
        {0, "", 1, "0"},
        {INT32_MIN, "", 4, "-2147483648"},
        {12, "x", 1, ""},
        {12, "$$", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::VALTOSTR(c.value, c.type, c.size), c.text)
            << c.value << " '" << c.type << "' " << c.size;
}

// A wild size (a format file is user input) must not produce a huge text.
TEST(Codec, ValToStrWidthIsBoundedByTheBuffer) {
    EXPECT_EQ(vk::VALTOSTR(1, "$", INT32_MAX).size(), 1u + 18u);
    EXPECT_EQ(vk::VALTOSTR(1, "%", INT32_MAX).size(), 1u + 72u);
}

// Every text shown for bytes read from a message converts back to a number that, written with
// the same size, restores those bytes; and the field takes it as the very value read, so a range
// that holds that value holds the text.
TEST(Codec, ReadShowConvertWriteRestoresTheBytes) {
    std::mt19937 random(12345);
    std::vector<std::array<uint8_t, 4>> patterns;
    for (uint8_t edge : {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF})
        patterns.push_back({edge, edge, edge, edge});
    patterns.push_back({0x80, 0x00, 0x00, 0x00});
    patterns.push_back({0x7F, 0xFF, 0xFF, 0xFF});
    for (int i = 0; i < 2000; ++i)
        patterns.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                            static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
    for (const auto& pattern : patterns) {
        for (int32_t size = 1; size <= 4; ++size) {
            THidData original{};
            original[0] = 0xF0;
            std::copy_n(pattern.begin(), size, original.begin() + 2);
            original[7] = 0x85;
            const int32_t value = vk::READVAL(original, 2, size);
            for (const char* type : {"", "$", "%"}) {
                const std::string text = vk::VALTOSTR(value, type, size);
                const auto back = vk::toInt32(text);
                ASSERT_TRUE(back.has_value()) << text;
                const auto field = vk::fieldNumber(text, size, type);
                ASSERT_TRUE(field.has_value()) << text;
                EXPECT_TRUE(field->fits) << text;
                EXPECT_EQ(field->read, value) << text;
                EXPECT_TRUE(vk::inFieldRange(*field, value, value)) << text << " size " << size;
                // Hexadecimal and binary texts are exactly as wide as the field.
                if (*type != '\0') {
                    EXPECT_EQ(text.size(), 1u + (*type == '$' ? 2u : 8u) * size) << text;
                }
                THidData restored = original;
                std::fill_n(restored.begin() + 2, size, 0x5A);
                vk::WRITEVAL(restored, *back, 2, size);
                EXPECT_EQ(restored, original) << text << " size " << size;
            }
        }
    }
}

TEST(Codec, BinaryTextOfANegativeValueReadsBackUnsigned) {
    EXPECT_EQ(vk::toInt32(vk::VALTOSTR(-1, "%", 1)), 255);
}

} // namespace
