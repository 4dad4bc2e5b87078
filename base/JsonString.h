#pragma once
// JSON text for the machine-readable output of the command-line program and the station record.
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The text as a JSON string literal, quotes included. Bytes that are not valid UTF-8 are
// written as U+FFFD so that the output always parses.
std::string jsonString(std::string_view text);

} // namespace vk
