/*
 * Checks the three log-line formatters on fixed messages: requests and answers print their first
 * eight bytes as uppercase hex, and a missing answer names its block in hex.
 */
#include "exchange/LogLines.h"

#include <gtest/gtest.h>

namespace {

using vk::THidData;

TEST(LogLines, RequestLine) {
    // The ninth byte (0x99) is not printed; the line ends with the second argument in decimal
    // instead.
    const THidData read5{0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0x99};
    EXPECT_EQ(vk::requestLogLine(read5, 1), "> F0 00 00 00 00 00 00 85 1");
    const THidData write{0xF0, 0x01, 0x2C, 0x09, 0xab, 0, 0x0c, 0x05, 0};
    EXPECT_EQ(vk::requestLogLine(write, 12), "> F0 01 2C 09 AB 00 0C 05 12");
}

TEST(LogLines, ReceivedLine) {
    const THidData answer{0xF0, 0x01, 0x2C, 0x00, 0xff, 0x0a, 0x00, 0x85, 0x77};
    EXPECT_EQ(vk::receivedLogLine(answer), "received: F0,01,2C,00,FF,0A,00,85");
}

TEST(LogLines, NotRespondingLine) {
    // The block prints in uppercase hex padded to two digits, and -1 prints as its 32-bit pattern
    // FFFFFFFF.
    const std::pair<int32_t, const char*> cases[] = {
        {5, "Device not responding to request $05"},
        {0x7F, "Device not responding to request $7F"},
        {200, "Device not responding to request $C8"},
        {0x1234, "Device not responding to request $1234"},
        {-1, "Device not responding to request $FFFFFFFF"},
    };
    for (const auto& [block, line] : cases)
        EXPECT_EQ(vk::notRespondingLogLine(block), line);
}

} // namespace
