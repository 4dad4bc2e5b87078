/*
 * Checks how a USB entry's text is built, which vendor and product ids a filter lets into the
 * list, and which ids count as the board's application.
 */
#include "device/UsbDeviceEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(UsbDeviceEntry, TextShowsTheIdsAsFourUpperCaseHexDigits) {
    EXPECT_EQ(vk::usbEntryText("Controller", "1.2.0", 0x04D8, 0x0042),
              "Controller 1.2.0 VID 04D8 PID 0042");
    // An empty serial still leaves both spaces, and 0x7 is padded to 0007.
    EXPECT_EQ(vk::usbEntryText("Ctl", "", 0xABCD, 0x7), "Ctl  VID ABCD PID 0007");
}

TEST(UsbDeviceEntry, FilterAndBoardCheck) {
    struct Case {
        uint16_t vendor, product;
        // A filter id of 0 places no limit on that id, as the 0x1234 cases show.
        int32_t filterVendor, filterProduct;
        bool listed;
    };
    for (const Case& c :
         {Case{0x04D8, 0x42, 0, 0, true}, Case{0x1234, 0x42, 0, 0, true},
          Case{0x04D8, 0x99, 0x04D8, 0, true}, Case{0x1234, 0x42, 0x04D8, 0, false},
          Case{0x04D8, 0x42, 0x04D8, 0x42, true}, Case{0x04D8, 0x3C, 0x04D8, 0x42, false},
          Case{0x1234, 0x42, 0, 0x42, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.product << " filter "
                                        << c.filterVendor << ":" << c.filterProduct);
        EXPECT_EQ(vk::usbDeviceListed(c.vendor, c.product, c.filterVendor, c.filterProduct),
                  c.listed);
    }
    // Only vendor 04D8 with product 0042 counts; any other product or vendor does not.
    EXPECT_TRUE(vk::isBoardApplication(0x04D8, 0x0042));
    EXPECT_FALSE(vk::isBoardApplication(0x04D8, 0x003C)); // the bootloader
    EXPECT_FALSE(vk::isBoardApplication(0x1234, 0x0042)); // another vendor
    EXPECT_FALSE(vk::isBoardApplication(0, 0));
}

} // namespace
