#include "device/TcpEndpoint.h"
#include "base/ConversionError.h"

#include <gtest/gtest.h>

#include <utility>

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

// The window's endpoint field and velmarko's --tcp say what is wrong with an endpoint in the
// same words; a port beyond 16 bits is refused, not cut down to another port.
TEST(TcpEndpointTest, EndpointProblemNamesAMissingPortANonNumberAndAPortOutOfRange) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1:10001", ""},
        {"bridge:$2711", ""},
        {"127.0.0.1:65535", ""},
        {"127.0.0.1:1", ""},
        {"127.0.0.1:99999",
         "the port of \"127.0.0.1:99999\" is out of range: give a port from 1 to 65535"},
        {"127.0.0.1:65536",
         "the port of \"127.0.0.1:65536\" is out of range: give a port from 1 to 65535"},
        {"127.0.0.1:0", "the port of \"127.0.0.1:0\" is out of range: give a port from 1 to 65535"},
        {"127.0.0.1:-1",
         "the port of \"127.0.0.1:-1\" is out of range: give a port from 1 to 65535"},
        {"127.0.0.1:",
         "the port is missing in \"127.0.0.1:\": give HOST:PORT, e.g. 127.0.0.1:10001"},
        {"a:b:c", "\"b:c\" is an invalid integer"},
    };
    for (const auto& [text, problem] : cases)
        EXPECT_EQ(endpointProblem(text), problem) << text;
    EXPECT_FALSE(portInRange(0));
    EXPECT_TRUE(portInRange(0, 0)); // a server listens on any free port
    EXPECT_FALSE(portInRange(65536, 0));
}

TEST(TcpEndpointTest, ConversionErrorNamesTheText) {
    EXPECT_STREQ(ConversionError("b:c").what(), "\"b:c\" is an invalid integer");
    EXPECT_EQ(invalidIntegerMessage(""), "\"\" is an invalid integer");
}

} // namespace
} // namespace vk
