// The connection owner over real TCP links on the loopback interface.
#include "device/ConnectionManager.h"
#include "net/TcpTransport.h"
#include "tests/support/QtTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vk::ConnectionManager;
using vk::ConnectionState;
using vk::THidData;
using vk::TTCP_Client;

// The wait returns as soon as its condition holds, so this only limits how long a test that has
// gone wrong hangs.
constexpr int kWaitMs = 5000; // upper bound for an event that should come at once

// Returns false if `done` is still false after kWaitMs, which lets callers turn a missing event
// into a failed ASSERT_TRUE.
bool waitFor(const std::function<bool()>& done) {
    return vk::test::waitFor(done, kWaitMs);
}

// A listening server and the one connection it accepted.
struct Peer {
    QTcpServer server;
    QTcpSocket* socket = nullptr;

    // Port 0 makes the system pick a free loopback port; client() reads it back through
    // serverPort().
    Peer() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }
    std::unique_ptr<TTCP_Client> client() const {
        return std::make_unique<TTCP_Client>("127.0.0.1", server.serverPort());
    }
    // Returns false if no connection is pending within kWaitMs; on success `socket` is the
    // accepted end, owned by `server`.
    bool accept() {
        if (!waitFor([&] { return server.hasPendingConnections(); }))
            return false;
        socket = server.nextPendingConnection();
        return socket != nullptr;
    }
};

class ConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { vk::test::ensureCoreApplication(); }

    // Connects over TCP to `peer` and waits until both ends are up.
    void connectTo(Peer& peer) {
        // The spy exists before connectLink is called, so the linkUp that follows the connect is
        // counted by up.wait.
        QSignalSpy up(&m_manager, &ConnectionManager::linkUp);
        ASSERT_TRUE(m_manager.connectLink(peer.client(), ConnectionState::Link::Tcp));
        ASSERT_TRUE(up.wait(kWaitMs));
        // Only after the manager reports the link up is the server's side taken, so `peer.socket`
        // is valid once this returns.
        ASSERT_TRUE(peer.accept());
    }

    ConnectionManager m_manager;
};

// Byte i is first + i, cut to 8 bits; request(0x10) gives 0x10, 0x11, 0x12 and so on across
// kMessageLength bytes.
THidData request(uint8_t first) {
    THidData message{};
    for (std::size_t i = 0; i < vk::kMessageLength; ++i)
        message[i] = static_cast<uint8_t>(first + i);
    return message;
}

TEST_F(ConnectionManagerTest, RequestsAndAnswersUseTheLinkOpenedLast) {
    Peer first;
    Peer second;
    connectTo(first);
    connectTo(second);
    QSignalSpy answers(&m_manager, &ConnectionManager::received);

    m_manager.send(request(0x10));
    // A sent message reaches the peer as a 20-byte frame whose byte 4 is the message's first byte,
    // here 0x10.
    ASSERT_TRUE(waitFor([&] { return second.socket->bytesAvailable() >= 20; }));
    const QByteArray frame = second.socket->readAll();
    EXPECT_EQ(frame.size(), 20);
    EXPECT_EQ(static_cast<uint8_t>(frame[4]), 0x10);
    // The first link was closed by the second connect and carried nothing.
    ASSERT_TRUE(waitFor([&] { return first.socket->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(first.socket->bytesAvailable(), 0);

    // A 24-byte answer with 24 in byte 0 and 0xA1 in byte 4 comes out of received() with 0xA1 as
    // the message's byte 0.
    QByteArray answer(24, '\0');
    answer[0] = 24;
    answer[2] = 5;
    answer[4] = static_cast<char>(0xA1);
    second.socket->write(answer);
    ASSERT_TRUE(answers.wait(kWaitMs));
    EXPECT_EQ(answers.at(0).at(0).value<THidData>()[0], 0xA1);
}

TEST_F(ConnectionManagerTest, NothingGoesOutOrIsReportedAfterTheUsersDisconnect) {
    Peer peer;
    connectTo(peer);
    QSignalSpy lost(&m_manager, &ConnectionManager::linkLost);
    // After the user's disconnect, send() puts nothing on the wire and no linkLost is raised.
    m_manager.disconnectLink();
    EXPECT_FALSE(m_manager.connected());
    m_manager.send(request(1));
    ASSERT_TRUE(waitFor([&] { return peer.socket->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(peer.socket->bytesAvailable(), 0);
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(ConnectionManagerTest, LostLinkIsReportedOnceAndTheStateIsNotConnected) {
    struct Case {
        const char* what;
        bool peerCloses; // else the connect is refused
    };
    for (const Case& c : {Case{"refused", false}, Case{"closed by the peer", true}}) {
        SCOPED_TRACE(c.what);
        QSignalSpy lost(&m_manager, &ConnectionManager::linkLost);
        Peer peer;
        if (c.peerCloses) {
            connectTo(peer);
            peer.socket->close();
        } else {
            const quint16 port = peer.server.serverPort();
            // With the listener closed, the connect to the now free port is refused.
            peer.server.close(); // nobody listens there any more
            m_manager.connectLink(std::make_unique<TTCP_Client>("127.0.0.1", port),
                                  ConnectionState::Link::Tcp);
        }
        ASSERT_TRUE(waitFor([&] { return lost.count() > 0; }));
        // Nothing more comes of the lost link.
        vk::test::waitFor([] { return false; }, 50);
        ASSERT_EQ(lost.count(), 1);
        EXPECT_EQ(lost.at(0).at(0).value<ConnectionState::Link>(), ConnectionState::Link::Tcp);
        // The reason text is empty only when the peer closed the link; a refused connect carries a
        // message.
        EXPECT_EQ(lost.at(0).at(1).toString().isEmpty(), c.peerCloses);
        EXPECT_TRUE(lost.at(0).at(2).toBool());
        EXPECT_FALSE(m_manager.connected());
        // After the loss transport() still returns an object, but it is no longer open.
        EXPECT_FALSE(m_manager.transport()->isOpen());
    }
}

} // namespace
