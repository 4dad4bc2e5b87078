#pragma once
// The program's own four-part file version and the text of the window's version label.
#include <string>

namespace vk {

// The file version as "major.minor.release.build" in decimal: the program's version (the
// project version) with a build part of 0. The name is not consulted (start-up passes
// "FileVersion").
std::string GET_INFO(const std::string& name);

// "Version %s by Quillamor" with %s replaced by version.
std::string versionLabelText(const std::string& version);

} // namespace vk
