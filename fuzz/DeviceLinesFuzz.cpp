// Any bytes as the format file that the connect step scans for its "!V" and "!D" lines: a
// number that does not convert may only end in the conversion error.
#include "base/ConversionError.h"
#include "device/DeviceSelection.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)vk::boardNamedByFormat(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const vk::ConversionError&) {
    }
    return 0;
}
