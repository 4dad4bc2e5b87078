#pragma once
// The TCP link to the board or a network bridge: each message goes out in a 20-byte frame and
// each answer comes back in a 24-byte frame (net/TcpFrame.h).
#include "link/Transport.h"
#include "net/TcpFrame.h"

#include <QString>
#include <QTcpSocket>

#include <cstdint>

namespace vk {

class TTCP_Client : public Transport {
    Q_OBJECT
public:
    // The endpoint to connect to; only the low 16 bits of `port` are used. Nothing happens
    // until open().
    TTCP_Client(const QString& host, int32_t port, QObject* parent = nullptr);
    ~TTCP_Client() override;

    // Starts a non-blocking connect. A link that is open or opening is closed first.
    void open() override;
    // Forced disconnect; emits neither disconnected() nor errorOccurred().
    void close() override;
    bool isOpen() const override;
    // Writes the whole 20-byte frame in one write call and pushes it out at once.
    void send(const THidData& message) override;

    const QString& host() const { return m_host; }
    uint16_t port() const { return m_port; }

private:
    void onConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();

    QString m_host;
    uint16_t m_port;
    QTcpSocket m_socket;
    FrameAssembler m_frames{kAnswerFrameLength};
    bool m_wasConnected = false; // the current attempt reached the connected state
    bool m_closing = false;      // close() runs: the socket's own signals are not reported
};

} // namespace vk
