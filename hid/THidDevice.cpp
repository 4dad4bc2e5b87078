/*
 * Connects one interface of a THidDevices list. It opens one handle for writes and queries and a
 * second one for a THidThread that reads. Each report travels from the reading thread through the
 * ReportWaker to onReportWaiting on the GUI thread, where DOONHIDDATA hands it to NEWHIDDATA and
 * OnHidData. DISCONNECT parks the stopped thread in m_stoppedThreads, and it is freed only when no
 * delivery is on the stack, because a handler may disconnect or reconnect during a delivery. Every
 * write failure goes through USB_ERROR, which ends in a disconnect and a message.
 */
#include "hid/THidDevice.h"

#include "base/MessageSink.h"
#include "hid/EUSBException.h"
#include "hid/ReportWaker.h"
#include "hid/THidDevices.h"
#include "hid/THidThread.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace vk {
namespace {

// Report id byte and eight message bytes: a shorter write has not carried the message.
constexpr int kFullReport = 1 + static_cast<int>(kMessageLength);

const char* const kNotConnected = "The USB device is not connected.";

} // namespace

void USB_ERROR(THidDevice& DEV, const std::string& MSG) {
    // The disconnect and its OnDisconnect happen before the box is shown.
    DEV.DISCONNECT();
    if (MessageSink* sink = DEV.messageSink())
        sink->showMessage(MSG, "USB Error");
    else
        qWarning("USB Error: %s", MSG.c_str());
}

THidDevice::THidDevice(QObject* parent)
    : QObject(parent), m_waker(std::make_unique<ReportWaker>([this] { onReportWaiting(); })) {}

THidDevice::~THidDevice() {
    DISCONNECT();
    // Frees the threads that DISCONNECT stopped and parked.
    m_stoppedThreads.clear();
    if (m_FHIDDEVICES)
        m_FHIDDEVICES->UNHOOKHIDDEVICE(this);
}

void THidDevice::SETHIDDEVICES(THidDevices* VALUE) {
    // Setting the same list again unhooks and re-appends the device, so it is held in that list
    // once.
    if (m_FHIDDEVICES)
        m_FHIDDEVICES->UNHOOKHIDDEVICE(this);
    if (VALUE)
        VALUE->HOOKHIDDEVICE(this);
}

HidCaps THidDevice::GETCAPABILITIES(uint16_t DEVICENR) {
    if (!m_FHIDDEVICES || DEVICENR > m_FHIDDEVICES->GETNUMBEROFHIDDEVICES())
        throw EUSBException(deviceNotAvailableText(DEVICENR));
    const std::unique_ptr<HidHandle> handle =
        m_FHIDDEVICES->backend().open(m_FHIDDEVICES->GETDEVICEPATH(DEVICENR));
    if (!handle)
        throw EUSBException("Could not open device " + std::to_string(DEVICENR));
    HidCaps caps;
    handle->capabilities(caps); // the defaults when the device does not tell
    return caps;
}

void THidDevice::CONNECT(uint16_t DEVICEINDEX) {
    DISCONNECT();
    // Inside a delivery, a stopped thread may still be in its DOONHIDDATA further up the stack, so
    // it stays until onReportWaiting's depth is back at zero.
    if (m_deliveryDepth == 0)
        m_stoppedThreads.clear();
    if (!m_FHIDDEVICES)
        return;
    // Numbers start at 1: with three devices listed, 1 to 3 connect, while 0 and 4 throw.
    if (DEVICEINDEX == 0 || DEVICEINDEX > m_FHIDDEVICES->GETNUMBEROFHIDDEVICES())
        throw EUSBException(deviceNotAvailableText(DEVICEINDEX));
    // A device that cannot be opened throws here, before any handle is kept.
    m_CAPABILITIES = GETCAPABILITIES(DEVICEINDEX);
    const std::string path = m_FHIDDEVICES->GETDEVICEPATH(DEVICEINDEX);
    // Two handles: the reading thread blocks on its own while writes go through the other.
    std::unique_ptr<HidHandle> handle = m_FHIDDEVICES->backend().open(path);
    // The second open happens only after the first succeeded. On either failure, the unique_ptrs
    // close what was opened and the device stays not connected.
    std::unique_ptr<HidHandle> readHandle = handle ? m_FHIDDEVICES->backend().open(path) : nullptr;
    if (!handle || !readHandle)
        throw EUSBException("Could not connect to device " + std::to_string(DEVICEINDEX));
    m_FHANDLE = std::move(handle);
    m_FDEVICEINDEX = DEVICEINDEX;
    m_FDEVICEPATH = path;
    m_FREADTHREAD = std::make_unique<THidThread>(
        std::move(readHandle), m_CAPABILITIES.INPUTREPORTBYTELENGTH,
        [this](uint8_t reportId, const THidData& data) { NEWHIDDATA(reportId, data); },
        m_waker->wakeFunction());
    m_FREADTHREAD->start();
    // Set only after everything above has succeeded.
    m_FCONNECTED = true;
}

void THidDevice::DISCONNECT() {
    if (!m_FCONNECTED)
        return;
    if (m_FREADTHREAD) {
        // stop() joins the thread. The thread is parked rather than destroyed because the caller
        // may be inside its DOONHIDDATA.
        m_FREADTHREAD->stop();
        m_stoppedThreads.push_back(std::move(m_FREADTHREAD));
    }
    m_FDEVICEPATH.clear();
    m_FDEVICEINDEX = 0;
    m_FHANDLE.reset();
    m_FCONNECTED = false;
    // Raised after the state is cleared, so handlers see GETCONNECTED() false.
    emit OnDisconnect();
}

bool THidDevice::SENDDATA(uint8_t REPORTID, const THidData& DATA) {
    if (!m_FCONNECTED) {
        USB_ERROR(*this, kNotConnected);
        return false;
    }
    // A negative length counts as 0, which fails below as a write of nothing.
    const int length = std::max(m_CAPABILITIES.OUTPUTREPORTBYTELENGTH, 0);
    // Bytes after the message are zeros, however long the device's output report is.
    std::vector<uint8_t> report(static_cast<std::size_t>(std::max(length, kFullReport)), 0);
    report[0] = REPORTID;
    std::copy_n(DATA.begin(), kMessageLength, report.begin() + 1);
    const int written =
        length > 0 ? m_FHANDLE->write(report.data(), static_cast<std::size_t>(length)) : 0;
    if (written <= 0) {
        USB_ERROR(*this, "Unable to write to the USB device.");
        return false;
    }
    // With a report length of 4, at most 4 of the 9 bytes go out, so the write fails here.
    if (written < kFullReport) {
        USB_ERROR(*this, "Unable to write all bytes to the USB device.");
        return false;
    }
    return true;
}

bool THidDevice::SENDINT64(int64_t DATA) {
    THidData block{};
    const auto value = static_cast<uint64_t>(DATA);
    for (std::size_t i = 0; i < kMessageLength; ++i)
        block[i] = static_cast<uint8_t>(value >> (8 * (kMessageLength - 1 - i)));
    return SENDDATA(0, block);
}

void THidDevice::DEVICELISTCHANGE() {
    if (!m_FCONNECTED || !m_FHIDDEVICES)
        return;
    const uint16_t count = m_FHIDDEVICES->GETNUMBEROFHIDDEVICES();
    // Searches by path, so when an earlier interface goes away the same interface takes its new
    // number, for example 3 becoming 2.
    for (uint16_t i = 1; i <= count; ++i)
        if (m_FHIDDEVICES->GETDEVICEPATH(i) == m_FDEVICEPATH) {
            m_FDEVICEINDEX = i;
            return;
        }
    // The path is no longer in the scan, so the device disconnects and raises OnDisconnect.
    DISCONNECT();
}

uint16_t THidDevice::GETVENDORID() const {
    if (!m_FCONNECTED)
        throw EUSBException(kNotConnected);
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // A negative result from attributes means the device gave no answer, which becomes 0.
    return m_FHANDLE->attributes(vendorId, productId) < 0 ? 0 : vendorId;
}

uint16_t THidDevice::GETPRODUCTID() const {
    if (!m_FCONNECTED)
        throw EUSBException(kNotConnected);
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    return m_FHANDLE->attributes(vendorId, productId) < 0 ? 0 : productId;
}

std::string THidDevice::GETSERIALNUMBERSTRING() const {
    if (!m_FCONNECTED)
        throw EUSBException(kNotConnected);
    std::string text;
    return m_FHANDLE->serialNumberString(text) < 0 ? std::string() : text;
}

void THidDevice::NEWHIDDATA(uint8_t ReportId, const THidData& Data) {
    const THidData copy = Data;
    emit OnHidData(ReportId, copy);
}

void THidDevice::onReportWaiting() {
    // Counts nested deliveries: a handler that shows a modal box runs the event loop, which can
    // call this again.
    ++m_deliveryDepth;
    // Null after a disconnect, so a late wake then delivers nothing.
    if (m_FREADTHREAD)
        m_FREADTHREAD->DOONHIDDATA();
    --m_deliveryDepth;
    // Only the outermost delivery frees stopped threads, once none of their DOONHIDDATA calls is
    // still on the stack.
    if (m_deliveryDepth == 0)
        m_stoppedThreads.clear();
}

} // namespace vk
