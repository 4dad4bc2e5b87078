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

} // namespace vk
