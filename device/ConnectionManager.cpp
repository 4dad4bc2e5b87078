#include "device/ConnectionManager.h"

#include <utility>

namespace vk {

ConnectionManager::ConnectionManager(QObject* parent) : QObject(parent) {}

ConnectionManager::~ConnectionManager() {
    if (m_transport) {
        QObject::disconnect(m_transport.get(), nullptr, this, nullptr);
        m_transport->close();
    }
}

bool ConnectionManager::connectLink(std::unique_ptr<Transport> transport,
                                    ConnectionState::Link kind, int32_t vendor, int32_t device) {
    adopt(std::move(transport), kind);
    if (kind == ConnectionState::Link::Usb)
        m_state.connectedUsb(vendor, device);
    else
        m_state.connectedTcp();
    Transport* link = m_transport.get();
    link->open();
    // A link that failed at once has been reported and ended already.
    return m_state.link() == kind && link == m_transport.get();
}

bool ConnectionManager::openLink(std::unique_ptr<Transport> transport, ConnectionState::Link kind) {
    m_state.disconnected();
    adopt(std::move(transport), kind);
    Transport* link = m_transport.get();
    link->open();
    return link == m_transport.get() && link->isOpen();
}

void ConnectionManager::acceptLink(int32_t vendor, int32_t device) {
    if (m_kind == ConnectionState::Link::Usb)
        m_state.connectedUsb(vendor, device);
    else
        m_state.connectedTcp();
}

void ConnectionManager::adopt(std::unique_ptr<Transport> transport, ConnectionState::Link kind) {
    if (m_transport) {
        // Released at once: a USB link shares the one device component with its successor, and
        // must be gone before that opens. No link signal is being handled here, since the loss
        // is reported from the event loop.
        QObject::disconnect(m_transport.get(), nullptr, this, nullptr);
        m_transport->close();
        m_transport.reset();
    }
    m_transport = std::move(transport);
    m_kind = kind;
    Transport* link = m_transport.get();
    connect(link, &Transport::connected, this, [this, link] {
        if (link == m_transport.get())
            emit linkUp();
    });
    connect(link, &Transport::received, this, [this, link](const THidData& message) {
        if (link == m_transport.get() && link->isOpen())
            emit received(message);
    });
    connect(link, &Transport::disconnected, this, [this, link] { onLost(link, QString()); });
    connect(link, &Transport::errorOccurred, this,
            [this, link](const QString& reason) { onLost(link, reason); });
}

void ConnectionManager::disconnectLink() {
    m_state.disconnected();
    if (m_transport)
        m_transport->close();
}

void ConnectionManager::send(const THidData& message) {
    if (m_transport && m_state.connected())
        m_transport->send(message);
}

bool ConnectionManager::usbDeviceConnected() const {
    return m_state.link() == ConnectionState::Link::Usb && m_transport && m_transport->isOpen();
}

ConnectionState::RebuildEffect ConnectionManager::onListRebuild() {
    const bool usbOpen = usbDeviceConnected();
    const ConnectionState::RebuildEffect effect = m_state.onListRebuild(usbOpen);
    if (effect == ConnectionState::RebuildEffect::DeviceGone && m_transport)
        m_transport->close();
    return effect;
}

void ConnectionManager::onLost(Transport* from, const QString& reason) {
    if (from != m_transport.get())
        return;
    from->close();
    const bool wasShown = m_state.link() == m_kind && m_state.connected();
    if (wasShown)
        m_state.disconnected();
    // Reported from the event loop, once the link's own signal has returned: the handlers may
    // show a box, and the user may connect anew from it.
    QMetaObject::invokeMethod(
        this, [this, kind = m_kind, reason, wasShown] { emit linkLost(kind, reason, wasShown); },
        Qt::QueuedConnection);
}

} // namespace vk
