#include "params/EnvironmentLookup.h"

#include <cstdlib>

#ifdef _WIN32
#include "base/Win32Text.h"

#include <windows.h>
#endif

namespace vk {

EnvironmentLookup processEnvironment() {
#ifdef _WIN32
    // The wide environment, as UTF-8: getenv gives the ANSI code page's text, which loses every
    // character outside it. Names are found without regard to case, as Windows keeps them.
    return [](const std::string& name) {
        const std::wstring wideName = wideText(name);
        std::wstring value(256, L'\0');
        for (;;) {
            const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                           static_cast<DWORD>(value.size()));
            if (length == 0)
                return std::string();
            if (length < value.size()) {
                value.resize(length);
                return utf8Text(value);
            }
            value.resize(length); // the size needed, its terminating zero included
        }
    };
#else
    return [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value ? std::string(value) : std::string();
    };
#endif
}

} // namespace vk
