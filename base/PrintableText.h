#pragma once
// Text from outside (a file, a board, a record) as a message shows it: nothing in it can split
// the message's line or move a terminal's cursor.
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// `text` with each control character (codes below 32 and 127) written as \xNN; every other byte
// as it is.
std::string printableText(std::string_view text);

// printableText of at most `shown` bytes of `text` between double quotes, "..." before the
// closing quote when `text` is longer: "\"4 500\"".
std::string quotedForMessage(std::string_view text, std::size_t shown = 40);

} // namespace vk
