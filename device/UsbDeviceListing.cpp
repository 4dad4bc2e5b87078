/*
 * Builds the device list by opening each HID interface path and reading its ids. For devices the
 * filter lets in, it also reads the product and serial strings. listUsbDevices gets the paths by
 * enumerating the backend, and listMachineUsbDevices first makes the system backend; both end in
 * usbDeviceList.
 */
#include "device/UsbDeviceListing.h"

#include "hid/SystemHidBackend.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace vk {

DeviceList usbDeviceList(HidBackend& backend, const std::vector<std::string>& paths,
                         int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    std::vector<UsbDeviceEntry> entries;
    const std::size_t count =
        std::min<std::size_t>(paths.size(), std::numeric_limits<uint16_t>::max());
    for (std::size_t i = 0; i < count; ++i) {
        const std::unique_ptr<HidHandle> handle = backend.open(paths[i]);
        if (!handle)
            continue;
        UsbDeviceEntry entry;
        entry.number = static_cast<uint16_t>(i + 1);
        entry.path = paths[i];
        if (handle->attributes(entry.vendorId, entry.productId) < 0)
            entry.vendorId = entry.productId = 0;
        if (!usbDeviceListed(entry.vendorId, entry.productId, VELMARKODEV, VELMARKOPROD))
            continue;
        // The strings are read only after the filter, so a device that is kept out is never asked
        // for them.
        if (handle->productString(entry.product) < 0)
            entry.product.clear();
        if (handle->serialNumberString(entry.serial) < 0)
            entry.serial.clear();
        entry.text = usbEntryText(entry.product, entry.serial, entry.vendorId, entry.productId);
        entries.push_back(std::move(entry));
    }
    return DeviceList(std::move(entries));
}

DeviceList listUsbDevices(HidBackend& backend, int32_t VELMARKODEV, int32_t VELMARKOPROD,
                          std::string& error) {
    error.clear();
    std::vector<HidDeviceInfo> devices;
    // On failure the list is the default DeviceList(), and `error` carries the backend's text.
    if (backend.enumerate(devices) < 0) {
        error = backend.lastError();
        return DeviceList();
    }
    std::vector<std::string> paths;
    paths.reserve(devices.size());
    for (const HidDeviceInfo& device : devices)
        paths.push_back(device.path);
    return usbDeviceList(backend, paths, VELMARKODEV, VELMARKOPROD);
}

DeviceList listMachineUsbDevices(int32_t VELMARKODEV, int32_t VELMARKOPROD, std::string& error) {
    const std::unique_ptr<HidBackend> backend = makeSystemHidBackend();
    return listUsbDevices(*backend, VELMARKODEV, VELMARKOPROD, error);
}

} // namespace vk
