#pragma once
// Text between the interface and the Win32 calls: paths and strings are UTF-8 in the interface
// and UTF-16 at the calls, and an error is told with the system's own message.
#include <cstdint>
#include <string>

namespace vk {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Stops at the first NUL within `length`
// code units.
std::string utf8FromUtf16(const wchar_t* text, std::size_t length);
// UTF-8 to UTF-16; empty for text that is not valid UTF-8.
std::wstring utf16FromUtf8(const std::string& text);

// "what: the system's message" for a Win32 error code (GetLastError()), the code itself when the
// system has no message for it. Never empty.
std::string systemErrorText(const std::string& what, uint32_t code);

} // namespace vk
