#pragma once
// File names in the core are UTF-8 text. The file system library takes them as paths of the
// system's own kind: on Windows UTF-16, where a path made from narrow text would go through the
// ANSI code page and lose every character outside it. Every name the core gives the file system
// goes through nativePath, and every name it gets back through utf8Name.
#include <filesystem>
#include <string>

namespace vk {

// The path of the UTF-8 file name `name`.
inline std::filesystem::path nativePath(const std::string& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

// The UTF-8 text of `path`.
inline std::string utf8Name(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

} // namespace vk
