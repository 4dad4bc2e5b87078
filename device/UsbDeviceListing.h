#pragma once
// The USB entries of the device list straight from a HID backend, without a toolkit or an event
// loop: the window's list and "velmarko devices" alike (the format file's ids let a device in,
// the text of its entry, the TCP entry last).
#include "device/DeviceList.h"
#include "hid/HidBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// The device list of the interfaces at `paths` (device number N at paths[N - 1]), in that
// order: each device that the filter lets in (0: any id) as its entry. A device that cannot be
// opened is left out (its serial number cannot be asked); ids that cannot be read are 0 and
// strings that cannot be read are empty. At most 65535 devices: device numbers are 16-bit.
DeviceList usbDeviceList(HidBackend& backend, const std::vector<std::string>& paths,
                         int32_t VELMARKODEV, int32_t VELMARKOPROD);

// The same for the devices `backend` has now. `error` is set when the backend cannot list its
// devices (the list then holds the TCP entry alone), else cleared.
DeviceList listUsbDevices(HidBackend& backend, int32_t VELMARKODEV, int32_t VELMARKOPROD,
                          std::string& error);

// The same over the machine's own backend (hidapi on Linux, hid.dll on Windows).
DeviceList listMachineUsbDevices(int32_t VELMARKODEV, int32_t VELMARKOPROD, std::string& error);

} // namespace vk
