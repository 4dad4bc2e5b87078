#pragma once
// The version the build and the package carry, in one place: the project version of the top
// build file, given to ProgramVersion.cpp alone so that a new version rebuilds one file.
#include <string>

namespace vk {

// "MAJOR.MINOR.PATCH", as the package names it.
std::string programVersion();

// What "--version" prints: "NAME VERSION" and a line end ("velmarko 0.1.0\n").
std::string versionLine(const std::string& program);

} // namespace vk
