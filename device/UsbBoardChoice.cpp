#include "device/UsbBoardChoice.h"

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
        if (!serials)
            text += entry->path;
        else
            text += entry->serial.empty() ? std::string("(no serial number)") : entry->serial;
    }
    return text;
}

std::vector<const UsbDeviceEntry*> everyEntry(const DeviceList& list) {
    std::vector<const UsbDeviceEntry*> entries;
    for (const UsbDeviceEntry& entry : list.usbEntries())
        entries.push_back(&entry);
    return entries;
}

} // namespace

UsbBoardChoice usbBoardBySerial(const DeviceList& list, const std::string& serial) {
    UsbBoardChoice choice;
    if (list.usbEntries().empty()) {
        choice.reason = kNoBoardText;
        return choice;
    }
    std::vector<const UsbDeviceEntry*> matches;
    for (const UsbDeviceEntry& entry : list.usbEntries())
        if (entry.serial == serial)
            matches.push_back(&entry);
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

} // namespace vk
