#pragma once
// Modification times in the packed date-and-time form: two-second resolution, local time.
#include <cstdint>
#include <string>

namespace vk {

// Bits 31-25 year - 1980, 24-21 month, 20-16 day, 15-11 hour, 10-5 minute, 4-0 second / 2.
// -1 when the file does not exist, is not a regular file or cannot be opened for reading. Times
// before 1980 give 1980-01-01 00:00:00, times after 2107 give the last representable time.
std::int32_t fileAge(const std::string& path);

// True when age a is strictly newer than age b. -1 (no file) is older than every time; other
// ages compare as unsigned, so that years from 2044 on (sign bit set) still count as newer.
bool isNewerAge(std::int32_t a, std::int32_t b);

} // namespace vk
