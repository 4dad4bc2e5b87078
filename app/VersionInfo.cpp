/*
 * Builds the four-part file version from programVersion() with a build part of 0, and the label's
 * text.
 */
#include "app/VersionInfo.h"

#include "base/ProgramVersion.h"

namespace vk {

std::string GET_INFO(const std::string& /*name*/) {
    return programVersion() + ".0";
}

std::string versionLabelText(const std::string& version) {
    return "Version " + version + " by Quillamor";
}

} // namespace vk
