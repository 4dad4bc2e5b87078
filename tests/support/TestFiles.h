#pragma once
// Whole-file reads and writes for tests that work with real files in a temporary folder. Names
// are UTF-8, as in the core.
#include "base/NativePath.h"

#include <fstream>
#include <sstream>
#include <string>

namespace vk::test {

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(nativePath(path), std::ios::binary | std::ios::trunc) << text;
}

inline std::string readFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(nativePath(path), std::ios::binary).rdbuf();
    return text.str();
}

} // namespace vk::test
