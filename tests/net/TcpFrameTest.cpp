/*
 * Tests the byte helpers and frame codecs of the TCP link, byte by byte. WRITEBUF and READBUF put
 * and take little-endian integers at any offset and skip bytes outside the buffer.
 * buildRequestFrame and buildAnswerFrame lay a message out as a 20- or 24-byte frame with a length
 * field, type 5 and eight data bytes. The two assemblers cut such frames out of a stream however
 * it is chunked. The assembler tests keep one assembler across a case's chunks, because it holds
 * partial frames between calls to feed.
 */
#include "net/TcpFrame.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using vk::THidData;
using Bytes = std::vector<uint8_t>;

// Entries past kMessageLength stay zero from the value-initialisation, so these messages compare
// equal to what the assemblers put out; the addition wraps in uint8_t.
THidData message(uint8_t first) {
    THidData m{};
    for (std::size_t i = 0; i < vk::kMessageLength; ++i)
        m[i] = static_cast<uint8_t>(first + i);
    return m;
}

// A 24-byte frame from the peer: length field, type field, data A1..A8 style, trailing bytes.
Bytes answerFrame(uint8_t first, uint16_t type = 5, uint16_t length = 24) {
    // The filler 0x77 makes bytes 12..23 non-zero, so the tests show the assembler ignores them
    // rather than reading zeros.
    Bytes f(24, 0x77);
    f[0] = static_cast<uint8_t>(length);
    f[1] = static_cast<uint8_t>(length >> 8);
    // The type goes in low byte first, so type 0x0105 puts 5 in f[2] and 1 in f[3]; such a frame
    // is still refused, which shows both type bytes are checked.
    f[2] = static_cast<uint8_t>(type);
    f[3] = static_cast<uint8_t>(type >> 8);
    for (std::size_t i = 0; i < 8; ++i)
        f[4 + i] = static_cast<uint8_t>(first + i);
    return f;
}

// Takes the left side by value and appends to the copy, so `a + b` leaves both operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TcpFrame, WriteBufAndReadBuf) {
    struct Case {
        int32_t base, len, value;
        Bytes expected; // the first six bytes after writing into 0xEE
    };
    // Traces: 0x12345 in two bytes keeps 0x45 0x23 and loses 0x01; -2 in four bytes is 0xFFFFFFFE,
    // low byte first; six bytes of a positive value pad with 0x00. Base 4 writes only positions 4
    // and 5, and base -1 loses its low byte 0x03 and writes 0x02 0x01 at 0 and 1. INT32_MAX for
    // both base and length would overflow base+len, and the buffer stays untouched.
    const Case cases[] = {
        {0, 2, 0x12345, {0x45, 0x23, 0xEE, 0xEE, 0xEE, 0xEE}},
        {1, 2, 20, {0xEE, 0x14, 0x00, 0xEE, 0xEE, 0xEE}},
        {0, 4, -2, {0xFE, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE}},
        {0, 6, 0x01020304, {0x04, 0x03, 0x02, 0x01, 0x00, 0x00}},
        {4, 4, 0x01020304, {0xEE, 0xEE, 0xEE, 0xEE, 0x04, 0x03}}, // end of buffer: rest skipped
        {-1, 3, 0x010203, {0x02, 0x01, 0xEE, 0xEE, 0xEE, 0xEE}},  // before the buffer: skipped
        {0, 0, 0x12, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {INT32_MAX, INT32_MAX, 1, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        Bytes buf(6, 0xEE);
        vk::WRITEBUF(buf, c.base, c.len, c.value);
        EXPECT_EQ(buf, c.expected) << c.base << "/" << c.len;
    }

    // The top byte 0x7F keeps the four-byte read positive in int32_t. The read at (1,3) gathers
    // 0x23, 0xFF, 0x7F into 0x7FFF23, and the read at (-1,2) puts a zero in the low byte and 0x45
    // above it, giving 0x4500.
    const Bytes data{0x45, 0x23, 0xFF, 0x7F, 0x01};
    EXPECT_EQ(vk::READBUF(data, 0, 2), 0x2345);
    EXPECT_EQ(vk::READBUF(data, 0, 1), 0x45);
    EXPECT_EQ(vk::READBUF(data, 1, 3), 0x7FFF23);
    EXPECT_EQ(vk::READBUF(data, 0, 4), 0x7FFF2345);
    EXPECT_EQ(vk::READBUF(data, 4, 2), 0x01);    // past the end counts as zero
    EXPECT_EQ(vk::READBUF(data, -1, 2), 0x4500); // before the start counts as zero
    EXPECT_EQ(vk::READBUF(data, 0, 0), 0);
    EXPECT_EQ(vk::READBUF(data, INT32_MAX, INT32_MAX), 0);
}

TEST(TcpFrame, RequestFrameBytes) {
    // The ninth entry 0x99 never reaches the wire: the frame is 0x14 (20) and 0, type 5 and 0, the
    // first eight bytes, then eight zeros.
    const THidData m{1, 2, 3, 4, 5, 6, 7, 8, 0x99};
    const vk::TRequestFrame expected{0x14, 0, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vk::buildRequestFrame(m), expected);
}

TEST(TcpFrame, AnswerFrameBytes) {
    // An answer frame is 0x18 (24) bytes: the same header and eight data bytes, then twelve zeros;
    // 0x99 is again dropped.
    const THidData m{0xF0, 1, 2, 3, 4, 5, 6, 0x85, 0x99};
    const vk::TAnswerFrame expected{0x18, 0, 5, 0, 0xF0, 1, 2, 3, 4, 5, 6, 0x85,
                                    0,    0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vk::buildAnswerFrame(m), expected);
}

// Each chunking of the stream and the messages it must give, in order.
struct StreamCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<THidData> messages;
    // Bytes the assembler still holds after the last chunk, as read from pending().
    std::size_t pendingAfter;
};

TEST(FrameAssembler, GathersFramesAcrossChunks) {
    const Bytes a = answerFrame(0xA1);
    const Bytes b = answerFrame(0xB1);
    const Bytes bad = answerFrame(0xC1, 6);
    // "bad drops the rest of its chunk" shows that a wrong type throws away the whole chunk,
    // including the good frame a behind it. "25 then 23" shows that the byte left over after the
    // first frame is kept and heads the next one. "23 bytes wait" shows that a frame one byte
    // short is held, not given out.
    const StreamCase cases[] = {
        {"one frame", {a}, {message(0xA1)}, 0},
        {"length 00 00 accepted", {answerFrame(0xA1, 5, 0)}, {message(0xA1)}, 0},
        {"length 63 00 accepted", {answerFrame(0xA1, 5, 0x63)}, {message(0xA1)}, 0},
        {"type 6 ignored", {bad}, {}, 0},
        {"type 0x0105 ignored", {answerFrame(0xA1, 0x0105)}, {}, 0},
        {"split 1+23",
         {Bytes(a.begin(), a.begin() + 1), Bytes(a.begin() + 1, a.end())},
         {message(0xA1)},
         0},
        {"split 12+12",
         {Bytes(a.begin(), a.begin() + 12), Bytes(a.begin() + 12, a.end())},
         {message(0xA1)},
         0},
        {"48 bytes at once", {a + b}, {message(0xA1), message(0xB1)}, 0},
        {"bad then good", {bad, b}, {message(0xB1)}, 0},
        {"bad drops the rest of its chunk", {bad + a, b}, {message(0xB1)}, 0},
        {"25 then 23",
         {a + Bytes(b.begin(), b.begin() + 1), Bytes(b.begin() + 1, b.end())},
         {message(0xA1), message(0xB1)},
         0},
        {"23 bytes wait", {Bytes(a.begin(), a.begin() + 23)}, {}, 23},
        {"empty chunks", {Bytes{}, a, Bytes{}}, {message(0xA1)}, 0},
    };
    for (const auto& c : cases) {
        // A fresh assembler per case keeps bytes held from one case out of the next.
        vk::FrameAssembler assembler;
        std::vector<THidData> got;
        for (const Bytes& chunk : c.chunks) {
            const auto out = assembler.feed(chunk);
            got.insert(got.end(), out.begin(), out.end());
        }
        EXPECT_EQ(got, c.messages) << c.name;
        EXPECT_EQ(assembler.pending(), c.pendingAfter) << c.name;
    }
}

TEST(FrameAssembler, ByteByByteStreamOfManyFrames) {
    vk::FrameAssembler assembler;
    std::vector<THidData> got;
    // Ten frames make 240 single-byte feeds. The tenth starts at 9*8 = 72, which is what got[9]
    // must equal.
    for (uint8_t k = 0; k < 10; ++k)
        for (uint8_t byte : answerFrame(static_cast<uint8_t>(k * 8)))
            for (const auto& m : assembler.feed(std::span<const uint8_t>(&byte, 1)))
                got.push_back(m);
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[9], message(72));
}

TEST(FrameAssembler, ResetForgetsAPartialFrame) {
    vk::FrameAssembler assembler;
    const Bytes a = answerFrame(0xA1);
    assembler.feed(Bytes(a.begin(), a.begin() + 5));
    // Without the reset, the five held bytes would head the next frame, and its data bytes would
    // start at a[0] instead of 0xA1.
    assembler.reset();
    EXPECT_EQ(assembler.feed(a), std::vector<THidData>{message(0xA1)});
}

TEST(RequestFrameAssembler, ReadsTheToolsFrames) {
    // The ninth entry is 0 because a request frame carries only eight bytes, so a non-zero ninth
    // would not survive the round trip.
    const THidData read5{0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0};
    const THidData write5{0xF0, 1, 2, 3, 4, 5, 6, 0x05, 0};
    const auto r = vk::buildRequestFrame(read5);
    const auto w = vk::buildRequestFrame(write5);
    Bytes stream(r.begin(), r.end());
    stream.insert(stream.end(), w.begin(), w.end());

    vk::RequestFrameAssembler assembler;
    // Seven bytes are less than one 20-byte frame, so nothing comes out until the rest arrives.
    EXPECT_TRUE(assembler.feed(std::span(stream).first(7)).empty());
    EXPECT_EQ(assembler.feed(std::span(stream).subspan(7)), (std::vector<THidData>{read5, write5}));

    Bytes wrongType(r.begin(), r.end());
    // Type 4 is refused, and no part of the refused frame stays pending.
    wrongType[2] = 4;
    EXPECT_TRUE(assembler.feed(wrongType).empty());
    EXPECT_EQ(assembler.pending(), 0u);
}

} // namespace
