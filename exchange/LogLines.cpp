/*
 * Formats each log line with snprintf into a 64-byte stack buffer and returns it as a string; each
 * function builds one kind of line and none keeps state.
 */
#include "exchange/LogLines.h"

#include <cstdio>

namespace vk {

std::string requestLogLine(const THidData& m, int32_t sendRequest) {
    // The longest line is 38 characters with the terminator (eight three-character bytes after ">
    // ", then at most 11 digits and sign), so 64 bytes never cut it short.
    char line[64];
    std::snprintf(line, sizeof line, "> %2.2X %2.2X %2.2X %2.2X %2.2X %2.2X %2.2X %2.2X %d", m[0],
                  m[1], m[2], m[3], m[4], m[5], m[6], m[7], sendRequest);
    return line;
}

std::string receivedLogLine(const THidData& a) {
    char line[64];
    std::snprintf(line, sizeof line, "received: %.2X,%.2X,%.2X,%.2X,%.2X,%.2X,%.2X,%.2X", a[0],
                  a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return line;
}

std::string notRespondingLogLine(int32_t block) {
    char line[64];
    std::snprintf(line, sizeof line, "Device not responding to request $%.2X",
                  static_cast<unsigned>(block));
    return line;
}

} // namespace vk
