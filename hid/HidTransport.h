#pragma once
// The USB link to a board: a Transport over the one THidDevice, so that the connection owner
// uses it as it uses the TCP link. Each message goes out as an output report with report id 0;
// each input report comes back as an answer.
#include "link/Transport.h"

#include <QMetaObject>

#include <cstdint>

namespace vk {

class THidDevice;
class THidDevices;

class HidTransport : public Transport {
    Q_OBJECT
public:
    // The link to device number `deviceNumber` of `devices`, through `device`. Neither is
    // owned; both outlive the transport. Nothing happens until open().
    HidTransport(THidDevices& devices, THidDevice& device, uint16_t deviceNumber,
                 QObject* parent = nullptr);
    ~HidTransport() override;

    // Hooks the device to the list and connects it. The outcome comes from the event loop:
    // connected(), or errorOccurred() with the text of the failure ("Device 3 is not
    // available.", "Could not connect to device 3").
    void open() override;
    // Disconnects the device; reports nothing.
    void close() override;
    bool isOpen() const override;
    // SENDDATA with report id 0. A failed write shows its "USB Error" box, disconnects the
    // device and ends in disconnected().
    void send(const THidData& message) override;

    THidDevice& device() const { return m_device; }
    uint16_t deviceNumber() const { return m_deviceNumber; }

private:
    THidDevices& m_devices;
    THidDevice& m_device;
    uint16_t m_deviceNumber;
    bool m_closing = false; // close() runs: the device's disconnect is not reported
    uint64_t m_attempt = 0; // an outcome of an earlier open() is not reported
    QMetaObject::Connection m_onData;
    QMetaObject::Connection m_onDisconnect;
};

} // namespace vk
