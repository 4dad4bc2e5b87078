#pragma once
// The simulated board on TCP: serves a BoardModel to any number of connections. Each
// connection's byte stream is cut into 20-byte request frames; every answer goes back as one
// 24-byte frame in one write, after the delay, in the parts and followed by the close that the
// model's failure modes ask for. Answers of one connection always leave in request order.
#include "sim/BoardModel.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>

class QTcpSocket;

namespace vk {

class BoardServer : public QObject {
    Q_OBJECT
public:
    // Gap between the two parts of a split answer frame, in milliseconds.
    static constexpr int kSplitGapMs = 1;
    // How long the server stops accepting when a connection cannot be taken for want of file
    // descriptors or memory, before it tries again. Meanwhile the waiting connections stay in
    // the listening socket's queue.
    static constexpr int kAcceptPauseMs = 200;
    // Accept errors less than this apart are one shortage, reported once.
    static constexpr int kAcceptQuietMs = 10000;

    explicit BoardServer(BoardSettings settings = {}, QObject* parent = nullptr);
    ~BoardServer() override;

    // Listens on `host` (an IPv4 or IPv6 address, or "localhost") and `port` (0: any free
    // port). Returns false, with errorString() set, when the address is not one or is in use.
    bool listen(const QString& host, uint16_t port);
    // Stops listening and closes every connection at once.
    void close();
    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_error; }
    QHostAddress serverAddress() const { return m_server.serverAddress(); }
    uint16_t serverPort() const { return m_server.serverPort(); }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

    // The board's blocks and failure modes, shared by all connections.
    BoardModel& model() { return m_model; }
    const BoardModel& model() const { return m_model; }

    // Where one line per connection, request and answer goes; nullptr (the default) for none.
    void setLog(std::ostream* log) { m_log = log; }

signals:
    // A request frame was taken and given to the model (its answer may still be on its way).
    void requestHandled(vk::THidData request);
    // A connection could not be accepted (`reason`); the server tries again every
    // kAcceptPauseMs. Emitted once for a shortage: not again until kAcceptQuietMs went by
    // without an accept error.
    void acceptingPaused(const QString& reason);

private:
    struct Connection;

    void acceptConnections();
    void pauseAccepting(int error);
    void addConnection(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void reply(Connection& connection, const THidData& request);
    void sendDue(Connection& connection);
    void logLine(const std::string& line) const;

    QTcpServer m_server;
    BoardModel m_model;
    QElapsedTimer m_clock;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier; // the listening socket, while listening
    QTimer m_acceptRetry;
    qint64 m_lastAcceptError = -1; // m_clock's time of the last accept error; -1 for none
    QString m_error;
    std::ostream* m_log = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
};

} // namespace vk
