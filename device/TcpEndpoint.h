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

} // namespace vk
