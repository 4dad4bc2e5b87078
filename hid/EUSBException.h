#pragma once
// The error of the USB HID layer: a device number with no device, a device that cannot be
// opened, a query while not connected. It carries only its message text.
#include <stdexcept>
#include <string>

namespace vk {

class EUSBException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vk
