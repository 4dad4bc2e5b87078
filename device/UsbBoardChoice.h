#pragma once
// A board as a front end names it, and the USB board that such a name finds in the device
// list: the one entry, or why there is none. The window (by its place in the list), "velmarko
// read --usb N", "--serial S" and "--path P" and the station (by path) all choose their board
// by it; a serial number or a path finds the same board whatever order the last scan listed the
// boards in.
#include "device/DeviceList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vk {

// One board: a TCP endpoint, or a USB board by its place in the device list (1 for the first),
// its serial number or its interface path.
struct BoardAddress {
    enum class Kind { Tcp, UsbPlace, UsbSerial, UsbPath };
    Kind kind = Kind::Tcp;
    std::string host;      // Tcp
    uint16_t port = 0;     // Tcp
    std::size_t place = 0; // UsbPlace: 1 for the first USB board
    std::string serial;    // UsbSerial
    std::string path;      // UsbPath

    static BoardAddress tcp(std::string host, uint16_t port);
    static BoardAddress usbPlace(std::size_t place);
    static BoardAddress usbSerial(std::string serial);
    static BoardAddress usbPath(std::string path);
    bool usb() const { return kind != Kind::Tcp; }
};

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

// The USB entry of `list` that `address` names (by place, serial number or path); a place beyond
// the list's USB boards is "the device list holds N USB boards". No entry for a TCP address.
UsbBoardChoice usbBoardAt(const DeviceList& list, const BoardAddress& address);

} // namespace vk
