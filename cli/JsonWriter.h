#pragma once
// A small writer of JSON text for the command-line program's machine-readable output.
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The text as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are
// written as U+FFFD so that the output always parses.
std::string jsonString(std::string_view text);

} // namespace vk
