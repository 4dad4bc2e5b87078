#pragma once
// The simulated board: 128 configuration blocks of six value bytes that answer configuration
// messages, with switchable failure modes for tests and demonstrations. No I/O and no clock: the
// server that carries the messages applies the delay, the split and the close it is told about.
#include "exchange/HidData.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace vk {

// Failure modes of the simulated board. Each is off unless listed in BoardSettings::failures;
// its parameters live in BoardSettings.
enum class BoardFailure {
    SilentBlocks,   // blocks in `silentBlocks` ignore every request: no answer, nothing stored
    DropAnswers,    // each answer is lost with probability `dropRate`; the request is carried out
    DelayAnswers,   // each answer is returned with `delayMs`
    WrongBlock,     // byte 7 of the answer names another block (the next block byte, never 0x55)
    WrongMarker,    // byte 0 of the answer is 0xF1 instead of 0xF0
    BlockByte55,    // byte 7 of the answer is 0x55, the value a receiver drops
    NoReadFlag,     // byte 7 of the answer to a read lacks the read flag: the block, no values
    SplitFrames,    // the answer frame is to be written in two parts
    CloseAfter,     // the connection is to be closed after `closeAfterRequests` requests
    NoStore,        // a write is confirmed as usual but its bytes are not stored
    ReadFlagAlways, // every answer carries the read flag, a write's too: the block's bytes, as a
                    // read's answer (with NoStore: a board that keeps nothing and says so)
};

// Stable lower-case name of a failure mode ("silent-blocks", "drop", "delay", "wrong-block",
// "wrong-marker", "block-55", "no-read-flag", "split", "close-after", "no-store",
// "read-flag").
std::string_view boardFailureName(BoardFailure failure);

// The failure mode of a name given by boardFailureName; nullopt for an unknown name.
std::optional<BoardFailure> boardFailureFromName(std::string_view name);

struct BoardSettings {
    std::set<BoardFailure> failures;
    std::set<int32_t> silentBlocks; // SilentBlocks: block numbers 0..127
    double dropRate = 0.0;          // DropAnswers: 0 (none) .. 1 (all)
    uint64_t seed = 1;              // DropAnswers: same seed, same answers lost
    int32_t delayMs = 0;            // DelayAnswers: milliseconds
    int32_t closeAfterRequests = 0; // CloseAfter: the n-th request (counting from 1) closes

    bool has(BoardFailure failure) const { return failures.count(failure) != 0; }
};

// What the board does with one request.
struct BoardReply {
    std::optional<THidData> answer; // none: the board stays silent
    int32_t delayMs = 0;            // wait this long before sending the answer
    bool splitFrame = false;        // write the answer frame in two parts
    bool closeAfter = false;        // close the connection after this reply
};

class BoardModel {
public:
    static constexpr int32_t kBlockCount = 128;
    static constexpr std::size_t kValueBytes = 6; // message bytes 1..6
    using TBlock = std::array<uint8_t, kValueBytes>;

    explicit BoardModel(BoardSettings settings = {});

    // Answers one request. Byte 0 other than 0xF0: no answer. Byte 7 with the top bit set reads
    // block (byte 7 & 0x7F); otherwise byte 7 names the block and bytes 1..6 are stored. The
    // answer is 0xF0, the block's six bytes and byte 7 of the request, then the failure modes.
    BoardReply handleRequest(const THidData& request);

    // The six value bytes of a block; zeros for a number outside 0..127.
    TBlock block(int32_t number) const;

    // Sets the six value bytes of a block; false (and nothing set) outside 0..127.
    bool setBlock(int32_t number, const TBlock& bytes);

    // Sets a block from message bytes 1..6 of `message` (as WRITEVAL puts values there).
    bool setBlockFromMessage(int32_t number, const THidData& message);

    const BoardSettings& settings() const { return m_settings; }
    void setSettings(const BoardSettings& settings);

    // Requests taken so far, including those that got no answer.
    int64_t requestCount() const { return m_requestCount; }

private:
    double nextRandom(); // uniform in [0, 1), splitmix64 from the seed

    BoardSettings m_settings;
    std::array<TBlock, kBlockCount> m_blocks{};
    uint64_t m_randomState = 0;
    int64_t m_requestCount = 0;
};

} // namespace vk
