/*
 * Lists a folder's format files by walking it once, keeping regular files whose name ends in
 * ".vkf" in any case, and sorting the names.
 */
#include "app/FormatFileList.h"
#include "base/NativePath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace vk {
namespace {

bool hasFormatExtension(const std::string& name) {
    static constexpr std::string_view kExtension = ".vkf";
    if (name.size() < kExtension.size())
        return false;
    // Only the name's characters are lowered, so "A.VKF" matches, and kExtension must stay lower
    // case for any name to match.
    return std::equal(
        kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

std::vector<std::string> formatFileNames(const std::string& DOCPATH) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overloads an unreadable folder throws nothing: the walk stops at the
    // first error, and the names gathered before it are still returned.
    fs::directory_iterator it(DOCPATH.empty() ? fs::path(".") : nativePath(DOCPATH), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        std::string name = utf8Name(it->path().filename());
        // A failed status check leaves is_regular_file false, so that entry is skipped.
        if (hasFormatExtension(name) && it->is_regular_file(ignored))
            names.push_back(std::move(name));
    }
    // The sort compares bytes, so names starting with an upper-case letter come before lower-case
    // ones.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace vk
