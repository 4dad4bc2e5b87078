/*
 * Formats the text of a USB entry and decides by vendor and product id which devices enter the
 * list and which one is accepted as the board.
 */
#include "device/UsbDeviceEntry.h"

#include <cstdio>

namespace vk {

std::string usbEntryText(const std::string& product, const std::string& serial, uint16_t vendorId,
                         uint16_t productId) {
    char ids[32];
    // Example: vendor 0x4D8 and product 0x42 give " VID 04D8 PID 0042".
    std::snprintf(ids, sizeof ids, " VID %.4X PID %.4X", static_cast<unsigned>(vendorId),
                  static_cast<unsigned>(productId));
    return product + " " + serial + ids;
}

bool usbDeviceListed(uint16_t vendorId, uint16_t productId, int32_t VELMARKODEV,
                     int32_t VELMARKOPROD) {
    // The ids are compared as int32, so a filter above 65535 never matches any device.
    if (VELMARKODEV != 0 && vendorId != VELMARKODEV)
        return false;
    return VELMARKOPROD == 0 || productId == VELMARKOPROD;
}

bool isBoardApplication(int32_t vendorId, int32_t productId) {
    return vendorId == kBoardVendorId && productId != kBootloaderProductId;
}

} // namespace vk
