#pragma once
// Whether two names lead to one file, as the file system knows it: by device and inode, after
// every symbolic link, so that another spelling, a hard link or a link to it counts as the same.
#include <string>

namespace vk {

// True when `a` and `b` both exist and are the same file. A missing name is no file: false.
bool isSameFile(const std::string& a, const std::string& b);

} // namespace vk
