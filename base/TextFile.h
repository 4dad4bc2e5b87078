#pragma once
// Text files as the tool reads them: whole, checked to be a regular file of sane size, without
// a leading UTF-8 byte-order mark, and split into lines at CR, LF or CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// No format, snapshot or ini file comes near this size; anything larger is refused unread.
inline constexpr std::uintmax_t kMaxTextFileSize = 16u * 1024u * 1024u;

// The whole content of the file, without a leading UTF-8 byte-order mark. Throws IoError naming
// the file and the reason when it cannot be opened or read, when it is a folder, a FIFO, a
// device or anything else that is not a regular file (reading those may block or never end),
// or when it is larger than kMaxTextFileSize.
std::string readTextFile(const std::string& path);
// The file's bytes as they are, byte-order mark included, with the checks and errors of
// readTextFile.
std::string readFileBytes(const std::string& path);

// `text` without a leading UTF-8 byte-order mark (EF BB BF).
std::string_view withoutByteOrderMark(std::string_view text);

// Splits text into lines at CR, LF or CR LF; a last line without a line end counts too.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace vk
