/*
 * Escapes the control bytes in outside text and quotes a cut of it for a message.
 */
#include "base/PrintableText.h"

#include <cstdio>

namespace vk {

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(code));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string quotedForMessage(std::string_view text, std::size_t shown) {
    // `shown` counts source bytes before escaping, so each control byte in the shown part adds
    // three characters to the result.
    const bool cut = text.size() > shown;
    return "\"" + printableText(text.substr(0, shown)) + (cut ? "...\"" : "\"");
}

} // namespace vk
