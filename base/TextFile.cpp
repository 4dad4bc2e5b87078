/*
 * Reads text files whole after checking their kind and size, strips a UTF-8 byte-order mark and
 * splits text into lines. readTextFile goes through readFileBytes and then withoutByteOrderMark,
 * and every refusal is an IoError naming the path and the reason.
 */
#include "base/TextFile.h"

#include "base/IoError.h"
#include "base/NativePath.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vk {

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
    throw IoError("Cannot read \"" + path + "\": " + reason);
}

} // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) == kMark)
        text.remove_prefix(kMark.size());
    return text;
}

std::string readFileBytes(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path name = nativePath(path);
    // The error_code form of status does not throw, so the name's kind can be judged before any
    // open.
    const fs::file_status status = fs::status(name, ec);
    if (!ec && fs::is_directory(status))
        refuse(path, "it is a folder");
    if (!ec && !fs::is_regular_file(status))
        refuse(path, "it is not a regular file");
    // A name whose kind cannot be told is no regular file either (on Windows the device names
    // NUL, CON and COM1 are such names), unless it is missing or out of reach, which the open
    // below says.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::permission_denied)
        refuse(path, "it is not a regular file");
#ifdef _WIN32
    if (isWindowsDeviceName(path))
        refuse(path, "it is not a regular file");
#endif
    if (!ec) {
        // The size is checked only when status succeeded; if file_size fails, the limit check in
        // the read loop still applies.
        const std::uintmax_t size = fs::file_size(name, ec);
        if (!ec && size > kMaxTextFileSize)
            refuse(path, "it is larger than 16 MB (" + std::to_string(size) + " bytes)");
    }

    // errno is cleared so that a failed open or read reports this call's reason and not an earlier
    // one's.
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw IoError("Cannot open \"" + path + "\": " + std::strerror(errno));
    // Read at most one byte past the limit, whatever size the file claimed.
    std::string content;
    char chunk[65536];
    // The last, partial chunk makes read fail, but gcount still counts its bytes, so they are
    // appended; the loop ends when gcount is 0.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (content.size() > kMaxTextFileSize)
            refuse(path, "it is larger than 16 MB");
    }
    // bad() tells a failed read from the end of the file, which also sets failbit.
    if (in.bad())
        refuse(path, std::strerror(errno));
    return content;
}

std::string readTextFile(const std::string& path) {
    std::string content = readFileBytes(path);
    const std::string_view text = withoutByteOrderMark(content);
    if (text.size() != content.size())
        content.erase(0, content.size() - text.size());
    return content;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF is one line end because i skips the LF: "a\r\nb" gives "a" and "b", with no
            // empty line between.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // A final line end adds no empty line: "a\n" gives one line, and empty text gives none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace vk
