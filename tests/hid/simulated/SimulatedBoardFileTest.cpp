// The file of virtual boards: what it accepts, what it refuses, and plugging by rewriting it.
#include "hid/simulated/SimulatedBoardFile.h"
#include "hid/HidPlatform.h"
#include "hid/THidDevice.h"
#include "hid/THidDevices.h"
#ifndef _WIN32
#include "hid/hidapi/UdevDeviceChangeNotifier.h"
#endif

#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kWaitMs = 5000; // only bounds a broken test

// One board; `extra` adds keys, `format` names its format file.
std::string boardJson(const std::string& serial, const std::string& extra = "",
                      const std::string& format = "") {
    return "{\"vendor_id\": \"04D8\", \"product_id\": 66, \"product\": \"Controller\", "
           "\"serial\": \"" +
           serial + "\", \"format\": \"" + format + "\"" + extra + "}";
}

// Board 0's path is built from its ids, so vendor "0x04d8" and product 66 (0x42) give
// "sim/04D8:0042/1.2.0". Board 1's own "path" is kept as given. Decimal 1240 and the text "3f" are
// read as 0x04D8 and 0x3F.
TEST(SimulatedBoardFile, ReadsBoardsAndTheirFaults) {
    // VK_SOURCE_DIR is spliced into the raw string, so the format path is absolute. The empty base
    // folder passed to parseBoardFile therefore never has to resolve it.
    const std::string text = R"({"devices": [
        {"vendor_id": "0x04d8", "product_id": 66, "product": "Controller", "serial": "1.2.0",
         "format": ")" VK_SOURCE_DIR R"(/examples/minimal.vkf", "input_report_length": 64,
         "faults": {"refuses_open": true, "no_serial": true, "removed_after": 3,
                    "answer_delay_ms": 20}},
        {"vendor_id": 1240, "product_id": "3f", "product": "", "serial": "x", "format": "",
         "path": "own"}]})";
    const vk::BoardFileContents contents = vk::parseBoardFile(QByteArray::fromStdString(text), "");
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.boards.size(), 2u);
    const vk::VirtualBoard& first = contents.boards[0];
    EXPECT_EQ(first.path, "sim/04D8:0042/1.2.0");
    EXPECT_EQ(first.vendorId, 0x04D8);
    EXPECT_EQ(first.productId, 66);
    EXPECT_EQ(first.caps.INPUTREPORTBYTELENGTH, 64);
    // Only the input length is set in the file, so the output length stays at
    // kDefaultReportLength.
    EXPECT_EQ(first.caps.OUTPUTREPORTBYTELENGTH, vk::kDefaultReportLength);
    EXPECT_TRUE(first.refusesOpen);
    EXPECT_FALSE(first.hasSerial);
    EXPECT_EQ(first.removedAfterRequests, 3);
    EXPECT_EQ(first.answerDelayMs, 20);
    bool filled = false; // the format file's defaults are in the blocks
    for (int32_t block = 0; block < vk::BoardModel::kBlockCount; ++block)
        filled = filled || first.model.block(block) != vk::BoardModel::TBlock{};
    EXPECT_TRUE(filled);
    EXPECT_EQ(contents.boards[1].path, "own");
    EXPECT_EQ(contents.boards[1].productId, 0x3F);
}

TEST(SimulatedBoardFile, TheExampleFileOffersOneBoard) {
    vk::test::ensureCoreApplication();
    vk::SimulatedHidBackend backend;
    // load() returns "" on success and hands the boards to the backend, so enumerate then counts
    // the example file's single board.
    vk::SimulatedBoardFile file(VK_SOURCE_DIR "/examples/virtual-boards.json", backend);
    EXPECT_EQ(file.load(), "");
    std::vector<vk::HidDeviceInfo> devices;
    EXPECT_EQ(backend.enumerate(devices), 1);
}

TEST(SimulatedBoardFile, RefusesWhatItCannotUse) {
    // Each case pairs a text with a fragment of its error, and find is used so the words around
    // the fragment may change. The two boards with serial "1" share vendor and product, so the
    // second is "another board". 70000 is above 65535. "missing.vkf" is looked for under
    // QDir::tempPath().
    const std::pair<std::string, std::string> cases[] = {
        {"{", "not JSON"},
        {R"({"boards": []})", "\"devices\" array"},
        {R"({"devices": [1]})", "devices[0]: must be an object"},
        {R"({"devices": [{"product_id": 1, "product": "", "serial": "", "format": ""}]})",
         "devices[0]: no \"vendor_id\""},
        {"{\"devices\": [" + boardJson("1") + "," + boardJson("1") + "]}",
         "devices[1]: another board"},
        {"{\"devices\": [" + boardJson("1", R"(, "path": 3)") + "]}", "\"path\" must be a text"},
        {R"({"devices": [{"vendor_id": 70000}]})", "16-bit"},
        {"{\"devices\": [" + boardJson("1", R"(, "faults": {"explodes": true})") + "]}",
         "unknown fault"},
        {"{\"devices\": [" + boardJson("1", R"(, "input_report_length": -1)") + "]}",
         "whole number"},
        {"{\"devices\": [" + boardJson("1", "", "missing.vkf") + "]}", "missing.vkf"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const vk::BoardFileContents contents =
            vk::parseBoardFile(QByteArray::fromStdString(text), QDir::tempPath());
        EXPECT_NE(contents.error.find(error), std::string::npos) << contents.error;
        // A refused file gives no boards at all, even when earlier entries were valid, as
        // devices[0] is in the duplicate case.
        EXPECT_TRUE(contents.boards.empty());
    }
}

TEST(SimulatedBoardFile, RewritingTheFilePlugsAndUnplugsBoards) {
    vk::test::ensureCoreApplication();
    QTemporaryDir folder;
    const std::string path = QDir(folder.path()).filePath("boards.json").toStdString();
    // Serial 2 is given removed_after 1, so its first request is also its last.
    vk::test::writeFile(path, "{\"devices\": [" + boardJson("1") + "," +
                                  boardJson("2", R"(, "faults": {"removed_after": 1})") + "]}");
    vk::SimulatedHidBackend backend;
    vk::SimulatedBoardFile file(QString::fromStdString(path), backend);
    ASSERT_EQ(file.load(), "");
    vk::THidDevices devices(backend);
    // The file is the notifier, so its reloads reach THidDevices as device changes.
    devices.setNotifier(&file);
    devices.CHECKHIDDEVICES();
    ASSERT_EQ(devices.GETNUMBEROFHIDDEVICES(), 2);
    // The spy starts after the first CHECKHIDDEVICES, so each later count is one reported change.
    QSignalSpy changes(&devices, &vk::THidDevices::OnDeviceChange);

    // A board that unplugs itself is reported like a real one. (This comes before any rewrite:
    // on Windows one write of the file may be told twice, and a late reload plugs it in again.)
    vk::THidDevice device;
    device.SETHIDDEVICES(&devices);
    device.CONNECT(2);
    // One read request for block 0: report id 0, then 0xF0, six zero bytes and 0x80. This reaches
    // the removed_after of 1, and the device list drops from 2 to 1.
    device.SENDDATA(0, {0xF0, 0, 0, 0, 0, 0, 0, 0x80, 0});
    ASSERT_TRUE(vk::test::waitFor([&] { return changes.count() == 1; }, kWaitMs));
    EXPECT_EQ(devices.GETNUMBEROFHIDDEVICES(), 1);
    EXPECT_FALSE(device.GETCONNECTED());

    // Serial 2 is replaced by serial 3 while serial 1 stays, so one change brings the count back
    // to 2.
    vk::test::writeFile(path, "{\"devices\": [" + boardJson("1") + "," + boardJson("3") + "]}");
    ASSERT_TRUE(vk::test::waitFor([&] { return changes.count() == 2; }, kWaitMs));
    EXPECT_EQ(devices.GETNUMBEROFHIDDEVICES(), 2);

    // A broken rewrite keeps the boards; removing the file unplugs them all.
    vk::test::writeFile(path, "{");
    // Lets any notification of the broken write run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.GETNUMBEROFHIDDEVICES(), 2);
    // With the file gone, every board is unplugged in the third change.
    QFile::remove(QString::fromStdString(path));
    ASSERT_TRUE(vk::test::waitFor([&] { return changes.count() == 3; }, kWaitMs));
    EXPECT_EQ(devices.GETNUMBEROFHIDDEVICES(), 0);
}

} // namespace

namespace {

#ifndef _WIN32 // the machine's own platform there is udev's, and setenv is POSIX's
// The variable chooses the simulated boards; their file's faults are told, not fatal.
TEST(HidPlatform, SimulationVariableChoosesTheBoardsFile) {
    vk::test::ensureCoreApplication();
    QTemporaryDir folder;
    const std::string good = QDir(folder.path()).filePath("good.json").toStdString();
    const std::string bad = QDir(folder.path()).filePath("bad.json").toStdString();
    vk::test::writeFile(good, "{\"devices\": [" + boardJson("1") + "]}");
    vk::test::writeFile(bad, "{\"devices\": 3}");

    ::setenv(vk::kHidSimulationVariable, good.c_str(), 1);
    vk::HidPlatform platform = vk::makeHidPlatform();
    EXPECT_TRUE(platform.simulated);
    EXPECT_EQ(platform.error, "");
    std::vector<vk::HidDeviceInfo> devices;
    EXPECT_EQ(platform.backend->enumerate(devices), 1);

    ::setenv(vk::kHidSimulationVariable, bad.c_str(), 1);
    platform = vk::makeHidPlatform();
    EXPECT_TRUE(platform.simulated);
    // A bad file still gives a simulated platform. Its error names the variable and the path, and
    // its backend lists no boards.
    EXPECT_NE(platform.error.find("VELMARKO_HID_SIM: " + bad), std::string::npos) << platform.error;
    EXPECT_EQ(platform.backend->enumerate(devices), 0);

    ::unsetenv(vk::kHidSimulationVariable);
    // Without the variable the machine's own platform is chosen.
    platform = vk::makeHidPlatform();
    EXPECT_FALSE(platform.simulated);
    ASSERT_NE(platform.notifier, nullptr); // the udev monitor, or the reason it is not running
    const auto* udev = dynamic_cast<const vk::UdevDeviceChangeNotifier*>(platform.notifier.get());
    ASSERT_NE(udev, nullptr);
    // The notifier either runs or reports why it does not, so a machine without udev access still
    // passes.
    EXPECT_TRUE(udev->active() || !udev->error().empty());
}
#endif

} // namespace
