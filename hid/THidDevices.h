#pragma once
// The list of HID interfaces on the machine: a table of interface paths from the last scan,
// queries by device number, the devices hooked to it, and the check after a device change that
// raises OnDeviceChange when the number of interfaces changed. All of it on the GUI thread.
#include "hid/HidBackend.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vk {

class DeviceChangeNotifier;
class THidDevice;

class THidDevices : public QObject {
    Q_OBJECT
public:
    // Does not scan: the count is 0 until CHECKHIDDEVICES. The backend outlives the component.
    explicit THidDevices(HidBackend& backend, QObject* parent = nullptr);
    // Unhooks every hooked device without calling it.
    ~THidDevices() override;
    THidDevices(const THidDevices&) = delete;
    THidDevices& operator=(const THidDevices&) = delete;

    // Runs CHECKDEVICECHANGE on each change the notifier reports (none: no notifications).
    void setNotifier(DeviceChangeNotifier* notifier);

    HidBackend& backend() const { return m_backend; }

    // Scans (the count is 0 when the list cannot be had), then re-checks every hooked device,
    // first hooked first. Raises no event.
    void CHECKHIDDEVICES();

    uint16_t GETNUMBEROFHIDDEVICES() const { return static_cast<uint16_t>(m_count); }

    // The interface path of a device number; "" for 0 or a number above the count.
    std::string GETDEVICEPATH(uint16_t DEVICENR) const;

    // Each opens the device and closes it again. Throw EUSBException "Device N is not
    // available." for 0 or a number above the count. When the device cannot be opened the ids
    // are 0, the product string "", and the serial number query throws "Could not open device
    // N"; when the device cannot answer, 0 or "".
    uint16_t GETVENDORID(uint16_t DEVICENR) const;
    uint16_t GETPRODUCTID(uint16_t DEVICENR) const;
    std::string GETPRODUCTSTRING(uint16_t DEVICENR) const;
    std::string GETSERIALNUMBERSTRING(uint16_t DEVICENR) const;

    // Appends the device to the hook list (no check for duplicates) and records this component
    // in it; UNHOOKHIDDEVICE removes it and records none.
    void HOOKHIDDEVICE(THidDevice* HIDDEVICE);
    void UNHOOKHIDDEVICE(THidDevice* HIDDEVICE);

    // The check after a device change: ten scans, then OnDeviceChange when the count differs
    // from before. True when it raised OnDeviceChange.
    bool CHECKDEVICECHANGE();

signals:
    void OnDeviceChange();

private:
    // The device opened for a query; nullptr when the open fails. Throws for a number with no
    // device.
    std::unique_ptr<HidHandle> openForQuery(uint16_t DEVICENR) const;

    HidBackend& m_backend;
    uint32_t m_count = 0;                      // interfaces found by the last scan
    std::vector<std::string> m_HIDDEVICENAME;  // [n - 1]: path of device number n
    std::vector<THidDevice*> m_FHIDDEVICELIST; // hooked devices, not owned
};

// "Device N is not available."
std::string deviceNotAvailableText(uint16_t DEVICENR);

} // namespace vk
