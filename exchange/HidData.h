#pragma once
// The nine-byte message buffer of the configuration exchange and its fixed byte values.
#include <array>
#include <cstdint>

namespace vk {

// Bytes 0 to 7 are one configuration message: marker, six value bytes, block byte.
// Byte 8 is never sent and never looked at; transports hand it on as zero.
using THidData = std::array<uint8_t, 9>;

// Number of message bytes that travel over a transport (bytes 0 to 7 of a THidData).
inline constexpr std::size_t kMessageLength = 8;

// Byte 0 of every request and of every answer that is accepted.
inline constexpr uint8_t kMarker = 0xF0;

// Default read offset: added to the block number in byte 7 of a read request (the top bit).
inline constexpr int32_t kDATAREQUEST = 128;

// An answer whose byte 7 holds this value is dropped, whatever block was asked for.
inline constexpr uint8_t kDroppedBlockByte = 0x55;

} // namespace vk
