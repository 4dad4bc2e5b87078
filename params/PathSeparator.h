#pragma once
// Folder paths of the tool are empty (the current folder) or end in this separator, and a
// file in them is named by plain concatenation.
namespace vk {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

} // namespace vk
