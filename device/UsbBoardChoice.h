#pragma once
// The USB board that a serial number or an interface path names in the device list: the one
// entry, or why there is none. "velmarko read --serial S" and "--path P" choose their board by
// it, the same way whatever order the last scan listed the boards in.
#include "device/DeviceList.h"

#include <string>

namespace vk {

struct UsbBoardChoice {
    // The entry chosen, in the list it was chosen from; nullptr when there is none.
    const UsbDeviceEntry* entry = nullptr;
    // Why no entry was chosen: no USB board at all, none with that serial number (naming those
    // found), two or more with it (naming their paths), none at that path (naming the paths
    // found). Empty when an entry was chosen.
    std::string reason;
};

// The one USB entry of `list` whose serial number is exactly `serial`.
UsbBoardChoice usbBoardBySerial(const DeviceList& list, const std::string& serial);

// The USB entry of `list` at interface path `path` (exactly as "velmarko devices --json" prints
// it; a scan lists a path once).
UsbBoardChoice usbBoardByPath(const DeviceList& list, const std::string& path);

} // namespace vk
