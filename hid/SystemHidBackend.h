#pragma once
// The HID backend of the machine the program runs on: hidapi on Linux, hid.dll on Windows. Needs
// no toolkit, so the command line lists devices without an event loop.
#include "hid/HidBackend.h"

#include <memory>

namespace vk {

// Never null; the backend's lastError() tells when it cannot work at all.
std::unique_ptr<HidBackend> makeSystemHidBackend();

} // namespace vk
