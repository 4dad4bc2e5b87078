/*
 * Keeps the interface paths of the last scan and answers queries by device number, opening a fresh
 * handle for each query. It keeps the hooked THidDevice list in step with each device's back
 * pointer. After every scan, each hooked device re-finds itself by its path. A device-change
 * notification runs CHECKDEVICECHANGE, which scans ten times and emits OnDeviceChange only when
 * the count changed and something is connected to that signal.
 */
#include "hid/THidDevices.h"

#include "hid/DeviceChangeNotifier.h"
#include "hid/EUSBException.h"
#include "hid/THidDevice.h"

#include <QMetaMethod>

#include <algorithm>
#include <limits>

namespace vk {
namespace {

// Scans of one device-change check: a device that is still settling shows up in a later one.
constexpr int kScansPerChange = 10;

} // namespace

std::string deviceNotAvailableText(uint16_t DEVICENR) {
    return "Device " + std::to_string(DEVICENR) + " is not available.";
}

THidDevices::THidDevices(HidBackend& backend, QObject* parent)
    : QObject(parent), m_backend(backend) {}

THidDevices::~THidDevices() {
    // Clears the back pointers, so devices that outlive the list no longer reach it.
    for (THidDevice* device : m_FHIDDEVICELIST)
        device->m_FHIDDEVICES = nullptr;
}

void THidDevices::setNotifier(DeviceChangeNotifier* notifier) {
    if (notifier)
        connect(notifier, &DeviceChangeNotifier::deviceNodesChanged, this,
                &THidDevices::CHECKDEVICECHANGE);
}

void THidDevices::CHECKHIDDEVICES() {
    // Reset first, so a failed enumeration leaves a count of 0 and the old paths cannot be
    // reached.
    m_count = 0;
    std::vector<HidDeviceInfo> devices;
    // A result of zero or below counts as no devices.
    if (m_backend.enumerate(devices) > 0) {
        // Device numbers are 16-bit: interfaces beyond the 65535th are not listed.
        const std::size_t count =
            std::min<std::size_t>(devices.size(), std::numeric_limits<uint16_t>::max());
        // 70000 interfaces would give 65535 entries, the highest 16-bit device number.
        m_HIDDEVICENAME.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_HIDDEVICENAME[i] = devices[i].path;
        m_count = static_cast<uint32_t>(count);
    }
    // A device may unhook itself when it disconnects: walk a copy.
    const std::vector<THidDevice*> hooked = m_FHIDDEVICELIST;
    for (THidDevice* device : hooked)
        device->DEVICELISTCHANGE();
}

std::string THidDevices::GETDEVICEPATH(uint16_t DEVICENR) const {
    if (DEVICENR == 0 || DEVICENR > m_count)
        return "";
    // Device number 1 is entry 0.
    return m_HIDDEVICENAME[DEVICENR - 1];
}

std::unique_ptr<HidHandle> THidDevices::openForQuery(uint16_t DEVICENR) const {
    if (DEVICENR == 0 || DEVICENR > m_count)
        throw EUSBException(deviceNotAvailableText(DEVICENR));
    return m_backend.open(m_HIDDEVICENAME[DEVICENR - 1]);
}

uint16_t THidDevices::GETVENDORID(uint16_t DEVICENR) const {
    const std::unique_ptr<HidHandle> handle = openForQuery(DEVICENR);
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // A failed open or query gives 0, which looks the same as a real id of 0.
    if (!handle || handle->attributes(vendorId, productId) < 0)
        return 0;
    return vendorId;
}

uint16_t THidDevices::GETPRODUCTID(uint16_t DEVICENR) const {
    const std::unique_ptr<HidHandle> handle = openForQuery(DEVICENR);
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    if (!handle || handle->attributes(vendorId, productId) < 0)
        return 0;
    return productId;
}

std::string THidDevices::GETPRODUCTSTRING(uint16_t DEVICENR) const {
    const std::unique_ptr<HidHandle> handle = openForQuery(DEVICENR);
    std::string text;
    if (!handle || handle->productString(text) < 0)
        return "";
    return text;
}

std::string THidDevices::GETSERIALNUMBERSTRING(uint16_t DEVICENR) const {
    const std::unique_ptr<HidHandle> handle = openForQuery(DEVICENR);
    // Unlike the other queries, a failed open of the serial number throws.
    if (!handle)
        throw EUSBException("Could not open device " + std::to_string(DEVICENR));
    std::string text;
    if (handle->serialNumberString(text) < 0)
        return "";
    return text;
}

void THidDevices::HOOKHIDDEVICE(THidDevice* HIDDEVICE) {
    if (!HIDDEVICE)
        return;
    m_FHIDDEVICELIST.push_back(HIDDEVICE);
    HIDDEVICE->m_FHIDDEVICES = this;
}

void THidDevices::UNHOOKHIDDEVICE(THidDevice* HIDDEVICE) {
    if (!HIDDEVICE)
        return;
    HIDDEVICE->m_FHIDDEVICES = nullptr;
    // std::erase removes every entry of this device, so a device hooked twice leaves in one call.
    std::erase(m_FHIDDEVICELIST, HIDDEVICE);
}

bool THidDevices::CHECKDEVICECHANGE() {
    const uint32_t before = m_count;
    // Each scan re-checks the hooked devices, so a device whose path is missing from any one of
    // the scans disconnects.
    for (int i = 0; i < kScansPerChange; ++i)
        CHECKHIDDEVICES();
    // Only the counts are compared, so replacing one device with another raises nothing. With no
    // receiver connected, nothing is emitted and the check returns false.
    if (m_count == before ||
        !isSignalConnected(QMetaMethod::fromSignal(&THidDevices::OnDeviceChange)))
        return false;
    emit OnDeviceChange();
    return true;
}

} // namespace vk
