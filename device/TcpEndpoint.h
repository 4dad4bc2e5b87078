#pragma once
// The TCP endpoint as the user types it into the endpoint field: host, colon, port.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

struct TcpEndpoint {
    std::string host;            // before the first ":"; empty without one
    std::string portText;        // after the first ":"; the whole text without one
    std::optional<int32_t> port; // portText by the integer conversion; nullopt if no number

    bool operator==(const TcpEndpoint&) const = default;
};

// Splits `text` at its first ":" ("192.168.1.20:502" gives host "192.168.1.20", port 502;
// "a:b:c" gives host "a" and no port, since "b:c" is no number). Never fails.
TcpEndpoint splitEndpoint(std::string_view text);

// True when `text` names a host but no port: no ":" and no number ("127.0.0.1", "bridge"), or
// nothing after its last ":" ("127.0.0.1:", "[::1]:").
bool portIsMissing(std::string_view text);
// The text for such an endpoint: the port is missing in "TEXT": give HOST:PORT, e.g. ...
std::string missingPortMessage(std::string_view text);

// The ports a connection can go to; a server may also listen on port 0 (any free port).
inline constexpr int64_t kLowestPort = 1;
inline constexpr int64_t kHighestPort = 65535;
bool portInRange(int64_t port, int64_t lowest = kLowestPort);
// The text for an endpoint whose port is a number outside lowest to kHighestPort: the port of
// "TEXT" is out of range: give a port from LOWEST to 65535.
std::string portOutOfRangeMessage(std::string_view text, int64_t lowest = kLowestPort);

// What is wrong with `text` as the endpoint of a connection, in the words above (a missing
// port, a port that is no number, a port out of range); empty when it names a host and a port
// a connection can go to. Nothing is cut down to 16 bits: 70000 is out of range, not 4464.
std::string endpointProblem(std::string_view text);

} // namespace vk
