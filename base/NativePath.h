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

// True for a name that Windows takes for a device in any folder, with or without an extension:
// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any letter case ("C:\\x\\nul.vkf" is the
// null device too). Only Windows programs need to ask.
inline bool isWindowsDeviceName(const std::string& name) {
    std::string stem = utf8Name(nativePath(name).filename());
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == ':'))
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace vk
