#pragma once
// The USB side of the connection: the HID platform (hidapi with the udev monitor, or the virtual
// boards of VELMARKO_HID_SIM), the list component with its change notification, the one device
// component, the device list's USB entries and the link to one of them.
#include "device/DeviceList.h"
#include "hid/HidPlatform.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vk {

class MessageSink;
class THidDevice;
class THidDevices;
class Transport;

class UsbBoards : public QObject {
    Q_OBJECT
public:
    // Takes the platform over; "USB Error" boxes of the device go to `usbErrors` (not owned).
    explicit UsbBoards(HidPlatform platform, MessageSink* usbErrors, QObject* parent = nullptr);
    // The device is disconnected first: no report is delivered afterwards.
    ~UsbBoards() override;

    // Why the platform works only in part (no udev monitor, a bad simulated boards' file);
    // empty when it works.
    const std::string& platformError() const { return m_platform.error; }
    // What a user should know of the platform although it works (HidPlatform::notice).
    const std::string& platformNotice() const { return m_platform.notice; }
    bool simulated() const { return m_platform.simulated; }

    // A fresh scan, then the device list: the USB entries in scan order, the devices whose ids
    // the filter lets in (0: any), each with its text and device number, and the TCP entry
    // last, by the rules of usbDeviceList (device/UsbDeviceListing.h), which "velmarko devices"
    // follows too.
    DeviceList scan(int32_t VELMARKODEV, int32_t VELMARKOPROD);

    // The link to device number `number` (opened by its owner).
    std::unique_ptr<Transport> link(uint16_t number);

    // The device component, and whether it is connected.
    THidDevice& device() const { return *m_device; }
    bool deviceConnected() const;
    // Interface path of the connected device; "" when none.
    std::string connectedPath() const;

signals:
    // The number of HID devices changed (a board was plugged in or removed).
    void deviceChange();
    // The simulated boards' file was rewritten but cannot be used, and why ("VELMARKO_HID_SIM:
    // FILE: not JSON ..."); the boards stay as they were.
    void platformProblem(const std::string& reason);

private:
    HidPlatform m_platform;
    std::unique_ptr<THidDevices> m_devices;
    std::unique_ptr<THidDevice> m_device;
};

} // namespace vk
