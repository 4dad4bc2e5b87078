/*
 * Tests that usbBoardAt picks one entry of a DeviceList from a BoardAddress given by serial
 * number, path or 1-based place, or returns no entry and a reason listing what the list holds.
 * listOf builds each list from serial and path pairs in scan order. The table then runs every case
 * through the same checks: the reason text, whether an entry was chosen, its number, and that it
 * is the list's own entry.
 */
#include "device/UsbBoardChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::DeviceList;
using vk::UsbDeviceEntry;

// Boards as a scan lists them: serial number and interface path.
DeviceList listOf(const std::vector<std::pair<std::string, std::string>>& boards) {
    std::vector<UsbDeviceEntry> entries;
    for (const auto& [serial, path] : boards) {
        UsbDeviceEntry entry;
        // Numbers count from 1 in the given order (size before the push plus one), so the third
        // pair is entry 3, as usbPlace and usbEntryAt expect.
        entry.number = static_cast<uint16_t>(entries.size() + 1);
        entry.serial = serial;
        entry.path = path;
        // Same shape as usbEntryText gives for product "Controller" and ids 04D8 and 0042.
        entry.text = "Controller " + serial + " VID 04D8 PID 0042";
        entries.push_back(entry);
    }
    return DeviceList(std::move(entries));
}

// A serial number or a path names one board, whatever its place in the list; a place names the
// board there. Otherwise the reason names what the list holds, so that the user can give the
// right one.
TEST(UsbBoardChoice, AddressToTheOneEntryOrTheReason) {
    using vk::BoardAddress;
    const DeviceList two = listOf({{"1234", "sim/a"}, {"5678", "sim/b"}});
    // Entries 2 and 3 share serial "77", so only a path can tell them apart; entry 1 keeps a
    // serial of its own.
    const DeviceList twins = listOf({{"1234", "sim/a"}, {"77", "sim/b"}, {"77", "sim/c"}});
    // The first board has an empty serial, which the reasons show as "(no serial number)".
    const DeviceList unnamed = listOf({{"", "sim/a"}, {"5678", "sim/b"}});
    const DeviceList lowerCase = listOf({{"ab1", "sim/a"}});
    // An empty list: every kind of address then gets "no USB board found".
    const DeviceList none;
    struct Case {
        const char* what;
        // A reference to one of the lists above, which all outlive the case vector.
        const DeviceList& list;
        BoardAddress address;
        // Matches UsbDeviceEntry::number, which listOf starts at 1, so 0 cannot be a real entry.
        int number; // the entry chosen; 0 for none
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"serial of the first", two, BoardAddress::usbSerial("1234"), 1, ""},
        {"serial of the second", two, BoardAddress::usbSerial("5678"), 2, ""},
        {"serial beside twins", twins, BoardAddress::usbSerial("1234"), 1, ""},
        {"unknown serial", two, BoardAddress::usbSerial("9"), 0,
         "no board with serial \"9\"; boards found: 1234, 5678"},
        {"serial is matched exactly", two, BoardAddress::usbSerial("123"), 0,
         "no board with serial \"123\"; boards found: 1234, 5678"},
        {"serial is matched with its case", lowerCase, BoardAddress::usbSerial("AB1"), 0,
         "no board with serial \"AB1\"; boards found: ab1"},
        {"board without a serial number", unnamed, BoardAddress::usbSerial("1"), 0,
         "no board with serial \"1\"; boards found: (no serial number), 5678"},
        {"two boards of one serial", twins, BoardAddress::usbSerial("77"), 0,
         "2 boards with serial \"77\", at sim/b, sim/c (--path P names one of them)"},
        {"no board, by serial", none, BoardAddress::usbSerial("1234"), 0, "no USB board found"},
        {"path", twins, BoardAddress::usbPath("sim/c"), 3, ""},
        {"path of a board without a serial number", unnamed, BoardAddress::usbPath("sim/a"), 1, ""},
        {"unknown path", two, BoardAddress::usbPath("sim/c"), 0,
         "no board with path \"sim/c\"; paths found: sim/a, sim/b"},
        {"path is matched exactly", two, BoardAddress::usbPath("sim/"), 0,
         "no board with path \"sim/\"; paths found: sim/a, sim/b"},
        {"no board, by path", none, BoardAddress::usbPath("sim/a"), 0, "no USB board found"},
        {"place of the first", twins, BoardAddress::usbPlace(1), 1, ""},
        {"place of the last", twins, BoardAddress::usbPlace(3), 3, ""},
        {"place beyond the list", two, BoardAddress::usbPlace(3), 0,
         "the device list holds 2 USB boards"},
        {"place 0", two, BoardAddress::usbPlace(0), 0, "the device list holds 2 USB boards"},
        {"no board, by place", none, BoardAddress::usbPlace(1), 0, "no USB board found"},
        {"a TCP endpoint", two, BoardAddress::tcp("127.0.0.1", 10001), 0,
         "a TCP board is no USB board"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const vk::UsbBoardChoice choice = vk::usbBoardAt(test.list, test.address);
        EXPECT_EQ(choice.reason, test.reason);
        if (test.number == 0) {
            EXPECT_EQ(choice.entry, nullptr);
        } else {
            // ASSERT returns from the test, so a null entry is never dereferenced below.
            ASSERT_NE(choice.entry, nullptr);
            EXPECT_EQ(choice.entry->number, test.number);
            // Pointer equality shows the choice points into test.list itself, not into a copy.
            EXPECT_EQ(choice.entry, test.list.usbEntryAt(test.number)); // in the list itself
        }
    }
}

} // namespace
