#include "device/TcpEndpoint.h"
#include "base/ConversionError.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(TcpEndpointTest, FirstColonSplitsHostFromPort) {
    struct Case {
        const char* text;
        TcpEndpoint expected;
    };
    const Case cases[] = {
        {"192.168.1.20:502", {"192.168.1.20", "502", 502}},
        {"127.0.0.1:10001", {"127.0.0.1", "10001", 10001}},
        {":10001", {"", "10001", 10001}},
        {"bridge:$2711", {"bridge", "$2711", 10001}},
        {"10001", {"", "10001", 10001}},          // no colon: the whole text is the port
        {"host:70000", {"host", "70000", 70000}}, // the transport keeps the low 16 bits
        {"a:b:c", {"a", "b:c", std::nullopt}},
        {"host:", {"host", "", std::nullopt}},
        {"host", {"", "host", std::nullopt}},
        {"", {"", "", std::nullopt}},
        {"host: 502", {"host", " 502", 502}}, // leading blanks are part of the notation
        {"host:502 ", {"host", "502 ", std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitEndpoint(c.text), c.expected);
    }
}

// A host without a port is told as such, not as a port that is no number.
TEST(TcpEndpointTest, HostWithoutPortIsAMissingPort) {
    for (const char* text : {"127.0.0.1", "bridge", "127.0.0.1:", "[::1]:"})
        EXPECT_TRUE(portIsMissing(text)) << text;
    for (const char* text : {"127.0.0.1:10001", "10001", "$2711", "", "a:b:c", "host:x"})
        EXPECT_FALSE(portIsMissing(text)) << text;
    EXPECT_EQ(missingPortMessage("127.0.0.1"),
              "the port is missing in \"127.0.0.1\": give HOST:PORT, e.g. 127.0.0.1:10001");
}

TEST(TcpEndpointTest, ConversionErrorNamesTheText) {
    EXPECT_STREQ(ConversionError("b:c").what(), "\"b:c\" is an invalid integer");
    EXPECT_EQ(invalidIntegerMessage(""), "\"\" is an invalid integer");
}

} // namespace
} // namespace vk
