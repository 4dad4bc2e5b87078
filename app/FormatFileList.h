#pragma once
// The format description files of the documents folder, offered in the window's form list.
#include <string>
#include <vector>

namespace vk {

// File names (without folder) of the regular files in DOCPATH ("" for the current folder)
// whose name ends in ".vkf" in any letter case, hidden files included, sorted by name. Empty
// when the folder cannot be read.
std::vector<std::string> formatFileNames(const std::string& DOCPATH);

} // namespace vk
