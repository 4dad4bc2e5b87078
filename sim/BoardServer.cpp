#include "sim/BoardServer.h"

#include "net/TcpFrame.h"

#include <QByteArray>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vk {

namespace {

std::string hexBytes(const THidData& message) {
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < kMessageLength; ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", message[i]);
        text += byte;
    }
    return text;
}

std::string peerName(const QTcpSocket& socket) {
    return socket.peerAddress().toString().toStdString() + ":" + std::to_string(socket.peerPort());
}

} // namespace

// One client of the board: its request frames in the making and its answers on their way.
struct BoardServer::Connection {
    // Bytes to write at `due` (milliseconds of the server's clock); `close` ends the connection.
    struct Pending {
        qint64 due = 0;
        QByteArray bytes;
        bool close = false;
    };

    QTcpSocket* socket = nullptr;
    QTimer* timer = nullptr; // a child of the socket, so that it goes with it, never in its slot
    std::string peer;        // address:port, kept for the line that reports the close
    RequestFrameAssembler frames;
    std::deque<Pending> queue; // in order of `due`, which never decreases
    qint64 lastDue = 0;
    bool closing = false; // a close is queued or done: later requests are ignored
};

BoardServer::BoardServer(BoardSettings settings, QObject* parent)
    : QObject(parent), m_server(this), m_model(std::move(settings)) {
    m_clock.start();
    m_acceptRetry.setSingleShot(true);
    m_acceptRetry.setInterval(kAcceptPauseMs);
    connect(&m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_acceptNotifier)
            m_acceptNotifier->setEnabled(true);
    });
}

BoardServer::~BoardServer() {
    close();
}

bool BoardServer::listen(const QString& host, uint16_t port) {
    QHostAddress address;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host)) {
        m_error = QStringLiteral("\"%1\" is not an IP address").arg(host);
        return false;
    }
    if (!m_server.listen(address, port)) {
        m_error = m_server.errorString();
        return false;
    }
#ifdef _WIN32
    // Windows: QTcpServer takes the connections (running out of descriptors is a POSIX case).
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            addConnection(socket);
    });
#else
    // The server takes its connections itself: QTcpServer keeps the first accept error of its
    // socket (the "try again" at the end of every batch) and then takes running out of file
    // descriptors for another "try again", retrying at once for as long as it lasts.
    m_server.pauseAccepting();
    m_acceptNotifier =
        std::make_unique<QSocketNotifier>(m_server.socketDescriptor(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this,
            &BoardServer::acceptConnections);
#endif
    m_error.clear();
    return true;
}

void BoardServer::close() {
    m_acceptRetry.stop();
    m_lastAcceptError = -1;
    m_acceptNotifier.reset();
    m_server.close();
    // Take the map first: aborting a socket re-enters onDisconnected().
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& [socket, connection] : connections) {
        connection->timer->stop();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

#ifndef _WIN32
void BoardServer::acceptConnections() {
    const qintptr listening = m_server.socketDescriptor();
    while (true) {
        const int descriptor =
            ::accept4(static_cast<int>(listening), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            auto* socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                ::close(descriptor);
                delete socket;
                continue;
            }
            addConnection(socket);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue; // that connection went before it was taken; the next may wait
        if (error == EAGAIN || error == EWOULDBLOCK)
            return; // none left waiting
        pauseAccepting(error);
        return;
    }
}

// Out of file descriptors (or memory), accept() fails while the connection waits in the queue,
// so the listening socket stays readable: trying again at once would only spin. The server
// stops accepting for a while instead; connections that end meanwhile free descriptors.
void BoardServer::pauseAccepting(int error) {
    m_acceptNotifier->setEnabled(false);
    const qint64 now = m_clock.elapsed();
    const bool newShortage = m_lastAcceptError < 0 || now - m_lastAcceptError >= kAcceptQuietMs;
    m_lastAcceptError = now;
    m_acceptRetry.start();
    if (newShortage)
        emit acceptingPaused(QString::fromLocal8Bit(std::strerror(error)));
}
#endif

void BoardServer::addConnection(QTcpSocket* socket) {
    // Answers are small and awaited one by one: send each at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    connection->peer = peerName(*socket);
    connection->timer = new QTimer(socket);
    connection->timer->setSingleShot(true);
    connection->timer->setTimerType(Qt::PreciseTimer);
    Connection* raw = connection.get();
    connect(connection->timer, &QTimer::timeout, this, [this, raw] { sendDue(*raw); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    m_connections.emplace(socket, std::move(connection));
    logLine("connection from " + raw->peer);
}

void BoardServer::onReadyRead(QTcpSocket* socket) {
    const QPointer<BoardServer> alive(this);
    char chunk[512];
    while (true) {
        auto found = m_connections.find(socket);
        if (found == m_connections.end())
            return;
        Connection& connection = *found->second;
        if (socket->bytesAvailable() <= 0)
            return;
        const qint64 count = socket->read(chunk, sizeof chunk);
        if (count <= 0)
            return;
        const auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(chunk),
                                                    static_cast<std::size_t>(count));
        for (const THidData& request : connection.frames.feed(bytes)) {
            if (connection.closing)
                break;
            reply(connection, request);
            emit requestHandled(request);
            if (!alive || m_connections.count(socket) == 0)
                return;
        }
    }
}

void BoardServer::reply(Connection& connection, const THidData& request) {
    const BoardReply answer = m_model.handleRequest(request);
    logLine("request  " + hexBytes(request));

    const qint64 due = std::max(m_clock.elapsed() + answer.delayMs, connection.lastDue);
    connection.lastDue = due;
    if (answer.answer) {
        const TAnswerFrame frame = buildAnswerFrame(*answer.answer);
        const QByteArray bytes(reinterpret_cast<const char*>(frame.data()),
                               static_cast<qsizetype>(frame.size()));
        std::string line = "answer   " + hexBytes(*answer.answer);
        if (answer.delayMs > 0)
            line += " after " + std::to_string(answer.delayMs) + " ms";
        if (answer.splitFrame) {
            const qsizetype half = bytes.size() / 2;
            connection.queue.push_back({due, bytes.left(half), false});
            connection.lastDue = due + kSplitGapMs;
            connection.queue.push_back({connection.lastDue, bytes.mid(half), false});
            line += " in two parts";
        } else {
            connection.queue.push_back({due, bytes, false});
        }
        logLine(line);
    } else {
        logLine("no answer");
    }
    if (answer.closeAfter) {
        connection.closing = true;
        connection.queue.push_back({connection.lastDue, {}, true});
        logLine("closing the connection after " + std::to_string(m_model.requestCount()) +
                " requests");
    }
    sendDue(connection);
}

void BoardServer::sendDue(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    const qint64 now = m_clock.elapsed();
    while (!connection.queue.empty() && connection.queue.front().due <= now) {
        const Connection::Pending pending = connection.queue.front();
        connection.queue.pop_front();
        if (pending.close) {
            connection.queue.clear();
            socket->flush();
            // Writes what is buffered, then closes; onDisconnected() forgets the connection.
            socket->disconnectFromHost();
            return;
        }
        socket->write(pending.bytes);
        socket->flush();
    }
    if (!connection.queue.empty())
        connection.timer->start(static_cast<int>(connection.queue.front().due - now));
}

void BoardServer::onDisconnected(QTcpSocket* socket) {
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    logLine("connection closed " + found->second->peer);
    found->second->timer->stop();
    m_connections.erase(found);
    socket->deleteLater();
}

void BoardServer::logLine(const std::string& line) const {
    if (m_log)
        *m_log << line << std::endl;
}

} // namespace vk
