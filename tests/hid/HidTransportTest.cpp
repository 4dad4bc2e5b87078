// The USB link as the connection owner sees it, over simulated boards.
#include "hid/HidTransport.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#include "hid/simulated/SimulatedHidBackend.h"

#include "tests/support/QtTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using vk::THidData;

constexpr int kWaitMs = 5000; // only bounds a broken test

// Builds a simulated board whose path is "sim/" followed by the serial, with fixed vendor and
// product ids; each test sets the block contents and failure settings it needs.
vk::VirtualBoard board(const std::string& serial) {
    vk::VirtualBoard b;
    b.path = "sim/" + serial;
    b.vendorId = 0x04D8;
    b.productId = 0x0042;
    b.serial = serial;
    return b;
}

class HidTransportTest : public ::testing::Test {
protected:
    // Declared first, so it is initialised before the backend, the list and the device below; the
    // comma expression only runs the call and stores true.
    bool m_application = (vk::test::ensureCoreApplication(), true); // before any notifier
    vk::SimulatedHidBackend backend;
    vk::THidDevices devices{backend};
    vk::THidDevice device;
};

TEST_F(HidTransportTest, CarriesMessagesAndReportsTheLossOfTheBoard) {
    vk::VirtualBoard b = board("1");
    b.model.setBlock(2, {1, 2, 3, 4, 5, 6});
    // The board takes two requests and then vanishes, so the first two sends below reach it and
    // the third fails.
    b.removedAfterRequests = 2;
    backend.setBoards({b});
    devices.CHECKHIDDEVICES();
    // Board number 1 is the first board of the last scan; connected() arrives later from the event
    // loop, hence the wait.
    vk::HidTransport link(devices, device, 1);
    QSignalSpy connected(&link, &vk::Transport::connected);
    QSignalSpy received(&link, &vk::Transport::received);
    QSignalSpy lost(&link, &vk::Transport::disconnected);
    link.open();
    ASSERT_TRUE(vk::test::waitFor([&] { return connected.count() == 1; }, kWaitMs));
    EXPECT_TRUE(link.isOpen());

    link.send({0xF0, 0, 0, 0, 0, 0, 0, 0x82, 0x99});
    ASSERT_TRUE(vk::test::waitFor([&] { return received.count() == 1; }, kWaitMs));
    // The board answers a read of block 2 (0x80 | 2 = 0x82) by putting the block's six value bytes
    // in place of the zeros, keeping the marker and block bytes and clearing the last byte (0x99
    // becomes 0).
    EXPECT_EQ(received[0][0].value<THidData>(), (THidData{0xF0, 1, 2, 3, 4, 5, 6, 0x82, 0}));

    link.send({0xF0, 0, 0, 0, 0, 0, 0, 0x82, 0}); // the board takes it and unplugs itself
    link.send({0xF0, 0, 0, 0, 0, 0, 0, 0x82, 0}); // fails: "USB Error" box, link lost
    // The loss is counted immediately after send returns, without running the event loop.
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(link.isOpen());
}

TEST_F(HidTransportTest, FailedOpenAndCloseAreReportedAsTheContractSays) {
    vk::VirtualBoard refusing = board("2");
    refusing.refusesOpen = true;
    backend.setBoards({board("1"), refusing});
    devices.CHECKHIDDEVICES();
    // Number 3 is past the two listed boards, and number 2 exists but refuses to open; both
    // failures arrive through errorOccurred, and the test waits for them.
    for (const auto& [number, text] :
         {std::pair<uint16_t, const char*>{3, "Device 3 is not available."},
          {2, "Could not open device 2"}}) {
        vk::HidTransport link(devices, device, number);
        QSignalSpy failed(&link, &vk::Transport::errorOccurred);
        link.open();
        ASSERT_TRUE(vk::test::waitFor([&] { return failed.count() == 1; }, kWaitMs));
        EXPECT_EQ(failed[0][0].toString().toStdString(), text);
    }

    vk::HidTransport link(devices, device, 1);
    QSignalSpy connected(&link, &vk::Transport::connected);
    QSignalSpy lost(&link, &vk::Transport::disconnected);
    link.open();
    link.close(); // before the event loop ran: neither connected() nor disconnected()
    QCoreApplication::processEvents();
    EXPECT_EQ(connected.count(), 0);
    EXPECT_EQ(lost.count(), 0);
    // The shared THidDevice is left disconnected as well.
    EXPECT_FALSE(device.GETCONNECTED());
}

} // namespace
