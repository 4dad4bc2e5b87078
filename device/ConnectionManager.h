#pragma once
// The one owner of the connection to the board: it holds what the window shows as connected
// (with the board's ids), owns the one open link (TCP or USB HID), sends each request over that
// link, hands its answers on and reports when it fails or is lost. The window and the velmarko
// program both talk to the board through it; neither owns a socket or a device.
#include "device/ConnectionState.h"
#include "exchange/HidData.h"
#include "link/Transport.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace vk {

class ConnectionManager : public QObject {
    Q_OBJECT
public:
    explicit ConnectionManager(QObject* parent = nullptr);
    ~ConnectionManager() override;

    const ConnectionState& state() const { return m_state; }
    bool connected() const { return m_state.connected(); }
    ConnectionState::Link link() const { return m_state.link(); }

    // Makes `transport` the one link, opens it and shows it as connected over `kind` (Tcp or Usb)
    // with the board's ids (0 for TCP). The previous link is closed and released first. False
    // when the link failed during open(): the state is then "not connected" and linkLost()
    // follows from the event loop.
    bool connectLink(std::unique_ptr<Transport> transport, ConnectionState::Link kind,
                     int32_t vendor = 0, int32_t device = 0);

    // Makes `transport` the one link and opens it without showing it as connected, for a link
    // whose far end must be checked first (a USB device's ids). The caller then calls
    // acceptLink() or disconnectLink(). True when the link is open after open().
    bool openLink(std::unique_ptr<Transport> transport, ConnectionState::Link kind);
    // Shows the link opened by openLink() as connected, with the board's ids.
    void acceptLink(int32_t vendor, int32_t device);

    // The user's disconnect: the link is closed (nothing is emitted) and the ids return to 0.
    void disconnectLink();

    // Sends one request over the open link; nothing, and no report, when there is none.
    void send(const THidData& message);

    // True while a USB link is shown as connected and its device is still open.
    bool usbDeviceConnected() const;

    // What a rebuild of the device list does: applies the rebuild rule to the state. A USB link
    // whose device has gone is closed.
    ConnectionState::RebuildEffect onListRebuild();

    // The link currently owned (open or lost); nullptr before the first connect.
    Transport* transport() const { return m_transport.get(); }

signals:
    // The open link is up (a TCP connection was made; a USB device is up at once).
    void linkUp();
    // One answer of the open link, in the order the board sent them.
    void received(vk::THidData message);
    // The open link could not be made, failed or was closed by the peer; it is closed and the
    // state updated at once, and this follows from the event loop.
    // `reason` is empty when the peer closed it. `wasShownConnected` tells whether the state went
    // from connected to "not connected".
    void linkLost(vk::ConnectionState::Link kind, QString reason, bool wasShownConnected);

private:
    // Closes and releases the previous link, then makes `transport` the one link.
    void adopt(std::unique_ptr<Transport> transport, ConnectionState::Link kind);
    void onLost(Transport* from, const QString& reason);

    ConnectionState m_state;
    std::unique_ptr<Transport> m_transport;
    ConnectionState::Link m_kind = ConnectionState::Link::None; // kind of m_transport
};

} // namespace vk
