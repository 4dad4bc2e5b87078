/*
 * Turns the scanned USB entries into the list's texts, maps 1-based positions to USB entries, and
 * picks which entry stays chosen after a rescan.
 */
#include "device/DeviceList.h"

namespace vk {

std::vector<std::string> DeviceList::texts() const {
    std::vector<std::string> result;
    result.reserve(size());
    for (const UsbDeviceEntry& entry : m_usb)
        result.push_back(entry.text);
    result.emplace_back(kTcpEntryText);
    return result;
}

const UsbDeviceEntry* DeviceList::usbEntryAt(int64_t position) const {
    // Position 1 is m_usb[0]; with two USB entries, position 3 is the TCP entry and gives nullptr.
    if (position < 1 || static_cast<uint64_t>(position) > m_usb.size())
        return nullptr;
    return &m_usb[static_cast<std::size_t>(position - 1)];
}

int entryChosenAfterRebuild(const DeviceList& rebuilt, const DeviceListChoice& before) {
    if (before.tcpEntry && !before.usbConnected)
        return static_cast<int>(rebuilt.size()) - 1;
    // The connected board's path wins over the chosen one.
    const std::string& path =
        before.connectedPath.empty() ? before.chosenPath : before.connectedPath;
    const std::vector<UsbDeviceEntry>& usb = rebuilt.usbEntries();
    if (!path.empty())
        for (std::size_t i = 0; i < usb.size(); ++i)
            if (usb[i].path == path)
                return static_cast<int>(i);
    return usb.empty() ? -1 : 0;
}

} // namespace vk
