/*
 * Gives the version the build defines as VK_PROGRAM_VERSION, and the line built from it.
 */
#include "base/ProgramVersion.h"

namespace vk {

std::string programVersion() {
    return VK_PROGRAM_VERSION;
}

std::string versionLine(const std::string& program) {
    return program + " " + programVersion() + "\n";
}

} // namespace vk
