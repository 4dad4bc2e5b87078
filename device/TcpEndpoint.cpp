/*
 * Parses and checks "HOST:PORT" text. endpointProblem runs the checks in order and returns the
 * first failing message, or an empty string when the text passes.
 */
#include "device/TcpEndpoint.h"

#include "base/ConversionError.h"
#include "base/IntegerConversion.h"

namespace vk {

TcpEndpoint splitEndpoint(std::string_view text) {
    TcpEndpoint endpoint;
    // Splits at the first colon: "a:b:c" gives host "a" and port text "b:c". Without a colon, the
    // whole text is the port text and host stays empty.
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

bool portIsMissing(std::string_view text) {
    // Empty text is not called a missing port; endpointProblem goes on to check it as a port.
    if (text.empty())
        return false;
    if (text.back() == ':')
        return true;
    // Colon-free text that is no integer counts as a host without a port: "localhost" is missing
    // its port, while "10001" is a port alone.
    return text.find(':') == std::string_view::npos && !toInt32(text);
}

std::string missingPortMessage(std::string_view text) {
    return "the port is missing in \"" + std::string(text) +
           "\": give HOST:PORT, e.g. 127.0.0.1:10001";
}

bool portInRange(int64_t port, int64_t lowest) {
    return port >= lowest && port <= kHighestPort;
}

std::string portOutOfRangeMessage(std::string_view text, int64_t lowest) {
    return "the port of \"" + std::string(text) + "\" is out of range: give a port from " +
           std::to_string(lowest) + " to " + std::to_string(kHighestPort);
}

std::string endpointProblem(std::string_view text) {
    if (portIsMissing(text))
        return missingPortMessage(text);
    const TcpEndpoint endpoint = splitEndpoint(text);
    if (!endpoint.port)
        return invalidIntegerMessage(endpoint.portText);
    if (!portInRange(*endpoint.port))
        return portOutOfRangeMessage(text);
    return std::string();
}

} // namespace vk
