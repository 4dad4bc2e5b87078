/*
 * Drives `BoardModel`, the simulated board's store of six-byte blocks, directly with nine-byte
 * `THidData` requests and checks each reply. A reply holds an optional answer message, a delay in
 * milliseconds, whether the frame is split and whether the connection closes afterwards. In every
 * request, byte 0 is the `0xF0` marker, bytes 1 to 6 are data, and byte 7 is the block number,
 * with `0x80` added for a read. `BoardSettings` turns on failure modes, which the tests mostly
 * enable one at a time through `with`. Failure names are also checked to map back to their values.
 */
#include "sim/BoardModel.h"

#include "exchange/Codec.h"

#include <gtest/gtest.h>

namespace {

using vk::BoardFailure;
using vk::BoardModel;
using vk::BoardSettings;
using vk::THidData;

// A read carries zero data, and its byte 7 is the block plus 128; for example, block 5 gives
// `0x85`.
THidData readRequest(uint8_t block) {
    return {0xF0, 0, 0, 0, 0, 0, 0, uint8_t(block + 128), 0};
}

// A write carries its six bytes at positions 1 to 6, and byte 7 is the plain block number, 0 to
// 127.
THidData writeRequest(uint8_t block, BoardModel::TBlock bytes) {
    THidData m{0xF0, 0, 0, 0, 0, 0, 0, block, 0};
    std::copy(bytes.begin(), bytes.end(), m.begin() + 1);
    return m;
}

// Default settings with exactly one failure mode switched on.
BoardSettings with(BoardFailure failure) {
    BoardSettings s;
    s.failures.insert(failure);
    return s;
}

// A read answer copies the stored bytes into positions 1 to 6 and echoes byte 7. A block never
// written reads as zeros.
TEST(BoardModel, ReadAnswersTheBlockAndEchoesByte7) {
    BoardModel board;
    board.setBlock(5, {1, 2, 3, 4, 5, 6});
    const auto reply = board.handleRequest(readRequest(5));
    ASSERT_TRUE(reply.answer);
    EXPECT_EQ(*reply.answer, (THidData{0xF0, 1, 2, 3, 4, 5, 6, 0x85, 0}));
    EXPECT_EQ(reply.delayMs, 0);
    EXPECT_FALSE(reply.splitFrame);
    EXPECT_FALSE(reply.closeAfter);
    EXPECT_EQ(*board.handleRequest(readRequest(6)).answer,
              (THidData{0xF0, 0, 0, 0, 0, 0, 0, 0x86, 0}));
}

// Block 127 is the highest a write can name, and the confirmation repeats the write's own bytes.
TEST(BoardModel, WriteStoresAndConfirms) {
    BoardModel board;
    const auto reply = board.handleRequest(writeRequest(127, {9, 8, 7, 6, 5, 4}));
    ASSERT_TRUE(reply.answer);
    EXPECT_EQ(*reply.answer, (THidData{0xF0, 9, 8, 7, 6, 5, 4, 127, 0}));
    EXPECT_EQ(board.block(127), (BoardModel::TBlock{9, 8, 7, 6, 5, 4}));
    // Byte 2 of the read answer is the second stored byte, 8.
    EXPECT_EQ(board.handleRequest(readRequest(127)).answer->at(2), 8);
}

// A request with marker `0xF1` gets no answer and changes no block, yet it is still counted.
TEST(BoardModel, RequestWithoutMarkerGetsNoAnswer) {
    BoardModel board;
    THidData request = writeRequest(3, {1, 1, 1, 1, 1, 1});
    request[0] = 0xF1;
    EXPECT_FALSE(board.handleRequest(request).answer);
    EXPECT_EQ(board.block(3), BoardModel::TBlock{});
    EXPECT_EQ(board.requestCount(), 1);
}

// `WRITEVAL` puts 1200 high byte first into bytes 1 and 2 of the message (`0x04`, `0xB0`), and the
// block takes bytes 1 to 6. Block numbers outside 0 to 127 are refused, and `block(128)` reads as
// zeros.
TEST(BoardModel, PreloadAndBlockRange) {
    BoardModel board;
    THidData message{};
    vk::WRITEVAL(message, 1200, 1, 2);
    EXPECT_TRUE(board.setBlockFromMessage(9, message));
    EXPECT_EQ(board.block(9), (BoardModel::TBlock{0x04, 0xB0, 0, 0, 0, 0}));
    EXPECT_FALSE(board.setBlock(128, {1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(board.setBlock(-1, {1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(board.block(128), BoardModel::TBlock{});
}

// `WrongBlock` answers for the next block: 5 becomes `0x86`, and `0x54` becomes `0xD5` with the
// read flag kept. `WrongMarker` turns the marker into `0xF1`. `BlockByte55` always puts `0x55` in
// byte 7. `NoReadFlag` clears `0x80` from the echoed block.
TEST(BoardModel, AnswerShapingFailures) {
    struct Case {
        BoardFailure failure;
        uint8_t block;
        THidData answer;
    };
    const Case cases[] = {
        {BoardFailure::WrongBlock, 5, {0xF0, 0, 0, 0, 0, 0, 0, 0x86, 0}},
        {BoardFailure::WrongBlock, 0x54, {0xF0, 0, 0, 0, 0, 0, 0, 0xD5, 0}},
        {BoardFailure::WrongMarker, 5, {0xF1, 0, 0, 0, 0, 0, 0, 0x85, 0}},
        {BoardFailure::BlockByte55, 5, {0xF0, 0, 0, 0, 0, 0, 0, 0x55, 0}},
        {BoardFailure::NoReadFlag, 5, {0xF0, 0, 0, 0, 0, 0, 0, 0x05, 0}},
    };
    for (const auto& c : cases) {
        BoardModel board(with(c.failure));
        const auto reply = board.handleRequest(readRequest(c.block));
        ASSERT_TRUE(reply.answer) << vk::boardFailureName(c.failure);
        EXPECT_EQ(*reply.answer, c.answer) << vk::boardFailureName(c.failure);
    }
    // The wrong block byte never becomes 0x55, which a receiver would drop for another reason.
    BoardModel board(with(BoardFailure::WrongBlock));
    // A write to `0x54` has no read flag, so the next block would be exactly `0x55`; the answer
    // skips one further, to `0x56`.
    EXPECT_EQ(board.handleRequest(writeRequest(0x54, {})).answer->at(7), 0x56);
}

// Requests for blocks 3 and 7 are ignored, and the write to 7 is not stored, while block 4 is
// still answered.
TEST(BoardModel, SilentBlocksIgnoreRequests) {
    BoardSettings s = with(BoardFailure::SilentBlocks);
    s.silentBlocks = {3, 7};
    BoardModel board(s);
    EXPECT_FALSE(board.handleRequest(readRequest(3)).answer);
    EXPECT_FALSE(board.handleRequest(writeRequest(7, {1, 2, 3, 4, 5, 6})).answer);
    EXPECT_EQ(board.block(7), BoardModel::TBlock{});
    EXPECT_TRUE(board.handleRequest(readRequest(4)).answer);
}

// Each pattern is 200 reads, written as `1` for answered and `0` for dropped. The same seed
// repeats the same pattern, another seed changes it, and a rate of 0.5 gives both outcomes. A rate
// of 0 drops nothing and a rate of 1 drops everything.
TEST(BoardModel, DroppedAnswersFollowTheSeed) {
    auto pattern = [](double rate, uint64_t seed) {
        BoardSettings s = with(BoardFailure::DropAnswers);
        s.dropRate = rate;
        s.seed = seed;
        BoardModel board(s);
        std::string answered;
        for (int i = 0; i < 200; ++i)
            answered += board.handleRequest(readRequest(1)).answer ? '1' : '0';
        return answered;
    };
    EXPECT_EQ(pattern(0.5, 42), pattern(0.5, 42));
    EXPECT_NE(pattern(0.5, 42), pattern(0.5, 43));
    EXPECT_NE(pattern(0.5, 42).find('0'), std::string::npos);
    EXPECT_NE(pattern(0.5, 42).find('1'), std::string::npos);
    EXPECT_EQ(pattern(0.0, 42), std::string(200, '1'));
    EXPECT_EQ(pattern(1.0, 42), std::string(200, '0'));

    // A write whose confirmation is lost is still carried out.
    BoardSettings all = with(BoardFailure::DropAnswers);
    all.dropRate = 1.0;
    BoardModel board(all);
    EXPECT_FALSE(board.handleRequest(writeRequest(2, {5, 5, 5, 5, 5, 5})).answer);
    EXPECT_EQ(board.block(2), (BoardModel::TBlock{5, 5, 5, 5, 5, 5}));
}

// The write is confirmed with byte 7 equal to `0x02`, but the block keeps its earlier bytes.
TEST(BoardModel, NoStoreConfirmsWritesWithoutKeepingThem) {
    BoardModel board(with(BoardFailure::NoStore));
    ASSERT_TRUE(board.setBlock(2, {1, 2, 3, 4, 5, 6}));
    const auto reply = board.handleRequest(writeRequest(2, {9, 9, 9, 9, 9, 9}));
    ASSERT_TRUE(reply.answer);
    EXPECT_EQ(reply.answer->at(7), 0x02);
    EXPECT_EQ(board.block(2), (BoardModel::TBlock{1, 2, 3, 4, 5, 6}));
}

// Every answer carries the 250 ms delay and the split flag. Only the third request is marked to
// close; the fourth is answered without being marked again.
TEST(BoardModel, DelaySplitAndClose) {
    BoardSettings s;
    s.failures = {BoardFailure::DelayAnswers, BoardFailure::SplitFrames, BoardFailure::CloseAfter};
    s.delayMs = 250;
    s.closeAfterRequests = 3;
    BoardModel board(s);
    for (int n = 1; n <= 4; ++n) {
        const auto reply = board.handleRequest(readRequest(1));
        ASSERT_TRUE(reply.answer);
        EXPECT_EQ(reply.delayMs, 250);
        EXPECT_TRUE(reply.splitFrame);
        EXPECT_EQ(reply.closeAfter, n == 3) << n;
    }
}

// Each of the ten failures has a non-empty name that maps back to it, and an unknown name maps to
// nothing.
TEST(BoardModel, FailureNamesRoundTrip) {
    for (BoardFailure f :
         {BoardFailure::SilentBlocks, BoardFailure::DropAnswers, BoardFailure::DelayAnswers,
          BoardFailure::WrongBlock, BoardFailure::WrongMarker, BoardFailure::BlockByte55,
          BoardFailure::NoReadFlag, BoardFailure::SplitFrames, BoardFailure::CloseAfter,
          BoardFailure::NoStore}) {
        EXPECT_FALSE(vk::boardFailureName(f).empty());
        EXPECT_EQ(vk::boardFailureFromName(vk::boardFailureName(f)), f);
    }
    EXPECT_FALSE(vk::boardFailureFromName("nonsense"));
}

} // namespace
