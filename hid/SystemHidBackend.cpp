/*
 * Picks the machine's HID backend at compile time: the hid.dll backend on Windows builds, hidapi
 * on all others.
 */
#include "hid/SystemHidBackend.h"

#ifdef _WIN32
#include "hid/win32/Win32HidBackend.h"
#else
#include "hid/hidapi/HidApiBackend.h"
#endif

namespace vk {

std::unique_ptr<HidBackend> makeSystemHidBackend() {
#ifdef _WIN32
    return std::make_unique<Win32HidBackend>();
#else
    return std::make_unique<HidApiBackend>();
#endif
}

} // namespace vk
