// The hidapi backend on this machine, which may have no HID device at all.
#include "hid/hidapi/HidApiBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(HidApiBackend, EnumeratesWhateverIsPresent) {
    vk::HidApiBackend backend;
    std::vector<vk::HidDeviceInfo> devices(3); // whatever was there before is replaced
    const int count = backend.enumerate(devices);
    ASSERT_GE(count, 0);
    // The return value equals the vector's new size, and every entry has a path.
    EXPECT_EQ(static_cast<std::size_t>(count), devices.size());
    for (const vk::HidDeviceInfo& device : devices)
        EXPECT_FALSE(device.path.empty());
}

TEST(HidApiBackend, OpenOfAMissingNodeFailsWithAReason) {
    vk::HidApiBackend backend;
    EXPECT_EQ(backend.open("/dev/hidraw-that-is-not-there"), nullptr);
    EXPECT_FALSE(backend.lastError().empty());
}

TEST(HidApiBackend, NodeWithoutDescriptorGetsTheDefaultLayout) {
    // A missing node, a path that climbs out of /dev and an empty path all give the default
    // layout: the default report length both ways and no report ids.
    for (const char* path : {"/dev/hidraw-that-is-not-there", "/dev/../etc/passwd", ""}) {
        const vk::ReportLayout layout = vk::hidrawReportLayout(path);
        EXPECT_EQ(layout.caps.INPUTREPORTBYTELENGTH, vk::kDefaultReportLength) << path;
        EXPECT_EQ(layout.caps.OUTPUTREPORTBYTELENGTH, vk::kDefaultReportLength) << path;
        EXPECT_FALSE(layout.usesReportIds) << path;
    }
}

} // namespace
