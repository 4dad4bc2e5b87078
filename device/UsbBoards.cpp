/*
 * Owns one HID platform, the list component built over its backend, and a single device component,
 * and forwards their signals. scan refreshes the list component and builds the device list from
 * its paths. link makes a transport over both components for one device number.
 */
#include "device/UsbBoards.h"

#include "device/UsbDeviceListing.h"
#include "hid/DeviceChangeNotifier.h"
#include "hid/HidTransport.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"

namespace vk {

UsbBoards::UsbBoards(HidPlatform platform, MessageSink* usbErrors, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)),
      m_devices(std::make_unique<THidDevices>(*m_platform.backend)),
      m_device(std::make_unique<THidDevice>()) {
    m_device->setMessageSink(usbErrors);
    m_devices->setNotifier(m_platform.notifier.get());
    connect(m_devices.get(), &THidDevices::OnDeviceChange, this, &UsbBoards::deviceChange);
    if (m_platform.notifier)
        connect(m_platform.notifier.get(), &DeviceChangeNotifier::sourceProblem, this,
                [this](const std::string& reason) {
                    emit platformProblem(std::string(kHidSimulationVariable) + ": " + reason);
                });
}

UsbBoards::~UsbBoards() {
    // The device is disconnected while it still exists, then destroyed. After the body, m_devices
    // and then m_platform go in reverse declaration order, so the backend outlives both
    // components.
    m_device->DISCONNECT();
    m_device.reset();
}

DeviceList UsbBoards::scan(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    m_devices->CHECKHIDDEVICES();
    // The device numbers of the list component, which the link to a board takes.
    std::vector<std::string> paths;
    // Device number N goes to paths[N - 1], and usbDeviceList turns that position back into the
    // entry's number.
    for (uint16_t number = 1; number <= m_devices->GETNUMBEROFHIDDEVICES(); ++number)
        paths.push_back(m_devices->GETDEVICEPATH(number));
    return usbDeviceList(m_devices->backend(), paths, VELMARKODEV, VELMARKOPROD);
}

std::unique_ptr<Transport> UsbBoards::link(uint16_t number) {
    return std::make_unique<HidTransport>(*m_devices, *m_device, number);
}

bool UsbBoards::deviceConnected() const {
    return m_device->GETCONNECTED();
}

std::string UsbBoards::connectedPath() const {
    return m_device->GETCONNECTED() ? m_device->devicePath() : std::string();
}

} // namespace vk
