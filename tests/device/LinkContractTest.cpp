// The contract every link to a board keeps (link/Transport.h), as one table run against both
// real transports: the TCP client against the board simulator on loopback, and the USB link
// over a simulated board.
#include "link/Transport.h"
#include "hid/HidTransport.h"
#include "hid/simulated/SimulatedHidBackend.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#include "net/TcpTransport.h"
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using vk::BoardModel;
using vk::THidData;
using vk::Transport;

// Long enough that a working link never reaches it; a wait that runs out makes the check fail
// instead of hanging the run.
constexpr int kWaitMs = 5000; // only bounds a broken test
constexpr int kQuietMs = 50;  // time for a signal or a frame that must not come to come

bool waitFor(const std::function<bool()>& done) {
    return vk::test::waitFor(done, kWaitMs);
}

// The condition never holds, so the wait lasts the whole kQuietMs; checks made after it also see a
// late signal or frame that was going to arrive.
void quietWhile() {
    vk::test::waitFor([] { return false; }, kQuietMs);
}

// Blocks 1 to 3 hold bytes of their own, so that each answer shows which request it is for.
BoardModel::TBlock pattern(int32_t block) {
    // Each byte is the block number plus a multiple of 0x10; block 2, for example, gives 0x02,
    // 0x12, 0x22, 0x32, 0x42, 0x52. The cast assumes the block number fits in a byte.
    const auto b = static_cast<uint8_t>(block);
    return {b,
            static_cast<uint8_t>(b + 0x10),
            static_cast<uint8_t>(b + 0x20),
            static_cast<uint8_t>(b + 0x30),
            static_cast<uint8_t>(b + 0x40),
            static_cast<uint8_t>(b + 0x50)};
}

// Byte 7 carries the block number with 0x80 set, so block 3 gives 0x83. The send clause expects
// the answer to echo that byte and to carry the block's bytes in positions 1 to 6.
THidData readRequest(int32_t block) {
    return {0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(0x80 | block), 0};
}

// Same layout, but byte 7 holds the plain block number and bytes 1 to 6 hold 0x5A. That value is
// not among the bytes pattern() gives blocks 1 to 3, so the closed-send clause can compare block()
// with pattern().
THidData writeRequest(int32_t block) {
    return {0xF0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, static_cast<uint8_t>(block), 0};
}

// One real transport and the board at its far end.
class LinkBackend {
public:
    virtual ~LinkBackend() = default;
    // A new link to the board, not yet opened.
    virtual std::unique_ptr<Transport> link() = 0;
    // The board's current bytes for a block, read on the board's own side and not through a link.
    virtual BoardModel::TBlock block(int32_t number) const = 0;
    // The board's end goes: the simulator closes its connections; the USB board is unplugged
    // and the device list scanned anew.
    virtual void peerCloses() = 0;
};

class TcpBackend : public LinkBackend {
public:
    TcpBackend() {
        for (int32_t block = 1; block <= 3; ++block)
            m_server.model().setBlock(block, pattern(block));
        // Port 0 lets the server take any free port, which link() reads back through serverPort().
        EXPECT_TRUE(m_server.listen(QStringLiteral("127.0.0.1"), 0));
    }
    std::unique_ptr<Transport> link() override {
        return std::make_unique<vk::TTCP_Client>(QStringLiteral("127.0.0.1"),
                                                 m_server.serverPort());
    }
    BoardModel::TBlock block(int32_t number) const override {
        return m_server.model().block(number);
    }
    void peerCloses() override { m_server.close(); }

private:
    vk::BoardServer m_server;
};

class HidBackend : public LinkBackend {
public:
    HidBackend() {
        vk::VirtualBoard board;
        board.path = kPath;
        board.vendorId = 0x04D8;
        board.productId = 0x0042;
        board.product = "Controller";
        board.serial = "1";
        for (int32_t block = 1; block <= 3; ++block)
            board.model.setBlock(block, pattern(block));
        m_backend.setBoards({board});
        // Scanning after setBoards means m_devices lists the board before any link is made.
        m_devices.CHECKHIDDEVICES();
    }
    std::unique_ptr<Transport> link() override {
        return std::make_unique<vk::HidTransport>(m_devices, m_device, 1);
    }
    BoardModel::TBlock block(int32_t number) const override {
        return m_backend.block(kPath, number);
    }
    void peerCloses() override {
        m_backend.setBoards({});
        m_devices.CHECKHIDDEVICES();
    }

private:
    static constexpr const char* kPath = "sim/contract";
    vk::SimulatedHidBackend m_backend;
    // Members are built in declaration order, so m_backend exists before m_devices is given it;
    // declaring m_devices above m_backend would hand it an unbuilt backend.
    vk::THidDevices m_devices{m_backend};
    vk::THidDevice m_device;
};

// Opens `link` and waits until it is up.
bool openAndWait(Transport& link) {
    // The spy is made before open(), so a connected() emitted inside open() itself is counted too.
    QSignalSpy up(&link, &Transport::connected);
    link.open();
    // Exactly one connected() is required.
    return waitFor([&up] { return up.count() == 1; });
}

// One named check of the contract, run on a fresh backend for each transport.
struct Clause {
    const char* name;
    std::function<void(LinkBackend&)> check;
};

// Each clause builds its own link and spies, so no state carries from one clause to the next.
const Clause kContract[] = {
    {"open: connected(), and the link is open",
     [](LinkBackend& board) {
         const std::unique_ptr<Transport> link = board.link();
         EXPECT_FALSE(link->isOpen());
         QSignalSpy errors(link.get(), &Transport::errorOccurred);
         ASSERT_TRUE(openAndWait(*link));
         EXPECT_TRUE(link->isOpen());
         EXPECT_EQ(errors.count(), 0);
     }},
    {"send: each answer comes, in the order of the requests",
     [](LinkBackend& board) {
         const std::unique_ptr<Transport> link = board.link();
         ASSERT_TRUE(openAndWait(*link));
         QSignalSpy answers(link.get(), &Transport::received);
         // The blocks are asked for out of order, so answers delivered in any other order than
         // sent fail the per-index checks.
         const int32_t order[] = {3, 1, 2};
         for (const int32_t block : order)
             link->send(readRequest(block));
         ASSERT_TRUE(waitFor([&answers] { return answers.count() == 3; }));
         for (int i = 0; i < 3; ++i) {
             // Each spy entry holds the signal's arguments, and the first of them is the frame.
             const THidData answer = answers.at(i).at(0).value<THidData>();
             const BoardModel::TBlock bytes = pattern(order[i]);
             EXPECT_EQ(answer[7], 0x80 | order[i]) << i;
             EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), answer.begin() + 1)) << i;
             EXPECT_EQ(answer[8], 0) << i; // byte 8 never travels
         }
     }},
    {"peer closes: disconnected(), and the link is closed",
     [](LinkBackend& board) {
         const std::unique_ptr<Transport> link = board.link();
         ASSERT_TRUE(openAndWait(*link));
         QSignalSpy lost(link.get(), &Transport::disconnected);
         QSignalSpy errors(link.get(), &Transport::errorOccurred);
         board.peerCloses();
         ASSERT_TRUE(waitFor([&lost] { return lost.count() == 1; }));
         // After the first disconnected(), this gives a second disconnected() or a late error time
         // to show.
         quietWhile();
         EXPECT_EQ(lost.count(), 1);
         EXPECT_EQ(errors.count(), 0);
         EXPECT_FALSE(link->isOpen());
     }},
    {"close(): nothing is emitted, and the link is closed",
     [](LinkBackend& board) {
         const std::unique_ptr<Transport> link = board.link();
         ASSERT_TRUE(openAndWait(*link));
         QSignalSpy lost(link.get(), &Transport::disconnected);
         QSignalSpy errors(link.get(), &Transport::errorOccurred);
         QSignalSpy answers(link.get(), &Transport::received);
         link->send(readRequest(1));
         link->close(); // with an answer on its way
         quietWhile();
         EXPECT_FALSE(link->isOpen());
         // Summing the three counts lets any one of the three signals fail the clause.
         EXPECT_EQ(lost.count() + errors.count() + answers.count(), 0);
     }},
    {"send while closed: nothing reaches the board",
     [](LinkBackend& board) {
         const std::unique_ptr<Transport> link = board.link();
         QSignalSpy answers(link.get(), &Transport::received);
         link->send(writeRequest(1)); // never opened
         ASSERT_TRUE(openAndWait(*link));
         link->close();
         link->send(writeRequest(2));
         quietWhile();
         // Both writes were sent while no link was open, so both blocks must still hold their
         // patterns.
         EXPECT_EQ(board.block(1), pattern(1));
         EXPECT_EQ(board.block(2), pattern(2));
         EXPECT_EQ(answers.count(), 0);
     }},
};

TEST(LinkContract, BothTransportsKeepIt) {
    // The waits rely on Qt's event loop to deliver the transports' signals, which needs a core
    // application to exist first.
    vk::test::ensureCoreApplication();
    const std::pair<const char*, std::function<std::unique_ptr<LinkBackend>()>> transports[] = {
        {"TCP to the board simulator", [] { return std::make_unique<TcpBackend>(); }},
        {"USB HID to a simulated board", [] { return std::make_unique<HidBackend>(); }},
    };
    for (const auto& [transport, make] : transports) {
        for (const Clause& clause : kContract) {
            SCOPED_TRACE(std::string(transport) + ": " + clause.name);
            // Each clause gets a fresh backend, so a server closed or a board unplugged by the
            // peer-closes clause never affects the next clause or transport.
            const std::unique_ptr<LinkBackend> board = make();
            clause.check(*board);
        }
    }
}

} // namespace
