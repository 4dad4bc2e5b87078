#pragma once
// Access to environment variables through a function, so that callers can be given a
// prepared set of variables instead of the process environment.
#include <functional>
#include <string>

namespace vk {

// Returns the value of the named variable, the empty string when it is not set.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// A lookup that reads the environment of this process.
EnvironmentLookup processEnvironment();

} // namespace vk
