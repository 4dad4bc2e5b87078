#pragma once
// The TCP frame that carries one configuration message: 20 bytes from the tool to the peer,
// 24 bytes from the peer to the tool, 16-bit little-endian length and type fields.
//
//   bytes 0-1  length (20 out; read, not checked, in)
//   bytes 2-3  type, always 5
//   bytes 4-11 message bytes 0..7
//   the rest   zero (out) / not used (in)
#include "exchange/HidData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vk {

inline constexpr std::size_t kRequestFrameLength = 20;
inline constexpr std::size_t kAnswerFrameLength = 24;
inline constexpr int32_t kFrameType = 5;

using TRequestFrame = std::array<uint8_t, kRequestFrameLength>;
using TAnswerFrame = std::array<uint8_t, kAnswerFrameLength>;

// Writes the low bytes of `val` little-endian into buf[base] .. buf[base + len - 1]; byte i
// holds bits 8i..8i+7 of `val` as unsigned (zero from i = 4 on). Bytes outside `buf` are skipped.
void WRITEBUF(std::span<uint8_t> buf, int32_t base, int32_t len, int32_t val);

// Unsigned little-endian value of buf[base] .. buf[base + len - 1] in 32 bits (exact for len
// 1..3, and for 4 below 2^31). Bytes outside `buf` count as zero; len <= 0 gives 0.
int32_t READBUF(std::span<const uint8_t> buf, int32_t base, int32_t len);

// The 20-byte frame the tool sends for `message` (bytes 0..7).
TRequestFrame buildRequestFrame(const THidData& message);

// The 24-byte frame a peer answers with: length 24, type 5, `answer` bytes 0..7, twelve zeros.
TAnswerFrame buildAnswerFrame(const THidData& answer);

// Cuts a TCP byte stream into frames of a fixed length. Bytes are gathered until a whole frame
// is there; a frame of type 5 yields its eight message bytes (byte 8 zero), in order. A frame of
// any other type is dropped together with everything else gathered, including the rest of the
// chunk being fed, so the next chunk starts a fresh frame. The length field is not checked.
// Memory stays at one frame whatever the peer sends.
class FrameAssembler {
public:
    explicit FrameAssembler(std::size_t frameLength = kAnswerFrameLength);

    // Takes the next received bytes; returns the messages of the frames they complete.
    std::vector<THidData> feed(std::span<const uint8_t> bytes);

    // Number of bytes gathered towards the next frame (less than one frame).
    std::size_t pending() const { return m_count; }

    // Forgets the bytes gathered so far (for instance on a new connection).
    void reset() { m_count = 0; }

private:
    std::size_t m_frameLength;
    std::size_t m_count = 0;
    TAnswerFrame m_frame{}; // large enough for either frame length
};

// The board's side of the link: cuts the stream into the tool's 20-byte request frames.
class RequestFrameAssembler : public FrameAssembler {
public:
    RequestFrameAssembler() : FrameAssembler(kRequestFrameLength) {}
};

} // namespace vk
