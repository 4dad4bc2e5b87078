#pragma once
// Whole-file reads and writes for tests that work with real files in a temporary folder.
#include <fstream>
#include <sstream>
#include <string>

namespace vk::test {

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string readFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

} // namespace vk::test
