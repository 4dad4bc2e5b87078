#include "net/TcpTransport.h"

#include <QPointer>

#include <array>

namespace vk {

TTCP_Client::TTCP_Client(const QString& host, int32_t port, QObject* parent)
    : Transport(parent), m_host(host), m_port(static_cast<uint16_t>(port & 0xFFFF)),
      m_socket(this) {
    connect(&m_socket, &QTcpSocket::connected, this, &TTCP_Client::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TTCP_Client::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TTCP_Client::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TTCP_Client::onDisconnected);
}

TTCP_Client::~TTCP_Client() {
    // The socket is a member: silence it before it goes, so no signal reaches a half-destroyed
    // client.
    m_socket.disconnect(this);
    m_socket.abort();
}

void TTCP_Client::open() {
    close();
    m_frames.reset();
    m_wasConnected = false;
    m_socket.connectToHost(m_host, m_port);
}

void TTCP_Client::close() {
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    m_frames.reset();
}

bool TTCP_Client::isOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void TTCP_Client::send(const THidData& message) {
    if (!isOpen())
        return;
    const TRequestFrame frame = buildRequestFrame(message);
    m_socket.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
    m_socket.flush();
}

void TTCP_Client::onConnected() {
    m_wasConnected = true;
    // One small frame per request: waiting to fill a segment would cost a tick.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    emit connected();
}

void TTCP_Client::onReadyRead() {
    const QPointer<TTCP_Client> alive(this); // a receiver may close or delete the link
    std::array<char, 512> chunk;
    // Whatever the peer sends, memory stays at one chunk plus one frame.
    while (m_socket.bytesAvailable() > 0) {
        const qint64 count = m_socket.read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (count <= 0)
            return;
        const auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk.data()),
                                                    static_cast<std::size_t>(count));
        for (const THidData& message : m_frames.feed(bytes)) {
            emit received(message);
            if (!alive || !isOpen())
                return; // a receiver closed the link: the rest is not delivered
        }
    }
}

void TTCP_Client::onSocketError(QAbstractSocket::SocketError error) {
    if (m_closing)
        return;
    // An orderly close by the peer is a loss of the link, reported by onDisconnected().
    if (error == QAbstractSocket::RemoteHostClosedError && m_wasConnected)
        return;
    emit errorOccurred(m_socket.errorString());
}

void TTCP_Client::onDisconnected() {
    if (m_closing || !m_wasConnected)
        return;
    m_wasConnected = false;
    emit disconnected();
}

} // namespace vk
