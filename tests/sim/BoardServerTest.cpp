// The simulated board's server, spoken to over loopback TCP by a raw socket.
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"

#include "net/TcpFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using vk::BoardFailure;
using vk::BoardServer;
using vk::BoardSettings;
using vk::THidData;

// Used by every wait in this file; a passing test returns well before it.
constexpr int kWaitMs = 5000; // upper bound for an event that should come at once

template <typename Condition>
bool waitFor(Condition done) {
    return vk::test::waitFor(done, kWaitMs);
}

// Sets the read flag `0x80` on the block number, so block 1 becomes `0x81`.
THidData readRequest(int block) {
    return {0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(block | 0x80), 0};
}

// The six data bytes count up from `first`, so 0x11 gives 0x11 to 0x16. The rest of `m` starts at
// zero.
THidData writeRequest(int block, uint8_t first) {
    THidData m{0xF0};
    for (int i = 1; i <= 6; ++i)
        m[i] = static_cast<uint8_t>(first + i - 1);
    m[7] = static_cast<uint8_t>(block);
    return m;
}

// Builds each request's frame with `buildRequestFrame` and joins them into one byte stream, as a
// client would send them back to back.
QByteArray requestFrames(const std::vector<THidData>& requests) {
    QByteArray bytes;
    for (const THidData& request : requests) {
        const vk::TRequestFrame frame = vk::buildRequestFrame(request);
        bytes.append(reinterpret_cast<const char*>(frame.data()),
                     static_cast<qsizetype>(frame.size()));
    }
    return bytes;
}

// A client that keeps everything the board sends.
class Client {
public:
    // The connection is made asynchronously, and `connected` waits for it. Every byte that arrives
    // is appended to `m_in`.
    explicit Client(quint16 port) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_in += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() {
        return waitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits for `count` answer frames and returns their messages.
    std::vector<THidData> answers(std::size_t count) {
        // Each answer frame is 24 bytes. After the wait, whatever has arrived is decoded from the
        // start with a fresh assembler, so a timeout returns fewer than `count` answers instead of
        // failing here.
        waitFor([&] { return static_cast<std::size_t>(m_in.size()) >= count * 24; });
        vk::FrameAssembler frames;
        const auto* data = reinterpret_cast<const uint8_t*>(m_in.constData());
        return frames.feed({data, static_cast<std::size_t>(m_in.size())});
    }
    const QByteArray& in() const { return m_in; }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_in;
};

// The answer a board gives: bytes 1 to 6 count up from `first`, byte 7 comes from the request, and
// bytes 0 and 8 are `0xF0` and zero.
THidData answer(const THidData& request, uint8_t first) {
    THidData m = writeRequest(0, first);
    m[7] = request[7];
    return m;
}

class BoardServerTest : public ::testing::Test {
protected:
    // The sockets and the event loop used below need a Qt application object.
    void SetUp() override { vk::test::ensureCoreApplication(); }

    // Port 0 lets the system choose a free port, which `serverPort` then reports. A second call
    // replaces the earlier server.
    void start(const BoardSettings& settings = {}) {
        m_server = std::make_unique<BoardServer>(settings);
        m_server->setLog(&m_log);
        ASSERT_TRUE(m_server->listen("127.0.0.1", 0)) << m_server->errorString().toStdString();
    }

    std::unique_ptr<BoardServer> m_server;
    std::ostringstream m_log;
};

TEST_F(BoardServerTest, WritesAndReadsBlocksInTwentyFourByteFrames) {
    start();
    Client client(m_server->serverPort());
    ASSERT_TRUE(client.connected());
    client.send(requestFrames({writeRequest(5, 0x11), readRequest(5), readRequest(6)}));
    const std::vector<THidData> got = client.answers(3);
    ASSERT_EQ(client.in().size(), 3 * 24);
    EXPECT_EQ(client.in().left(4), QByteArray("\x18\x00\x05\x00", 4));
    // The write to block 5 is confirmed with its own bytes, the read of block 5 returns them with
    // `0x85`, and the unwritten block 6 reads as zeros with `0x86`.
    EXPECT_EQ(got, (std::vector<THidData>{answer(writeRequest(5, 0), 0x11),
                                          answer(readRequest(5), 0x11),
                                          {0xF0, 0, 0, 0, 0, 0, 0, 0x86, 0}}));
    EXPECT_EQ(m_server->model().block(5),
              (vk::BoardModel::TBlock{0x11, 0x12, 0x13, 0x14, 0x15, 0x16}));
    const std::string log = m_log.str();
    EXPECT_NE(log.find("connection from 127.0.0.1:"), std::string::npos);
    // The log prints bytes 0 to 7 in hex, with the `request` and `answer` labels padded to the
    // same width.
    EXPECT_NE(log.find("request  F0 00 00 00 00 00 00 85\n"), std::string::npos);
    EXPECT_NE(log.find("answer   F0 11 12 13 14 15 16 85\n"), std::string::npos);
}

TEST_F(BoardServerTest, RequestFramesAreTakenFromTheStream) {
    start();
    Client client(m_server->serverPort());
    ASSERT_TRUE(client.connected());
    const QByteArray bytes = requestFrames({readRequest(1), readRequest(2)});
    QSignalSpy handled(m_server.get(), &BoardServer::requestHandled);
    // The 48 bytes of two frames arrive in pieces of 1, 30 and 17 bytes. Events are processed
    // between the pieces, so the server sees separate arrivals and must join them before it can
    // answer.
    for (const QByteArray& part : {bytes.left(1), bytes.mid(1, 30), bytes.mid(31)}) {
        client.send(part);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::vector<THidData> got = client.answers(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][7], 0x81);
    EXPECT_EQ(got[1][7], 0x82);
    EXPECT_EQ(handled.count(), 2);
}

TEST_F(BoardServerTest, FailureModesShapeTheAnswers) {
    struct Case {
        const char* name;
        BoardSettings settings;
        // These are read at offset 11 of each 24-byte frame, and the marker at offset 4; the
        // message therefore begins at offset 4.
        std::vector<uint8_t> expectedBlockBytes; // byte 7 of each answer, in order
        uint8_t expectedMarker;
        const char* logged;
    };
    BoardSettings silent;
    silent.failures = {BoardFailure::SilentBlocks};
    silent.silentBlocks = {2};
    BoardSettings split;
    split.failures = {BoardFailure::SplitFrames};
    BoardSettings delayed;
    delayed.failures = {BoardFailure::DelayAnswers};
    delayed.delayMs = 30;
    BoardSettings delayedAndSplit;
    delayedAndSplit.failures = {BoardFailure::DelayAnswers, BoardFailure::SplitFrames};
    delayedAndSplit.delayMs = 20;
    BoardSettings wrongMarker;
    wrongMarker.failures = {BoardFailure::WrongMarker};
    const std::vector<Case> cases = {
        {"silent block", silent, {0x81, 0x83}, 0xF0, "no answer\n"},
        {"split", split, {0x81, 0x82, 0x83}, 0xF0, " in two parts\n"},
        {"delay", delayed, {0x81, 0x82, 0x83}, 0xF0, " after 30 ms\n"},
        {"delay and split", delayedAndSplit, {0x81, 0x82, 0x83}, 0xF0, " in two parts\n"},
        {"wrong marker", wrongMarker, {0x81, 0x82, 0x83}, 0xF1, "answer   F1 "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The log is cleared and a new server is started for each case, so the searched text comes
        // only from this case.
        m_log.str("");
        start(test.settings);
        Client client(m_server->serverPort());
        ASSERT_TRUE(client.connected());
        client.send(requestFrames({readRequest(1), readRequest(2), readRequest(3)}));
        // This only waits for the expected answers; the bytes are checked below.
        client.answers(test.expectedBlockBytes.size());
        // Any answer beyond the expected ones would come as fast as these did.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // An exact byte count is what shows that no extra answer came, for example for the silent
        // block 2.
        ASSERT_EQ(static_cast<std::size_t>(client.in().size()),
                  24 * test.expectedBlockBytes.size());
        for (std::size_t i = 0; i < test.expectedBlockBytes.size(); ++i) {
            EXPECT_EQ(static_cast<uint8_t>(client.in()[static_cast<qsizetype>(24 * i + 4)]),
                      test.expectedMarker);
            EXPECT_EQ(static_cast<uint8_t>(client.in()[static_cast<qsizetype>(24 * i + 11)]),
                      test.expectedBlockBytes[i]);
        }
        EXPECT_NE(m_log.str().find(test.logged), std::string::npos) << m_log.str();
    }
}

TEST_F(BoardServerTest, CloseAfterEndsTheConnectionOnceItsAnswerIsOut) {
    BoardSettings settings;
    settings.failures = {BoardFailure::CloseAfter};
    settings.closeAfterRequests = 2;
    start(settings);
    Client first(m_server->serverPort());
    ASSERT_TRUE(first.connected());
    QSignalSpy closed(&first.socket(), &QTcpSocket::disconnected);
    first.send(requestFrames({readRequest(1), readRequest(2), readRequest(3)}));
    // The answers are read only after the disconnect, so they show what the board sent before it
    // closed.
    ASSERT_TRUE(closed.wait(kWaitMs));
    const std::vector<THidData> got = first.answers(2);
    ASSERT_EQ(got.size(), 2u); // the third request came after the close and is not served
    EXPECT_EQ(got[1][7], 0x82);
    // The server must also drop its own count before a new client connects.
    ASSERT_TRUE(waitFor([&] { return m_server->connectionCount() == 0; }));

    Client second(m_server->serverPort()); // the board serves the next connection as usual
    ASSERT_TRUE(second.connected());
    second.send(requestFrames({readRequest(4)}));
    EXPECT_EQ(second.answers(1).size(), 1u);
}

TEST_F(BoardServerTest, ListenFailsOnAnAddressInUseOrNoAddress) {
    start();
    BoardServer other;
    // The port is already held by the first server, so this listen fails with a non-empty error
    // text.
    EXPECT_FALSE(other.listen("127.0.0.1", m_server->serverPort()));
    EXPECT_FALSE(other.errorString().isEmpty());
    EXPECT_FALSE(other.listen("not an address", 0));
    EXPECT_NE(other.errorString().toStdString().find("not an IP address"), std::string::npos);
}

TEST_F(BoardServerTest, CloseDropsEveryConnection) {
    start();
    Client client(m_server->serverPort());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(waitFor([&] { return m_server->connectionCount() == 1; }));
    QSignalSpy closed(&client.socket(), &QTcpSocket::disconnected);
    // After `close`, the server stops listening and drops its count to 0 at once. The client
    // notices the disconnect later, from the event loop.
    m_server->close();
    EXPECT_FALSE(m_server->isListening());
    EXPECT_EQ(m_server->connectionCount(), 0);
    EXPECT_TRUE(closed.wait(kWaitMs));
}

} // namespace
