#pragma once
// Whether a format file names the connected board: its "!V" line gives the vendor id, its "!D"
// line the product id. The connect step loads the last file of the form list that names it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// Longest number text taken from a "!V" or "!D" line (from its third character on).
inline constexpr std::size_t kDeviceLineNumberLength = 80;

// True when the format file FILENAME names vendor VENDOR and device DEVICE. A line counts when
// it starts with "!V" or "!D" (upper case only); its number is the text from the third
// character on, at most 80 characters; a later line of a kind overrides an earlier one, and a
// kind without a line names 0. Throws IoError when the file cannot be read and ConversionError
// when a counted line's number does not convert.
bool device_sel(const std::string& FILENAME, int32_t VENDOR, int32_t DEVICE);

// The vendor and product id that a format file's text names by the rules of device_sel.
// Throws ConversionError when a counted line's number does not convert.
struct NamedBoard {
    int32_t vendor = 0;
    int32_t device = 0;
};
NamedBoard boardNamedByFormat(std::string_view text);

} // namespace vk
