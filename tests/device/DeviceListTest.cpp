#include "device/DeviceList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::DeviceList;
using vk::DeviceListChoice;
using vk::UsbDeviceEntry;

DeviceList listOf(const std::vector<std::string>& paths) {
    std::vector<UsbDeviceEntry> entries;
    for (const std::string& path : paths) {
        UsbDeviceEntry entry;
        entry.number = static_cast<uint16_t>(entries.size() + 1);
        entry.path = path;
        entry.text = "Controller " + path;
        entries.push_back(entry);
    }
    return DeviceList(std::move(entries));
}

// The entry a rebuild keeps chosen: the TCP entry while no board is connected, else the
// connected board's entry, else the device chosen before under its new number, else the first
// USB entry. A device is followed by its path, never by its old position.
TEST(DeviceList, EntryChosenAfterRebuild) {
    struct Case {
        const char* what;
        std::vector<std::string> rebuilt;
        DeviceListChoice before;
        int chosen;
    };
    const std::vector<Case> cases = {
        {"TCP entry stays", {"a", "b"}, {true, "", false, ""}, 2},
        {"TCP entry alone stays", {}, {true, "", false, ""}, 0},
        {"TCP entry gives way to the connected board", {"a", "b"}, {true, "", true, "b"}, 1},
        {"chosen device moved up", {"b", "c"}, {false, "b", false, ""}, 0},
        {"chosen device moved down", {"c", "a", "b"}, {false, "b", false, ""}, 2},
        {"connected board over the chosen entry", {"a", "b"}, {false, "a", true, "b"}, 1},
        {"chosen device went away: first entry", {"c", "d"}, {false, "b", false, ""}, 0},
        {"nothing chosen: first entry", {"a"}, {false, "", false, ""}, 0},
        {"only the TCP entry: none", {}, {false, "b", false, ""}, -1},
        {"connected board gone, list empty: none", {}, {true, "", true, "b"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vk::entryChosenAfterRebuild(listOf(c.rebuilt), c.before), c.chosen);
    }
}

} // namespace
