#include "device/UsbBoards.h"

#include "hid/DeviceChangeNotifier.h"
#include "hid/EUSBException.h"
#include "hid/HidTransport.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"

#include <exception>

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
    m_device->DISCONNECT();
    m_device.reset();
}

DeviceList UsbBoards::scan(int32_t VELMARKODEV, int32_t VELMARKOPROD) {
    m_devices->CHECKHIDDEVICES();
    std::vector<UsbDeviceEntry> entries;
    const uint16_t count = m_devices->GETNUMBEROFHIDDEVICES();
    for (uint16_t number = 1; number <= count; ++number) {
        try {
            UsbDeviceEntry entry;
            entry.number = number;
            entry.path = m_devices->GETDEVICEPATH(number);
            entry.vendorId = m_devices->GETVENDORID(number);
            entry.productId = m_devices->GETPRODUCTID(number);
            if (!usbDeviceListed(entry.vendorId, entry.productId, VELMARKODEV, VELMARKOPROD))
                continue;
            entry.product = m_devices->GETPRODUCTSTRING(number);
            entry.serial = m_devices->GETSERIALNUMBERSTRING(number);
            entry.text = usbEntryText(entry.product, entry.serial, entry.vendorId, entry.productId);
            entries.push_back(std::move(entry));
        } catch (const std::exception&) {
            // A device that cannot be asked is left out; the others are listed.
        }
    }
    return DeviceList(std::move(entries));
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
