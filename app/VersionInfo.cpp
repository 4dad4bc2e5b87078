#include "app/VersionInfo.h"

#include <cstdio>

namespace vk {

std::string GET_INFO(const std::string& /*name*/) {
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", VK_VERSION_MAJOR, VK_VERSION_MINOR,
                  VK_VERSION_PATCH, VK_VERSION_TWEAK);
    return text;
}

std::string versionLabelText(const std::string& version) {
    return "Version " + version + " by Quillamor";
}

} // namespace vk
