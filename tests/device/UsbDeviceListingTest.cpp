// The device list straight from a HID backend, as "velmarko devices" prints it without an event
// loop: the machine's own backend (hid.dll under Windows, which may offer no device at all), and
// a backend that cannot list its devices. The rules of the entries themselves are run against
// simulated boards by the command's tests.
#include "device/UsbDeviceListing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UsbDeviceListing, MachineDevicesEndWithTheTcpEntry) {
    std::string error = "before";
    const vk::DeviceList all = vk::listMachineUsbDevices(0, 0, error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(all.size(), all.usbEntries().size() + 1);
    EXPECT_EQ(all.texts().back(), vk::DeviceList::kTcpEntryText);
    uint16_t previous = 0;
    for (const vk::UsbDeviceEntry& entry : all.usbEntries()) {
        EXPECT_GT(entry.number, previous) << "scan order";
        previous = entry.number;
        EXPECT_EQ(entry.text,
                  vk::usbEntryText(entry.product, entry.serial, entry.vendorId, entry.productId));
    }
    // Ids that no device has leave the TCP entry alone.
    const vk::DeviceList none = vk::listMachineUsbDevices(0xFFFE, 0xFFFE, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(none.texts(), std::vector<std::string>{vk::DeviceList::kTcpEntryText});
}

class UnlistableBackend : public vk::HidBackend {
public:
    int enumerate(std::vector<vk::HidDeviceInfo>& devices) override {
        devices.clear();
        return -1;
    }
    std::unique_ptr<vk::HidHandle> open(const std::string&) override { return nullptr; }
    std::string lastError() const override { return "the HID devices cannot be listed"; }
};

TEST(UsbDeviceListing, ABackendThatCannotListSaysWhyAndLeavesTheTcpEntry) {
    UnlistableBackend backend;
    std::string error;
    const vk::DeviceList list = vk::listUsbDevices(backend, 0, 0, error);
    EXPECT_EQ(error, "the HID devices cannot be listed");
    EXPECT_EQ(list.texts(), std::vector<std::string>{vk::DeviceList::kTcpEntryText});
}

} // namespace
