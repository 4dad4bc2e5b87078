#pragma once
// Text at the Windows system calls: the core's UTF-8 to the UTF-16 the wide ("W") calls take
// and back, and the system's own words for an error code. Windows only.
#include <string>
#include <string_view>

namespace vk {

// The UTF-16 text of UTF-8 `text`; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wideText(std::string_view text);

// The UTF-8 text of UTF-16 `text`; a lone surrogate becomes U+FFFD.
std::string utf8Text(std::wstring_view text);

// What the system says of the error `code` (GetLastError()), in one line without a full stop
// at its end; "error N" when it has no text for it.
std::string win32ErrorText(unsigned long code);

// "what: " and what the system says of the error `code`.
std::string win32Failure(std::string_view what, unsigned long code);

} // namespace vk
