#include "base/JsonString.h"

#include <cstdio>

namespace vk {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one. Overlong forms,
// encoded surrogates (U+D800..U+DFFF) and code points above U+10FFFF are not well formed: the
// second byte's allowed range depends on the first byte.
size_t utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b = byte(0);
    if (b < 0x80)
        return 1;
    size_t n = 0;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0; // below: overlong
        else if (b == 0xED)
            high = 0x9F; // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90; // below: overlong
        else if (b == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    return n;
}

} // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

} // namespace vk
