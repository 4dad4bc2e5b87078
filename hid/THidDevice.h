#pragma once
// The one HID device the tool talks to: connects by device number, keeps the interface path so
// that it survives renumbering, reads input reports on its reading thread and delivers each on
// the GUI thread (OnHidData), writes output reports (SENDDATA) and disconnects on request, when a
// write fails, or when a scan no longer lists its path. All operations on the GUI thread; reports
// arrive through the event loop of the thread that created the device, so it must run one.
#include "exchange/HidData.h"
#include "hid/HidBackend.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vk {

class MessageSink;
class ReportWaker;
class THidDevices;
class THidThread;

class THidDevice : public QObject {
    Q_OBJECT
public:
    explicit THidDevice(QObject* parent = nullptr);
    // DISCONNECT, then unhooked.
    ~THidDevice() override;
    THidDevice(const THidDevice&) = delete;
    THidDevice& operator=(const THidDevice&) = delete;

    // Where the "USB Error" boxes go (none: to the log of Qt's warnings). Not owned.
    void setMessageSink(MessageSink* sink) { m_sink = sink; }
    MessageSink* messageSink() const { return m_sink; }

    // Unhooks from the current list component, then hooks to VALUE (none: stays unhooked).
    void SETHIDDEVICES(THidDevices* VALUE);
    THidDevices* HidDevices() const { return m_FHIDDEVICES; }

    // Disconnects, then connects to the device of that number. Without a list component it
    // stays not connected and reports nothing. Throws EUSBException "Device N is not
    // available." (0 or above the count), "Could not open device N" (the capabilities cannot be
    // read) or "Could not connect to device N"; the device is then not connected.
    void CONNECT(uint16_t DEVICEINDEX);

    // Ends the connection: the reading thread is stopped (no report is delivered after this),
    // the handle closed, OnDisconnect raised. Nothing when not connected.
    void DISCONNECT();

    bool GETCONNECTED() const { return m_FCONNECTED; }

    // Writes one output report: REPORTID, then DATA bytes 0 to 7 (byte 8 never), padded with
    // zeros to the device's output report length. True on success; on failure shows the error
    // in a "USB Error" box, leaves the device disconnected and returns false. Never throws.
    bool SENDDATA(uint8_t REPORTID, const THidData& DATA);

    // Sends the value's eight bytes, most significant first, with report id 0.
    bool SENDINT64(int64_t DATA);

    // Report lengths of a device of the hooked list component. Throws as CONNECT does for a
    // number above the count and for a device that cannot be opened.
    HidCaps GETCAPABILITIES(uint16_t DEVICENR);

    // After every scan: re-finds the device number by the path, or disconnects.
    void DEVICELISTCHANGE();

    // Of the connected device; 0 or "" when it cannot answer. Throw EUSBException "The USB
    // device is not connected." when not connected.
    uint16_t GETVENDORID() const;
    uint16_t GETPRODUCTID() const;
    std::string GETSERIALNUMBERSTRING() const;

    uint16_t deviceIndex() const { return m_FDEVICEINDEX; }
    const std::string& devicePath() const { return m_FDEVICEPATH; }
    // Filled by CONNECT, kept after a disconnect.
    const HidCaps& CAPABILITIES() const { return m_CAPABILITIES; }

signals:
    // One per input report, in the order read: its report id and at most nine bytes after it.
    void OnHidData(uint8_t ReportId, vk::THidData Data);
    void OnDisconnect();

private:
    friend class THidDevices; // records itself in m_FHIDDEVICES when it hooks or unhooks
    void NEWHIDDATA(uint8_t ReportId, const THidData& Data);
    void onReportWaiting();

    MessageSink* m_sink = nullptr;
    THidDevices* m_FHIDDEVICES = nullptr;
    bool m_FCONNECTED = false;
    uint16_t m_FDEVICEINDEX = 0;
    std::string m_FDEVICEPATH;
    std::unique_ptr<HidHandle> m_FHANDLE; // writes and queries; the thread reads its own
    HidCaps m_CAPABILITIES;
    std::unique_ptr<ReportWaker> m_waker;
    std::unique_ptr<THidThread> m_FREADTHREAD;
    // Stopped threads are released only outside any delivery: a handler may disconnect, and
    // one running in a modal box's event loop may see further deliveries.
    std::vector<std::unique_ptr<THidThread>> m_stoppedThreads;
    int m_deliveryDepth = 0;
};

// Disconnects DEV, then shows MSG in a box titled "USB Error".
void USB_ERROR(THidDevice& DEV, const std::string& MSG);

} // namespace vk
