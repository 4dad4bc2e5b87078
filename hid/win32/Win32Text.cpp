/*
 * Converts between UTF-16 and UTF-8 by calling the Win32 conversion functions twice, once for the
 * size and once to fill, and formats Win32 error codes with FormatMessageW. Empty input, input too
 * long for an int count, or a failed call gives an empty string.
 */
#include "hid/win32/Win32Text.h"

#include <windows.h>

#include <cwchar>

namespace vk {

std::string utf8FromUtf16(const wchar_t* text, std::size_t length) {
    if (!text)
        return {};
    // Stops at the first NUL within length; for example L"ab\0c" with length 4 converts only "ab".
    length = wcsnlen(text, length);
    // The conversion calls take an int count, so longer text is refused.
    if (length == 0 || length > static_cast<std::size_t>(INT32_MAX))
        return {};
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::wstring utf16FromUtf8(const std::string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX))
        return {};
    const int bytes = static_cast<int>(text.size());
    // MB_ERR_INVALID_CHARS makes the call fail on invalid UTF-8, which gives the empty result
    // below.
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    const int written =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, out.data(), units);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::string systemErrorText(const std::string& what, uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length > 0 ? utf8FromUtf16(buffer, length) : std::string();
    if (buffer)
        LocalFree(buffer);
    // The system's messages end in a line break.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    // A code with no system message still gives text, for example "system error 12345".
    if (message.empty())
        message = "system error " + std::to_string(code);
    return what.empty() ? message : what + ": " + message;
}

} // namespace vk
