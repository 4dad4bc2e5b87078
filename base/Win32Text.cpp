/*
 * Converts between UTF-8 and UTF-16 with the Win32 calls, and turns error codes into one line of
 * UTF-8 text. Each conversion first asks the call for the length, then converts into a string of
 * that size.
 */
#include "base/Win32Text.h"

#include <windows.h>

namespace vk {

std::wstring wideText(std::string_view text) {
    // Empty text returns at once, because the call treats a length of zero as a failure.
    if (text.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

std::string utf8Text(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

std::string win32ErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer in
    // `buffer`, hence the cast of its address and the LocalFree below.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? utf8Text(std::wstring_view(buffer, length)) : std::string();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    // System texts end in a full stop and a line end; once trimmed, an empty text falls back to
    // "error N".
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text;
}

std::string win32Failure(std::string_view what, unsigned long code) {
    return std::string(what) + ": " + win32ErrorText(code);
}

} // namespace vk
