/*
 * Packs a message into a fixed-length frame of a two-byte little-endian length, a two-byte type,
 * then the message bytes, and rebuilds messages from a byte stream. WRITEBUF and READBUF are
 * little-endian helpers that skip bytes outside the buffer. FrameAssembler keeps a partial frame
 * between feed() calls.
 */
#include "net/TcpFrame.h"

#include <algorithm>

namespace vk {

namespace {

constexpr std::size_t kTypeOffset = 2;
constexpr std::size_t kDataOffset = 4;

template <std::size_t N>
std::array<uint8_t, N> buildFrame(const THidData& message) {
    std::array<uint8_t, N> frame{};
    // The length field holds the size of the whole frame, header included.
    WRITEBUF(frame, 0, 2, static_cast<int32_t>(N));
    WRITEBUF(frame, kTypeOffset, 2, kFrameType);
    std::copy_n(message.begin(), kMessageLength, frame.begin() + kDataOffset);
    return frame;
}

} // namespace

void WRITEBUF(std::span<uint8_t> buf, int32_t base, int32_t len, int32_t val) {
    const auto bits = static_cast<uint32_t>(val);
    const auto size = static_cast<int64_t>(buf.size());
    // Starting at -base skips positions before the buffer; for example base -1 and len 3 write
    // only bits 8..23, into buf[0] and buf[1].
    for (int64_t i = std::max<int64_t>(0, -int64_t{base}); i < len; ++i) {
        const int64_t at = int64_t{base} + i;
        if (at >= size)
            break;
        // Positions past the fourth byte get zero, since a 32-bit value has no more bytes.
        buf[static_cast<std::size_t>(at)] = i < 4 ? static_cast<uint8_t>(bits >> (8 * i)) : 0;
    }
}

int32_t READBUF(std::span<const uint8_t> buf, int32_t base, int32_t len) {
    uint32_t bits = 0;
    const auto size = static_cast<int64_t>(buf.size());
    // Bytes from the fifth on are multiplied by 256^4 or more and vanish in 32 bits.
    for (int64_t i = std::max<int64_t>(0, -int64_t{base}); i < std::min<int64_t>(len, 4); ++i) {
        const int64_t at = int64_t{base} + i;
        if (at >= size)
            break;
        bits |= static_cast<uint32_t>(buf[static_cast<std::size_t>(at)]) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

TRequestFrame buildRequestFrame(const THidData& message) {
    return buildFrame<kRequestFrameLength>(message);
}

TAnswerFrame buildAnswerFrame(const THidData& answer) {
    return buildFrame<kAnswerFrameLength>(answer);
}

FrameAssembler::FrameAssembler(std::size_t frameLength)
    : m_frameLength(std::clamp(frameLength, kDataOffset + kMessageLength, kAnswerFrameLength)) {}

std::vector<THidData> FrameAssembler::feed(std::span<const uint8_t> bytes) {
    std::vector<THidData> messages;
    while (!bytes.empty()) {
        // Takes only what completes the current frame; with 5 bytes held, the first pass copies
        // frameLength - 5 bytes, and the rest starts the next frame.
        const std::size_t take = std::min(bytes.size(), m_frameLength - m_count);
        std::copy_n(bytes.begin(), take, m_frame.begin() + static_cast<std::ptrdiff_t>(m_count));
        m_count += take;
        bytes = bytes.subspan(take);
        if (m_count < m_frameLength)
            break;
        m_count = 0;
        const std::span<const uint8_t> frame(m_frame.data(), m_frameLength);
        if (READBUF(frame, kTypeOffset, 2) != kFrameType)
            break; // drop this frame and the rest of the chunk: the next chunk starts afresh
        THidData message{};
        std::copy_n(m_frame.begin() + kDataOffset, kMessageLength, message.begin());
        messages.push_back(message);
    }
    return messages;
}

} // namespace vk
