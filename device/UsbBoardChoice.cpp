/*
 * Finds the one USB entry of a device list that a board address names, or builds the text that
 * says why there is none. usbBoardAt dispatches on the address kind: serial numbers and paths go
 * to usbBoardBySerial and usbBoardByPath, and a place is looked up directly through the list's
 * usbEntryAt. Every path fills a UsbBoardChoice whose entry points at an entry of `list`. The four
 * BoardAddress factories set only the fields of their own kind and leave the others at their
 * defaults.
 */
#include "device/UsbBoardChoice.h"

#include <utility>
#include <vector>

namespace vk {
namespace {

constexpr const char* kNoBoardText = "no USB board found";

// "a, b, c": each entry's serial number, or its path.
std::string joined(const std::vector<const UsbDeviceEntry*>& entries, bool serials) {
    std::string text;
    for (const UsbDeviceEntry* entry : entries) {
        if (!text.empty())
            text += ", ";
        // When `serials` is set, a board without a serial number still gets a name in the text, so
        // the names stay one per board.
        if (!serials)
            text += entry->path;
        else
            text += entry->serial.empty() ? std::string("(no serial number)") : entry->serial;
    }
    return text;
}

// Used only for the texts of failed lookups, which name every board that was found.
std::vector<const UsbDeviceEntry*> everyEntry(const DeviceList& list) {
    std::vector<const UsbDeviceEntry*> entries;
    for (const UsbDeviceEntry& entry : list.usbEntries())
        entries.push_back(&entry);
    return entries;
}

} // namespace

UsbBoardChoice usbBoardBySerial(const DeviceList& list, const std::string& serial) {
    UsbBoardChoice choice;
    // An empty list gets one short text instead of "boards found: " with nothing after it.
    if (list.usbEntries().empty()) {
        choice.reason = kNoBoardText;
        return choice;
    }
    std::vector<const UsbDeviceEntry*> matches;
    // The loop checks every entry rather than stopping at the first match, so duplicate serial
    // numbers are counted. An empty `serial` matches each board that has none.
    for (const UsbDeviceEntry& entry : list.usbEntries())
        if (entry.serial == serial)
            matches.push_back(&entry);
    // Example: two boards with serial "A1" at paths p1 and p2 give no entry and the reason "2
    // boards with serial "A1", at p1, p2 (--path P names one of them)".
    if (matches.size() == 1) {
        choice.entry = matches.front();
    } else if (matches.empty()) {
        choice.reason = "no board with serial \"" + serial +
                        "\"; boards found: " + joined(everyEntry(list), true);
    } else {
        // Identical boards are told apart by their paths; which one was meant is not for the
        // command to guess.
        choice.reason = std::to_string(matches.size()) + " boards with serial \"" + serial +
                        "\", at " + joined(matches, false) + " (--path P names one of them)";
    }
    return choice;
}

UsbBoardChoice usbBoardByPath(const DeviceList& list, const std::string& path) {
    UsbBoardChoice choice;
    if (list.usbEntries().empty()) {
        choice.reason = kNoBoardText;
        return choice;
    }
    // Paths are compared as whole strings, and the first equal one is chosen.
    for (const UsbDeviceEntry& entry : list.usbEntries()) {
        if (entry.path == path) {
            choice.entry = &entry;
            return choice;
        }
    }
    choice.reason =
        "no board with path \"" + path + "\"; paths found: " + joined(everyEntry(list), false);
    return choice;
}

// The kind stays at its default, Tcp.
BoardAddress BoardAddress::tcp(std::string host, uint16_t port) {
    BoardAddress address;
    address.host = std::move(host);
    address.port = port;
    return address;
}

// The place is stored 1-based, and usbBoardAt passes it unchanged to usbEntryAt.
BoardAddress BoardAddress::usbPlace(std::size_t place) {
    BoardAddress address;
    address.kind = Kind::UsbPlace;
    address.place = place;
    return address;
}

BoardAddress BoardAddress::usbSerial(std::string serial) {
    BoardAddress address;
    address.kind = Kind::UsbSerial;
    address.serial = std::move(serial);
    return address;
}

BoardAddress BoardAddress::usbPath(std::string path) {
    BoardAddress address;
    address.kind = Kind::UsbPath;
    address.path = std::move(path);
    return address;
}

UsbBoardChoice usbBoardAt(const DeviceList& list, const BoardAddress& address) {
    switch (address.kind) {
    case BoardAddress::Kind::Tcp:
        // Answered without looking at the list at all.
        return {nullptr, "a TCP board is no USB board"};
    case BoardAddress::Kind::UsbSerial:
        return usbBoardBySerial(list, address.serial);
    case BoardAddress::Kind::UsbPath:
        return usbBoardByPath(list, address.path);
    case BoardAddress::Kind::UsbPlace:
        // The place case leaves the switch and continues with the lookup below it.
        break;
    }
    UsbBoardChoice choice;
    choice.entry = list.usbEntryAt(static_cast<int64_t>(address.place));
    // When usbEntryAt gives nothing, the reason depends on how many boards the list holds: place 3
    // in a list of one board gives "the device list holds 1 USB board" (no "s"), and an empty list
    // gives kNoBoardText.
    if (!choice.entry) {
        const std::size_t boards = list.usbEntries().size();
        choice.reason = boards == 0 ? std::string(kNoBoardText)
                                    : "the device list holds " + std::to_string(boards) +
                                          " USB board" + (boards == 1 ? "" : "s");
    }
    return choice;
}

} // namespace vk
