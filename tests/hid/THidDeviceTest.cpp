// The device list and the device over simulated boards: queries and their failure results,
// connecting, sending, renumbering and unplugging, and the reading thread's deliveries.
#include "hid/THidDevice.h"
#include "hid/EUSBException.h"
#include "hid/THidDevices.h"
#include "hid/simulated/SimulatedHidBackend.h"

#include "base/MessageSink.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/RecordingSink.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using vk::EUSBException;
using vk::THidData;
using vk::VirtualBoard;

constexpr int kWaitMs = 5000; // only bounds a broken test

// Uses the same board shape as the transport tests plus a product string, so product queries have
// something to return; the path is "sim/" followed by the serial.
VirtualBoard board(const std::string& serial) {
    VirtualBoard b;
    b.path = "sim/" + serial;
    b.vendorId = 0x04D8;
    b.productId = 0x0042;
    b.product = "Controller";
    b.serial = serial;
    return b;
}

// Builds a read request: marker 0xF0, six zero value bytes, then 0x80 ORed with the block number,
// so block 4 gives 0x84, and a zero last byte.
THidData readRequest(uint8_t block) {
    return {0xF0, 0, 0, 0, 0, 0, 0, uint8_t(0x80 | block), 0};
}

using vk::test::Box;
using vk::test::RecordingSink;

// The message of the EUSBException that `call` throws; "" when it throws none.
std::string thrown(const std::function<void()>& call) {
    // Only EUSBException is caught; any other exception propagates and fails the test.
    try {
        call();
    } catch (const EUSBException& e) {
        return e.what();
    }
    return "";
}

class THidDeviceTest : public ::testing::Test {
protected:
    // Runs before each test body, so boxes land in the recording sink and the device can look
    // boards up by number.
    void SetUp() override {
        device.setMessageSink(&sink);
        device.SETHIDDEVICES(&devices);
    }

    // Replaces the simulated boards and rescans, so numbering starts at 1 and follows the order
    // given.
    void plug(std::vector<VirtualBoard> boards) {
        backend.setBoards(std::move(boards));
        devices.CHECKHIDDEVICES();
    }

    bool m_application = (vk::test::ensureCoreApplication(), true); // before any notifier
    vk::SimulatedHidBackend backend;
    vk::THidDevices devices{backend};
    vk::THidDevice device;
    RecordingSink sink;
    // The spies are declared after the device and the list they watch, so they exist and record
    // from the start of each test.
    QSignalSpy data{&device, &vk::THidDevice::OnHidData};
    QSignalSpy disconnects{&device, &vk::THidDevice::OnDisconnect};
    QSignalSpy changes{&devices, &vk::THidDevices::OnDeviceChange};
};

TEST_F(THidDeviceTest, QueriesAndTheirFailureResults) {
    EXPECT_EQ(devices.GETDEVICEPATH(1), ""); // no scan yet
    // Unlike GETDEVICEPATH, which answers with an empty string, an id query throws for a number
    // that is not listed.
    EXPECT_EQ(thrown([&] { devices.GETVENDORID(1); }), "Device 1 is not available.");

    VirtualBoard refusing = board("2");
    refusing.refusesOpen = true;
    VirtualBoard noSerial = board("3");
    noSerial.hasSerial = false;
    noSerial.product = "";
    // Board 1's serial contains dots, so its path is not "sim/1"; the loop below handles that case
    // separately.
    plug({board("1.2.0"), refusing, noSerial});
    ASSERT_EQ(devices.GETNUMBEROFHIDDEVICES(), 3);

    struct Expected {
        uint16_t number;
        uint16_t vendorId;
        uint16_t productId;
        std::string product;
        std::string serialOrError;
    };
    // The refusing board reports zero ids and an empty product, and its serial query throws the
    // open failure; the board without a serial answers with an empty string instead of throwing.
    const Expected expected[] = {
        {1, 0x04D8, 0x0042, "Controller", "1.2.0"},
        {2, 0, 0, "", "Could not open device 2"},
        {3, 0x04D8, 0x0042, "", ""},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(devices.GETDEVICEPATH(e.number),
                  e.number == 1 ? "sim/1.2.0" : "sim/" + std::to_string(e.number));
        EXPECT_EQ(devices.GETVENDORID(e.number), e.vendorId);
        EXPECT_EQ(devices.GETPRODUCTID(e.number), e.productId);
        EXPECT_EQ(devices.GETPRODUCTSTRING(e.number), e.product);
        std::string serial;
        const std::string error = thrown([&] { serial = devices.GETSERIALNUMBERSTRING(e.number); });
        EXPECT_EQ(error.empty() ? serial : error, e.serialOrError);
    }
    // Numbers 0 and 4 lie outside the three boards, which are numbered from 1, and every query
    // throws the same message for both.
    for (const uint16_t number : {0, 4})
        for (const auto& query : std::vector<std::function<void()>>{
                 [&] { devices.GETVENDORID(number); }, [&] { devices.GETPRODUCTID(number); },
                 [&] { devices.GETPRODUCTSTRING(number); },
                 [&] { devices.GETSERIALNUMBERSTRING(number); }})
            EXPECT_EQ(thrown(query), "Device " + std::to_string(number) + " is not available.");
}

TEST_F(THidDeviceTest, ConnectFailuresLeaveTheDeviceDisconnected) {
    VirtualBoard refusing = board("2");
    refusing.refusesOpen = true;
    plug({board("1"), refusing});
    const std::pair<uint16_t, std::string> cases[] = {
        {0, "Device 0 is not available."},
        {3, "Device 3 is not available."},
        {2, "Could not open device 2"},
    };
    // Each round first reconnects to board 1, so a failed CONNECT is seen to drop an existing
    // connection.
    for (const auto& [number, message] : cases) {
        device.CONNECT(1);
        ASSERT_TRUE(device.GETCONNECTED());
        EXPECT_EQ(thrown([&] { device.CONNECT(number); }), message);
        EXPECT_FALSE(device.GETCONNECTED());
    }
    EXPECT_EQ(disconnects.count(), 3); // the old connection ends first each time
    EXPECT_EQ(thrown([&] { device.GETVENDORID(); }), "The USB device is not connected.");
    EXPECT_EQ(thrown([&] { device.GETSERIALNUMBERSTRING(); }), "The USB device is not connected.");

    device.SETHIDDEVICES(nullptr);
    EXPECT_EQ(thrown([&] { device.CONNECT(1); }), ""); // no list: nothing happens
    EXPECT_FALSE(device.GETCONNECTED());
}

TEST_F(THidDeviceTest, ReportsComeBackOnTheGuiThread) {
    VirtualBoard b = board("1");
    b.model.setBlock(4, {1, 2, 3, 4, 5, 6});
    b.caps.INPUTREPORTBYTELENGTH = 64; // longer than any fixed buffer of the exchange
    // Board "0" takes number 1, so the board that holds block 4 is number 2.
    plug({board("0"), b});
    device.CONNECT(2);
    EXPECT_EQ(device.GETVENDORID(), 0x04D8);
    EXPECT_EQ(device.GETPRODUCTID(), 0x0042);
    EXPECT_EQ(device.GETSERIALNUMBERSTRING(), "1");

    ASSERT_TRUE(device.SENDDATA(0, readRequest(4)));
    ASSERT_TRUE(vk::test::waitFor([&] { return data.count() == 1; }, kWaitMs));
    // OnHidData passes the report id first and the message second; the message holds nine bytes
    // even though the report is 64 bytes long.
    EXPECT_EQ(data[0][0].value<uint8_t>(), 0);
    EXPECT_EQ(data[0][1].value<THidData>(), (THidData{0xF0, 1, 2, 3, 4, 5, 6, 0x84, 0}));

    // A write request of block 7 with the value bytes 01..06, most significant byte first.
    ASSERT_TRUE(device.SENDINT64(static_cast<int64_t>(0xF001020304050607ull)));
    // Taken from the most significant byte, the value gives F0, 01 to 06 and 07; the last byte
    // lacks the 0x80 read bit, so the board stores 01 to 06 in block 7, read back here by path.
    EXPECT_EQ(backend.block("sim/1", 7), (vk::BoardModel::TBlock{1, 2, 3, 4, 5, 6}));
    // An exchange that succeeds shows no box.
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(THidDeviceTest, FailingSendsDisconnectThenShowTheirBox) {
    VirtualBoard gone = board("gone");
    gone.removedAfterRequests = 1;
    VirtualBoard shortReport = board("short");
    shortReport.caps.OUTPUTREPORTBYTELENGTH = 5;
    plug({gone, shortReport});
    std::vector<std::string> events;
    // Disconnects and boxes are pushed into one list so their relative order can be checked.
    QObject::connect(&device, &vk::THidDevice::OnDisconnect,
                     [&] { events.push_back("disconnect"); });
    sink.onBox = [&](const Box& box) { events.push_back(box.title + ": " + box.text); };

    // A send with no connection fails and shows a box, but no disconnect follows because nothing
    // was connected.
    EXPECT_FALSE(device.SENDDATA(0, readRequest(0)));
    device.CONNECT(1);
    EXPECT_TRUE(device.SENDDATA(0, readRequest(0))); // taken; then the board unplugs itself
    // The board has gone, so the write fails: the disconnect comes first, then the box.
    EXPECT_FALSE(device.SENDDATA(0, readRequest(0)));
    EXPECT_FALSE(device.GETCONNECTED());
    device.CONNECT(2);
    // Board 2's output report is only 5 bytes long, so the write is partial; it disconnects and
    // then shows its own text.
    EXPECT_FALSE(device.SENDDATA(0, readRequest(0)));
    EXPECT_FALSE(device.GETCONNECTED());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "USB Error: The USB device is not connected.",
                          "disconnect",
                          "USB Error: Unable to write to the USB device.",
                          "disconnect",
                          "USB Error: Unable to write all bytes to the USB device.",
                      }));
}

TEST_F(THidDeviceTest, ScanRenumbersTheConnectedDeviceOrDisconnectsIt) {
    plug({board("a"), board("b"), board("c")});
    device.CONNECT(3);

    // With board a gone, board c moves from number 3 to 2; the scan sees the count change, emits
    // OnDeviceChange and renumbers the open device without dropping it.
    backend.setBoards({board("b"), board("c")});
    EXPECT_TRUE(devices.CHECKDEVICECHANGE());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(device.GETCONNECTED());
    EXPECT_EQ(device.deviceIndex(), 2);
    ASSERT_TRUE(device.SENDDATA(0, readRequest(1)));
    // The renumbered connection still carries reports.
    EXPECT_TRUE(vk::test::waitFor([&] { return data.count() == 1; }, kWaitMs));

    // One board gone and another come: the count stays, no event, but the device has gone.
    backend.setBoards({board("b"), board("d")});
    // With an unchanged count, CHECKDEVICECHANGE returns false and emits nothing, yet it still
    // notices that the connected board is missing; deviceIndex falls to 0.
    EXPECT_FALSE(devices.CHECKDEVICECHANGE());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(device.GETCONNECTED());
    EXPECT_EQ(disconnects.count(), 1);
    EXPECT_EQ(device.deviceIndex(), 0);
}

TEST_F(THidDeviceTest, NoReportAfterDisconnect) {
    plug({board("1")});
    device.CONNECT(1);
    ASSERT_TRUE(device.SENDDATA(0, readRequest(0)));
    // The reading thread has taken the answer and waits for the GUI thread to deliver it.
    for (int i = 0; i < kWaitMs && backend.reportsRead("sim/1") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One report read means the answer is waiting for delivery, and the disconnect below must drop
    // it.
    ASSERT_EQ(backend.reportsRead("sim/1"), 1);
    device.DISCONNECT();
    // Two rounds of the event loop give any queued delivery the chance to run, so a count of zero
    // proves that it was dropped.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(data.count(), 0);

    // A new connection delivers again.
    device.CONNECT(1);
    ASSERT_TRUE(device.SENDDATA(0, readRequest(0)));
    EXPECT_TRUE(vk::test::waitFor([&] { return data.count() == 1; }, kWaitMs));
}

TEST_F(THidDeviceTest, UnplugDuringARead) {
    VirtualBoard late = board("1");
    late.answerDelayMs = 60000; // the answer never comes before the unplug
    plug({late});
    device.CONNECT(1);
    ASSERT_TRUE(device.SENDDATA(0, readRequest(0)));
    // Every board is removed while a read is outstanding: the scan must disconnect the device, and
    // no report may follow.
    backend.setBoards({});
    EXPECT_TRUE(devices.CHECKDEVICECHANGE());
    EXPECT_FALSE(device.GETCONNECTED());
    EXPECT_EQ(disconnects.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(data.count(), 0);
}

TEST_F(THidDeviceTest, HandlerMayDisconnectAndConnectAgain) {
    plug({board("1")});
    // The handler reconnects from inside the delivery of the first report, ending the thread that
    // is delivering it; a second report must still arrive on the new connection.
    QObject::connect(&device, &vk::THidDevice::OnHidData, [&] {
        if (data.count() == 1) {
            device.CONNECT(1); // ends the connection whose thread delivers this report
            device.SENDDATA(0, readRequest(0));
        }
    });
    device.CONNECT(1);
    ASSERT_TRUE(device.SENDDATA(0, readRequest(0)));
    EXPECT_TRUE(vk::test::waitFor([&] { return data.count() == 2; }, kWaitMs));
    EXPECT_TRUE(device.GETCONNECTED());
}

} // namespace
