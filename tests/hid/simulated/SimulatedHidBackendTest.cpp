// The simulated boards keep the backend's contract, failure modes included.
#include "hid/simulated/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vk::SimulatedHidBackend;
using vk::VirtualBoard;
using Bytes = std::vector<uint8_t>;

// Paths are "sim/" plus the serial, which is the path each open below asks for. No format is set,
// so the blocks start at the model's defaults.
VirtualBoard board(const std::string& serial) {
    VirtualBoard b;
    b.path = "sim/" + serial;
    b.vendorId = 0x04D8;
    b.productId = 0x0042;
    b.product = "Controller";
    b.serial = serial;
    return b;
}

// An output report that reads a block: report id 0, then the request.
Bytes readReport(uint8_t block) {
    // A set 0x80 bit in the last byte asks for a read. Without it, as in
    // ReplugKeepsBlocksAndUnplugEndsHandles, bytes 2 to 7 are written to the block in the low
    // bits.
    return {0, 0xF0, 0, 0, 0, 0, 0, 0, uint8_t(0x80 | block)};
}

constexpr int kLongWaitMs = 5000; // only bounds a broken test

TEST(SimulatedHidBackend, AnswersReadsWithReportIdInFront) {
    SimulatedHidBackend backend;
    VirtualBoard b = board("1");
    b.model.setBlock(5, {1, 2, 3, 4, 5, 6});
    backend.setBoards({b});
    const auto handle = backend.open("sim/1");
    ASSERT_NE(handle, nullptr);
    const Bytes request = readReport(5);
    ASSERT_EQ(handle->write(request.data(), request.size()), 9);
    Bytes report(9, 0xEE);
    ASSERT_EQ(handle->read(report.data(), report.size(), kLongWaitMs), 9);
    // The answer echoes the request with the block's six bytes filled in: block 5 gives 0x85 last.
    EXPECT_EQ(report, (Bytes{0, 0xF0, 1, 2, 3, 4, 5, 6, 0x85}));
}

TEST(SimulatedHidBackend, LongReportsArePaddedAndCutToTheBuffer) {
    SimulatedHidBackend backend;
    VirtualBoard b = board("1");
    b.caps.INPUTREPORTBYTELENGTH = 20;
    backend.setBoards({b});
    const auto handle = backend.open("sim/1");
    const Bytes request = readReport(0);
    handle->write(request.data(), request.size());
    // Two writes queue two answers, one for each read below.
    handle->write(request.data(), request.size());
    Bytes whole(32, 0xEE);
    ASSERT_EQ(handle->read(whole.data(), whole.size(), kLongWaitMs), 20);
    // The board's input report is 20 bytes, so after the 9 answer bytes come 11 zero bytes of
    // padding.
    EXPECT_EQ(Bytes(whole.begin() + 9, whole.begin() + 20), Bytes(11, 0));
    Bytes cut(10, 0xEE);
    // A 10-byte buffer takes the start of the second 20-byte report, and read returns 10.
    EXPECT_EQ(handle->read(cut.data(), cut.size(), kLongWaitMs), 10);
}

TEST(SimulatedHidBackend, FailureModesKeepTheContract) {
    SimulatedHidBackend backend;
    VirtualBoard refusing = board("refusing");
    refusing.refusesOpen = true;
    VirtualBoard noSerial = board("no-serial");
    noSerial.hasSerial = false;
    VirtualBoard late = board("late");
    late.answerDelayMs = 200;
    backend.setBoards({refusing, noSerial, late});

    std::vector<vk::HidDeviceInfo> devices;
    EXPECT_EQ(backend.enumerate(devices), 3); // a board that refuses the open is still listed
    EXPECT_EQ(backend.open("sim/refusing"), nullptr);
    EXPECT_NE(backend.lastError().find("refuses"), std::string::npos);
    EXPECT_EQ(backend.open("sim/nothing"), nullptr);

    const auto withoutSerial = backend.open("sim/no-serial");
    std::string text = "stale";
    EXPECT_EQ(withoutSerial->serialNumberString(text), -1);
    // A failed serial query clears the caller's text rather than leaving "stale".
    EXPECT_EQ(text, "");
    EXPECT_FALSE(withoutSerial->lastError().empty());

    const auto lateHandle = backend.open("sim/late");
    const Bytes request = readReport(0);
    lateHandle->write(request.data(), request.size());
    Bytes report(9);
    // A zero wait returns before the 200 ms answer delay, which counts as a time-out, not an
    // error.
    EXPECT_EQ(lateHandle->read(report.data(), report.size(), 0), 0); // not yet: a time-out
    EXPECT_EQ(lateHandle->read(report.data(), report.size(), kLongWaitMs), 9);
}

TEST(SimulatedHidBackend, BoardRemovedAfterRequestsFailsItsHandles) {
    SimulatedHidBackend backend;
    VirtualBoard b = board("1");
    b.removedAfterRequests = 2;
    backend.setBoards({b, board("2")});
    int unplugs = 0;
    backend.setUnplugCallback([&] { ++unplugs; });
    const auto writer = backend.open("sim/1");
    const auto reader = backend.open("sim/1");
    const Bytes request = readReport(0);
    Bytes report(9);
    EXPECT_EQ(writer->write(request.data(), request.size()), 9);
    EXPECT_EQ(reader->read(report.data(), report.size(), kLongWaitMs), 9);
    EXPECT_EQ(unplugs, 0);
    // Only the writes are counted here: the second write reaches removedAfterRequests 2. It is
    // still accepted, then the board is unplugged and the callback runs once.
    EXPECT_EQ(writer->write(request.data(), request.size()), 9); // taken, then gone
    EXPECT_EQ(unplugs, 1);

    // Both handles on the unplugged board fail, the reader included, though it made no counted
    // request.
    EXPECT_EQ(reader->read(report.data(), report.size(), kLongWaitMs), -1);
    EXPECT_EQ(writer->write(request.data(), request.size()), -1);
    EXPECT_FALSE(writer->lastError().empty());
    std::vector<vk::HidDeviceInfo> devices;
    // Only serial 2 is still listed.
    ASSERT_EQ(backend.enumerate(devices), 1);
    EXPECT_EQ(devices[0].path, "sim/2");
}

TEST(SimulatedHidBackend, ReplugKeepsBlocksAndUnplugEndsHandles) {
    SimulatedHidBackend backend;
    backend.setBoards({board("1"), board("2")});
    const auto handle = backend.open("sim/1");
    const Bytes write = {0, 0xF0, 9, 8, 7, 6, 5, 4, 3};
    // This writes 9..4 to block 3: the last byte is 3, without the read bit.
    handle->write(write.data(), write.size());
    backend.setBoards({board("2"), board("1")}); // the file lists them in another order
    // The block survives because boards are matched by path, not by position in the list.
    EXPECT_EQ(backend.block("sim/1", 3), (vk::BoardModel::TBlock{9, 8, 7, 6, 5, 4}));

    backend.setBoards({board("2")});
    Bytes report(9);
    // Dropping serial 1 from the list ends its open handle: read and attributes both give -1.
    EXPECT_EQ(handle->read(report.data(), report.size(), kLongWaitMs), -1);
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    EXPECT_EQ(handle->attributes(vendorId, productId), -1);
}

} // namespace
