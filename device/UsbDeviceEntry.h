#pragma once
// The USB side of the device list: which HID devices a format file lets into the list, the text
// of a device's entry, and which devices the connect step accepts as the board.
#include <cstdint>
#include <string>

namespace vk {

// The board's vendor id, and the product id it shows while its bootloader runs.
inline constexpr int32_t kBoardVendorId = 0x04D8;
inline constexpr int32_t kBootloaderProductId = 0x003C;

// The box of a connect that found a bootloader or a foreign device.
inline constexpr const char* kNotTheBoardText = "Bootloader detected. Reset the Velmarko2 board";
inline constexpr const char* kNotTheBoardTitle = "WARNING";

// One USB entry of the device list.
struct UsbDeviceEntry {
    std::string text;    // "Controller 1.2.0 VID 04D8 PID 0042"
    uint16_t number = 0; // device number in the last scan (1-based)
    std::string path;    // interface path: the same device across scans
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;
    std::string serial; // empty when the device has none
};

// "PRODUCT SERIAL VID XXXX PID YYYY": the ids as at least four upper-case hexadecimal digits.
std::string usbEntryText(const std::string& product, const std::string& serial, uint16_t vendorId,
                         uint16_t productId);

// True when a device with these ids belongs in the list: a filter id of 0 ("!V" or "!P" line
// absent or 0) lets every id through.
bool usbDeviceListed(uint16_t vendorId, uint16_t productId, int32_t VELMARKODEV,
                     int32_t VELMARKOPROD);

// True for the board running its application: the board's vendor id and not the bootloader's
// product id. Anything else is refused with kNotTheBoardText.
bool isBoardApplication(int32_t vendorId, int32_t productId);

} // namespace vk
