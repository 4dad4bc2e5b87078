#pragma once
// The entries of the device list in their order: the USB boards of the last scan that the format
// file's ids let in, in scan order, then the TCP entry, always last. The window shows them and
// "velmarko devices" prints them; an entry's position (1 for the first) is what "--usb N" takes.
#include "device/UsbDeviceEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

class DeviceList {
public:
    // The last entry's text. The TCP entry is told by its position, never by this text.
    static constexpr const char* kTcpEntryText = "Tcp connection";

    DeviceList() = default;
    explicit DeviceList(std::vector<UsbDeviceEntry> usbEntries) : m_usb(std::move(usbEntries)) {}

    const std::vector<UsbDeviceEntry>& usbEntries() const { return m_usb; }
    // Every entry, the TCP entry included.
    std::size_t size() const { return m_usb.size() + 1; }
    // The texts of every entry in list order, "Tcp connection" last.
    std::vector<std::string> texts() const;
    // The USB entry at `position` (1 for the first entry); nullptr for 0, a negative number,
    // the TCP entry and anything beyond it.
    const UsbDeviceEntry* usbEntryAt(int64_t position) const;

private:
    std::vector<UsbDeviceEntry> m_usb;
};

// What the device list had chosen just before it is rebuilt from a new scan.
struct DeviceListChoice {
    bool tcpEntry = false;     // the TCP entry was chosen
    std::string chosenPath;    // interface path of the chosen USB entry; "" for none
    bool usbConnected = false; // a USB board is connected
    std::string connectedPath; // interface path of the connected board; "" for none
};

// The entry chosen in `rebuilt` (0 for the first entry), -1 for none. The TCP entry stays chosen
// while no USB board is connected: it is always there, and choosing it anew would put the
// default endpoint over the one typed. Otherwise the connected board's entry is chosen, else
// the entry of the device chosen before (found by its interface path, under its new number),
// else the first USB entry; none when the list holds only the TCP entry.
int entryChosenAfterRebuild(const DeviceList& rebuilt, const DeviceListChoice& before);

} // namespace vk
