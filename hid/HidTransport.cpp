/*
 * Wraps one THidDevice as a Transport. open() hooks and connects the device, then reports the
 * outcome later from the event loop. received() and disconnected() come from the device's own
 * signals. The attempt counter, raised by each close(), keeps outcomes of earlier opens from being
 * reported, and the closing flag keeps a disconnect caused by close() from being reported.
 */
#include "hid/HidTransport.h"

#include "hid/EUSBException.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"

namespace vk {

HidTransport::HidTransport(THidDevices& devices, THidDevice& device, uint16_t deviceNumber,
                           QObject* parent)
    : Transport(parent), m_devices(devices), m_device(device), m_deviceNumber(deviceNumber) {
    m_onData = connect(&m_device, &THidDevice::OnHidData, this, [this](uint8_t, THidData data) {
        data[8] = 0; // byte 8 never travels
        emit received(data);
    });
    m_onDisconnect = connect(&m_device, &THidDevice::OnDisconnect, this, [this] {
        if (!m_closing)
            emit disconnected();
    });
}

HidTransport::~HidTransport() {
    // The connections are dropped first, so the OnDisconnect that close() raises reaches no lambda
    // of a transport that is being destroyed.
    disconnect(m_onData);
    disconnect(m_onDisconnect);
    close();
}

void HidTransport::open() {
    // close() raises m_attempt, so an outcome still queued from an earlier open() is dropped.
    close();
    if (m_device.HidDevices() != &m_devices)
        m_device.SETHIDDEVICES(&m_devices);
    QString failure;
    try {
        m_device.CONNECT(m_deviceNumber);
    } catch (const EUSBException& e) {
        failure = QString::fromStdString(e.what());
    }
    // CONNECT can return without throwing and without connecting, so that case gets the
    // not-available text as well.
    if (failure.isEmpty() && !m_device.GETCONNECTED())
        failure = QString::fromStdString(deviceNotAvailableText(m_deviceNumber));
    // Copied into the queued call, which compares it with m_attempt when it runs.
    const uint64_t attempt = m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, failure, attempt] {
            // Closed or opened again since; or lost already, which disconnected() reported.
            if (attempt != m_attempt || (failure.isEmpty() && !m_device.GETCONNECTED()))
                return;
            if (failure.isEmpty())
                emit connected();
            else
                emit errorOccurred(failure);
        },
        Qt::QueuedConnection);
}

void HidTransport::close() {
    ++m_attempt;
    m_closing = true;
    m_device.DISCONNECT();
    m_closing = false;
}

bool HidTransport::isOpen() const {
    return m_device.GETCONNECTED();
}

void HidTransport::send(const THidData& message) {
    if (m_device.GETCONNECTED())
        m_device.SENDDATA(0, message);
}

} // namespace vk
