#pragma once
// A fresh folder under the system's temporary folder, removed with its contents at the end,
// and helpers for small files and a prepared environment.
#include "base/NativePath.h"
#include "params/EnvironmentLookup.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace vk::test {

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("vk-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as a path string ending in "/", ready for concatenation.
    std::string dir() const { return utf8Name(m_path) + "/"; }
    std::string file(const std::string& name) const { return dir() + name; }

private:
    std::filesystem::path m_path;
};

inline bool exists(const std::string& path) {
    return std::filesystem::exists(nativePath(path));
}

inline EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
}

} // namespace vk::test
