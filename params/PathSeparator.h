#pragma once
// Folder paths of the tool are empty (the current folder) or end in this separator, and a
// file in them is named by plain concatenation.
#include <cstddef>
#include <string_view>

namespace vk {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True for a character that ends a folder's name in a path: "/", and on Windows "\" as well,
// which takes both ("C:\boards", "C:/boards", "\\server\share\boards").
constexpr bool isPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// The position of the last character of `path` that ends its folder part: the last separator,
// or on Windows the colon of a drive without a separator after it ("C:site.ini"); npos when the
// whole path is a file name.
constexpr std::size_t folderPartEnd(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (isPathSeparator(path[i]))
            return i;
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return 1;
#endif
    return std::string_view::npos;
}

} // namespace vk
