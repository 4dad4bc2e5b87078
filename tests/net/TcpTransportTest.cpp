// The TCP transport against a raw server on the loopback interface.
#include "net/TcpTransport.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/UnderWine.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vk::THidData;
using vk::TTCP_Client;
using Bytes = std::vector<uint8_t>;

constexpr int kWaitMs = 5000; // upper bound for an event that should come at once

// Copies the bytes into a QByteArray for writing from the peer and for comparing with what it
// read.
QByteArray toBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Unlike the frame tests, this one always writes 24 as the length; the filler and the
// low-byte-first type match theirs.
Bytes answerFrame(uint8_t first, uint16_t type = 5) {
    Bytes frame(24, 0x77);
    frame[0] = 24;
    frame[1] = 0;
    frame[2] = static_cast<uint8_t>(type);
    frame[3] = static_cast<uint8_t>(type >> 8);
    for (std::size_t i = 0; i < 8; ++i)
        frame[4 + i] = static_cast<uint8_t>(first + i);
    return frame;
}

THidData message(uint8_t first) {
    THidData m{};
    for (std::size_t i = 0; i < vk::kMessageLength; ++i)
        m[i] = static_cast<uint8_t>(first + i);
    return m;
}

// Binds the shared waiting helper to kWaitMs, so every test waits with the same bound.
template <typename Condition>
bool waitFor(Condition done) {
    return vk::test::waitFor(done, kWaitMs);
}

class TcpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::test::ensureCoreApplication();
        // Port 0 lets the system pick a free port; tests read it back through serverPort().
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
    }

    // A client connected to the test server, and the server's side of the connection.
    void connectClient() {
        // Each call replaces any earlier client, which closes its connection, and takes the newest
        // pending connection as m_peer. The spy exists before open(), so a connected signal that
        // comes early is not missed.
        m_client = std::make_unique<TTCP_Client>("127.0.0.1", m_server.serverPort());
        QSignalSpy up(m_client.get(), &vk::Transport::connected);
        m_client->open();
        ASSERT_TRUE(up.wait(kWaitMs));
        // The client can see its socket connected before the server has queued the connection, so
        // this waits for the server side too.
        ASSERT_TRUE(waitFor([&] { return m_server.hasPendingConnections(); }));
        m_peer = m_server.nextPendingConnection();
        ASSERT_NE(m_peer, nullptr);
        ASSERT_TRUE(m_client->isOpen());
    }

    // Writes each part in its own write, letting the client's event loop run between them.
    void writeParts(const std::vector<Bytes>& parts) {
        for (const Bytes& part : parts) {
            m_peer->write(toBytes(part));
            m_peer->flush();
            // Running the event loop between writes gives the client a chance to read each part on
            // its own, so split frames really arrive split.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    QTcpServer m_server;
    std::unique_ptr<TTCP_Client> m_client;
    // Taken from nextPendingConnection, so the server owns it as its Qt child.
    QTcpSocket* m_peer = nullptr;
};

TEST_F(TcpTransportTest, SendsOneTwentyByteFrame) {
    connectClient();
    m_client->send(message(0x01));
    ASSERT_TRUE(waitFor([&] { return m_peer->bytesAvailable() >= 20; }));
    const QByteArray wire = m_peer->readAll();
    EXPECT_EQ(wire, toBytes({0x14, 0x00, 0x05, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                             0x07, 0x08, 0,    0,    0,    0,    0,    0,    0,    0}));
}

TEST_F(TcpTransportTest, PortKeepsItsLowSixteenBits) {
    // 0x10000 plus the port keeps its low sixteen bits, so the client must name and reach the real
    // server port.
    TTCP_Client client("127.0.0.1", 0x10000 + m_server.serverPort());
    EXPECT_EQ(client.port(), m_server.serverPort());
    QSignalSpy up(&client, &vk::Transport::connected);
    client.open();
    EXPECT_TRUE(up.wait(kWaitMs));
}

TEST_F(TcpTransportTest, AnswersAreTakenFromTheStreamInOrder) {
    const Bytes a = answerFrame(0xA1);
    const Bytes b = answerFrame(0xB1);
    const Bytes c = answerFrame(0xC1);
    const Bytes ab = [&] {
        Bytes both = a;
        both.insert(both.end(), b.begin(), b.end());
        return both;
    }();
    struct Case {
        const char* name;
        std::vector<Bytes> parts;
        std::vector<THidData> expected;
    };
    // "one and a half" sends 36 bytes, which is frame a and the first twelve bytes of b. The last
    // case sets the length to 0x63 and still expects the frame to be taken.
    const std::vector<Case> cases = {
        {"1+23", {Bytes(a.begin(), a.begin() + 1), Bytes(a.begin() + 1, a.end())}, {message(0xA1)}},
        {"12+12",
         {Bytes(a.begin(), a.begin() + 12), Bytes(a.begin() + 12, a.end())},
         {message(0xA1)}},
        {"two in one write", {ab}, {message(0xA1), message(0xB1)}},
        {"one and a half, then the rest",
         {Bytes(ab.begin(), ab.begin() + 36), Bytes(ab.begin() + 36, ab.end()), c},
         {message(0xA1), message(0xB1), message(0xC1)}},
        {"length field not checked",
         {[&] {
             Bytes odd = a;
             odd[0] = 0x63;
             return odd;
         }()},
         {message(0xA1)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new client per case: the lambda below is tied to that client and goes when the next
        // connectClient replaces it.
        connectClient();
        std::vector<THidData> got;
        QObject::connect(m_client.get(), &vk::Transport::received,
                         [&](const THidData& m) { got.push_back(m); });
        writeParts(test.parts);
        // Waiting only until enough messages came, then comparing the whole vector, also catches
        // wrong or extra messages that came in the same read.
        EXPECT_TRUE(waitFor([&] { return got.size() >= test.expected.size(); }));
        EXPECT_EQ(got, test.expected);
    }
}

TEST_F(TcpTransportTest, FrameOfAnotherTypeIsDropped) {
    connectClient();
    std::vector<THidData> got;
    QObject::connect(m_client.get(), &vk::Transport::received,
                     [&](const THidData& m) { got.push_back(m); });
    // Both frames are written, but only b must surface, which shows the type-6 frame was dropped,
    // not delivered late.
    writeParts({answerFrame(0xA1, 6), answerFrame(0xB1)});
    ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<THidData>{message(0xB1)});
}

TEST_F(TcpTransportTest, RefusedConnectionIsReported) {
    if (vk::test::underWine())
        GTEST_SKIP() << vk::test::kWineHidesRefusedConnections;
    const quint16 port = m_server.serverPort();
    // Closing the server frees the port, so the connect attempt is refused.
    m_server.close(); // nobody listens on the port now
    TTCP_Client client("127.0.0.1", port);
    QSignalSpy errors(&client, &vk::Transport::errorOccurred);
    QSignalSpy lost(&client, &vk::Transport::disconnected);
    client.open();
    ASSERT_TRUE(errors.wait(kWaitMs));
    EXPECT_FALSE(errors.takeFirst().at(0).toString().isEmpty());
    EXPECT_FALSE(client.isOpen());
    // A link that never came up must report an error, not a disconnection.
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(TcpTransportTest, UnknownHostIsReported) {
    // The .invalid top-level name never resolves, so the lookup fails without touching the
    // network.
    TTCP_Client client("no-such-host.invalid", 10001);
    QSignalSpy errors(&client, &vk::Transport::errorOccurred);
    client.open();
    ASSERT_TRUE(errors.wait(kWaitMs));
    EXPECT_FALSE(errors.takeFirst().at(0).toString().isEmpty());
}

TEST_F(TcpTransportTest, PeerCloseIsReportedAsLossOfTheLink) {
    connectClient();
    QSignalSpy lost(m_client.get(), &vk::Transport::disconnected);
    QSignalSpy errors(m_client.get(), &vk::Transport::errorOccurred);
    m_peer->disconnectFromHost();
    // A peer close counts as a lost link: one disconnected signal and no error.
    ASSERT_TRUE(lost.wait(kWaitMs));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(m_client->isOpen());
}

TEST_F(TcpTransportTest, OwnCloseReportsNothingAndStopsSending) {
    connectClient();
    QSignalSpy lost(m_client.get(), &vk::Transport::disconnected);
    QSignalSpy errors(m_client.get(), &vk::Transport::errorOccurred);
    QSignalSpy peerGone(m_peer, &QTcpSocket::disconnected);
    // After its own close, the client emits neither signal, and a send writes nothing.
    m_client->close();
    m_client->send(message(0x01)); // not connected: nothing goes out, nothing is reported
    // Waiting for the peer to see the close, then running the loop, lets any stray bytes arrive
    // before they are counted.
    ASSERT_TRUE(peerGone.wait(kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_peer->bytesAvailable(), 0);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(TcpTransportTest, SendBeforeTheLinkIsUpSendsNothing) {
    TTCP_Client client("127.0.0.1", m_server.serverPort());
    QSignalSpy errors(&client, &vk::Transport::errorOccurred);
    // Neither this send nor the one made while connecting may be queued for later, and neither is
    // reported as an error.
    client.send(message(0x01)); // never opened
    client.open();
    client.send(message(0x11)); // still connecting
    QSignalSpy up(&client, &vk::Transport::connected);
    ASSERT_TRUE(up.count() > 0 || up.wait(kWaitMs));
    ASSERT_TRUE(waitFor([&] { return m_server.hasPendingConnections(); }));
    QTcpSocket* peer = m_server.nextPendingConnection();
    client.send(message(0x21));
    ASSERT_TRUE(waitFor([&] { return peer->bytesAvailable() >= 20; }));
    QCoreApplication::processEvents();
    const QByteArray wire = peer->readAll();
    // Exactly twenty bytes, starting with 0x21 as data, proves the two earlier sends put nothing
    // on the wire.
    ASSERT_EQ(wire.size(), 20);
    EXPECT_EQ(static_cast<uint8_t>(wire[4]), 0x21);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(TcpTransportTest, ReceiverMayCloseTheLinkWhileAnswersArePending) {
    connectClient();
    std::vector<THidData> got;
    // Closing the link from inside the handler must stop delivery: b came in the same write as a,
    // yet got keeps only a.
    QObject::connect(m_client.get(), &vk::Transport::received, [&](const THidData& m) {
        got.push_back(m);
        m_client->close();
    });
    Bytes two = answerFrame(0xA1);
    const Bytes b = answerFrame(0xB1);
    two.insert(two.end(), b.begin(), b.end());
    writeParts({two});
    ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(got, std::vector<THidData>{message(0xA1)});
}

} // namespace
