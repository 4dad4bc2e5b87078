#include "params/EnvironmentLookup.h"

#include <cstdlib>

namespace vk {

EnvironmentLookup processEnvironment() {
    return [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::string(value) : std::string();
    };
}

} // namespace vk
