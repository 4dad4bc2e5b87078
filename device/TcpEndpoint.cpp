#include "device/TcpEndpoint.h"

#include "format/IntegerConversion.h"

namespace vk {

TcpEndpoint splitEndpoint(std::string_view text) {
    TcpEndpoint endpoint;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        endpoint.portText = std::string(text);
    } else {
        endpoint.host = std::string(text.substr(0, colon));
        endpoint.portText = std::string(text.substr(colon + 1));
    }
    endpoint.port = toInt32(endpoint.portText);
    return endpoint;
}

} // namespace vk
