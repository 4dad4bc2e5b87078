// "velmarko devices" and the "--usb N" of read and write, on virtual boards named by
// VELMARKO_HID_SIM: the list the window builds, the board a position names, the boards the
// connect step refuses and a board that goes away during a read.
#include "cli/DevicesCommand.h"
#include "cli/ReadWriteCommand.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/SimulatedBoardsFile.h"
#include "tests/support/TestFiles.h"

#include "files/Snapshot.h"
#include "format/FormatParser.h"
#include "sim/BoardFormValues.h"
#include "sim/BoardServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vk::test::readFile;
using vk::test::writeFile;

// Blocks 1 to 3 of the board. The board's own file gives other defaults, so that a value read
// can be told from the form's default.
std::string formatText(const std::string& ids, int speed, int limit, int boost) {
    return "@Usb board\n" + ids +
           "!T5\n!C2\n[Drive]\n>1\nSpeed:val2:1:0:1000:" + std::to_string(speed) +
           "\n>2\nLimit:val1:1:0:100:" + std::to_string(limit) +
           "\n>3\nBoost:val1:1:0:50:" + std::to_string(boost) + "\n";
}
const std::string kBoardIds = "!V$04D8\n!P$0042\n";

// One virtual board of the boards' file; `extra` is appended inside its object.
std::string boardJson(const char* vendor, const char* product, const char* name, const char* serial,
                      const std::string& extra = "") {
    return std::string("{\"vendor_id\": \"") + vendor + "\", \"product_id\": \"" + product +
           "\", \"product\": \"" + name + "\", \"serial\": \"" + serial +
           "\", \"format\": \"board.vkf\", \"path\": \"sim/" + name + "/" + serial + "\"" + extra +
           "}";
}
const std::string kController = boardJson("04D8", "0042", "Controller", "1.2.0");
const std::string kLoader = boardJson("04D8", "003C", "Loader", "0.9");
const std::string kMouse = boardJson("1234", "0042", "Mouse", "7");
const std::string kNoSerial =
    boardJson("04D8", "0042", "Controller", "x", ", \"faults\": {\"no_serial\": true}");
const std::string kClosed =
    boardJson("04D8", "0042", "Closed", "1", ", \"faults\": {\"refuses_open\": true}");

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class UsbCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::test::ensureCoreApplication();
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() /
                ("vk-usb-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_dir / "docs");
        writeFile(path("board.vkf"), formatText("", 300, 42, 7));
        writeFile(path("board-only.vkf"), formatText(kBoardIds, 100, 10, 5));
        writeFile(path("any.vkf"), formatText("", 100, 10, 5));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    void plug(const std::vector<std::string>& boards) {
        vk::test::plugBoards(path("boards.json"), boards);
    }

    // The tool's folders inside the test's folder; the virtual boards of boards.json, or the
    // machine's devices when `simulated` is false.
    vk::EnvironmentLookup environment(bool simulated = true) const {
        return vk::test::environmentWithBoards(m_dir.string(),
                                               simulated ? path("boards.json") : std::string());
    }

    Outcome devices(const std::vector<std::string>& args, bool simulated = true) {
        std::ostringstream out, err;
        Outcome outcome;
        outcome.code = vk::runDevicesCommand(args, environment(simulated), out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }
    // read, or write when `in` names a snapshot, through "--usb N" or "--tcp".
    Outcome exchange(const std::string& format, std::vector<std::string> link,
                     const std::string& in = "", std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"-d", path("docs"), "--format", path(format)};
        args.insert(args.end(), link.begin(), link.end());
        if (in.empty()) {
            args.insert(args.end(), {"--out", path("read.fmc")});
        } else {
            args.insert(args.end(), {"--in", in});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        Outcome outcome;
        outcome.code = in.empty() ? vk::runReadCommand(args, environment(), out, err)
                                  : vk::runWriteCommand(args, environment(), out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    std::filesystem::path m_dir;
};

TEST_F(UsbCommandTest, DevicesListsTheEntriesOfTheWindowFilteredByTheFormatFile) {
    plug({kController, kMouse, kLoader, kNoSerial, kClosed});
    const std::string controller = "Controller 1.2.0 VID 04D8 PID 0042";
    const std::string noSerial = "Controller  VID 04D8 PID 0042"; // listed, serial empty
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The board that refuses every open is left out: its serial number cannot be asked.
    const std::vector<Case> cases = {
        {{},
         controller + "\nMouse 7 VID 1234 PID 0042\nLoader 0.9 VID 04D8 PID 003C\n" + noSerial +
             "\nTcp connection\n"},
        {{"--format", path("any.vkf")},
         controller + "\nMouse 7 VID 1234 PID 0042\nLoader 0.9 VID 04D8 PID 003C\n" + noSerial +
             "\nTcp connection\n"},
        {{"--format", path("board-only.vkf")}, controller + "\n" + noSerial + "\nTcp connection\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.args));
        const Outcome got = devices(test.args);
        EXPECT_EQ(got.code, 0) << got.err;
        EXPECT_EQ(got.out, test.expected);
        EXPECT_EQ(got.err, "");
    }
}

TEST_F(UsbCommandTest, DevicesAsJsonForScripts) {
    plug({kMouse, kController});
    const Outcome got = devices({"--format", path("board-only.vkf"), "--json"});
    ASSERT_EQ(got.code, 0) << got.err;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(got.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << got.out;
    const QJsonArray entries = document.array();
    ASSERT_EQ(entries.size(), 2) << got.out;
    const QJsonObject board = entries[0].toObject();
    EXPECT_EQ(board.value("number").toInt(), 1);
    EXPECT_EQ(board.value("text").toString(), "Controller 1.2.0 VID 04D8 PID 0042");
    EXPECT_FALSE(board.value("tcp").toBool(true));
    EXPECT_EQ(board.value("vendor_id").toInt(), 0x04D8);
    EXPECT_EQ(board.value("product_id").toInt(), 0x0042);
    EXPECT_EQ(board.value("product").toString(), "Controller");
    EXPECT_EQ(board.value("serial").toString(), "1.2.0");
    EXPECT_EQ(board.value("path").toString(), "sim/Controller/1.2.0");
    const QJsonObject tcp = entries[1].toObject();
    EXPECT_EQ(tcp.value("number").toInt(), 2);
    EXPECT_EQ(tcp.value("text").toString(), "Tcp connection");
    EXPECT_TRUE(tcp.value("tcp").toBool(false));
}

TEST_F(UsbCommandTest, NoBoardGivesAHintOnStandardErrorOnly) {
    plug({kMouse});
    Outcome got = devices({"--format", path("board-only.vkf")});
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "Tcp connection\n");
    EXPECT_NE(got.err.find("VELMARKO_HID_SIM"), std::string::npos) << got.err;

    // The machine's own devices: a vendor and product that no device has.
    writeFile(path("nobody.vkf"), formatText("!V$FFFE\n!P$FFFE\n", 100, 10, 5));
    got = devices({"--format", path("nobody.vkf")}, false);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "Tcp connection\n");
#ifdef _WIN32
    EXPECT_NE(got.err.find("the Device Manager shows it under \"Human Interface Devices\""),
              std::string::npos)
        << got.err;
#else
    EXPECT_NE(got.err.find("usbhid.quirks=0x04d8:0x0042:0x40000000"), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("\"Board set-up on Linux\" in the README"), std::string::npos);
#endif
}

TEST_F(UsbCommandTest, DevicesUsageAndFileErrorsExitWithTwo) {
    writeFile(path("broken.json"), "{\"devices\": [{\"vendor_id\": 1}]}");
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{"--format"}, "--format needs a value"},
        {{"--json=yes"}, "--json takes no value"},
        {{"--usb", "1"}, "unknown argument \"--usb\""},
        {{"--format", path("none.vkf")}, "none.vkf"},
    };
    plug({kController});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        const Outcome got = devices(test.args);
        EXPECT_EQ(got.code, 2);
        EXPECT_NE(got.err.find(test.expected), std::string::npos) << got.err;
    }
    std::filesystem::rename(path("broken.json"), path("boards.json"));
    const Outcome got = devices({});
    EXPECT_EQ(got.code, 2);
    EXPECT_NE(got.err.find("devices[0]: no \"product_id\""), std::string::npos) << got.err;
}

// Over USB the read gives the snapshot that a read of the same board over TCP gives.
TEST_F(UsbCommandTest, ReadOverUsbGivesTheSnapshotOfTheSameBoardOverTcp) {
    plug({kMouse, kController});
    const Outcome usb = exchange("board-only.vkf", {"--usb", "1"});
    ASSERT_EQ(usb.code, vk::kExitDone) << usb.err;
    const std::string overUsb = readFile(path("read.fmc"));

    vk::FormState boardForm;
    boardForm.load(vk::loadFormatFile(path("board.vkf"), vk::FormatSettings{}));
    vk::BoardServer server;
    vk::putFormValues(boardForm, server.model());
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    const Outcome tcp =
        exchange("board-only.vkf", {"--tcp", "127.0.0.1:" + std::to_string(server.serverPort())});
    ASSERT_EQ(tcp.code, vk::kExitDone) << tcp.err;
    EXPECT_EQ(overUsb, readFile(path("read.fmc")));
    EXPECT_NE(overUsb.find("\"Speed\",300"), std::string::npos) << overUsb; // the board's value
}

TEST_F(UsbCommandTest, WriteOverUsbIsConfirmedAndReadBack) {
    plug({kController});
    vk::FormState form;
    form.load(vk::loadFormatFile(path("board-only.vkf"), vk::FormatSettings{}));
    form.ShowForm();
    form.setText(0, "777");
    vk::saveSnapshotFile(form, path("new.fmc"));
    const Outcome got = exchange("board-only.vkf", {"--usb", "1"}, path("new.fmc"), {"--verify"});
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_EQ(got.out, "") << "no field differs";
}

// A position without a board, a bootloader and another vendor's device: exit 3, nothing read.
TEST_F(UsbCommandTest, PositionsWithoutTheBoardAreRefused) {
    plug({kController, kLoader, kMouse});
    struct Case {
        const char* position;
        const char* expected;
    };
    const Case cases[] = {
        {"0", "the device list holds 3 USB boards"},
        {"4", "the device list holds 3 USB boards"}, // the TCP entry is no USB board
        {"2", "Bootloader detected. Reset the Velmarko2 board"},
        {"3", "Bootloader detected. Reset the Velmarko2 board"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.position);
        const Outcome got = exchange("any.vkf", {"--usb", test.position});
        EXPECT_EQ(got.code, vk::kExitNotAnswered);
        EXPECT_NE(got.err.find(test.expected), std::string::npos) << got.err;
        EXPECT_FALSE(std::filesystem::exists(path("read.fmc")));
    }
    plug({});
    const Outcome got = exchange("any.vkf", {"--usb", "1"});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("no USB board found"), std::string::npos) << got.err;
}

// A board named by its serial number or its path, wherever the scan lists it. A name that fits
// no board, or a serial number two boards share, is refused (exit 3) naming what the list holds,
// and nothing is sent; the board named is checked as --usb N checks it.
TEST_F(UsbCommandTest, BoardsNamedBySerialNumberOrPath) {
    writeFile(path("second.vkf"), formatText("", 500, 43, 8));
    std::string second = boardJson("04D8", "0042", "Second", "5678");
    second.replace(second.find("board.vkf"), 9, "second.vkf");
    // Twins: two identical boards of one serial number, told apart by their paths only.
    plug({kMouse, kController, second, boardJson("04D8", "0042", "Left", "77"),
          boardJson("04D8", "0042", "Right", "77"), kLoader});
    const std::string log = path("docs") + "/velmarkoset.log";
    struct Case {
        const char* format;
        std::vector<std::string> board;
        int code;
        std::string expected; // in the snapshot when read, else on stderr
    };
    const std::vector<Case> cases = {
        {"board-only.vkf", {"--serial", "5678"}, vk::kExitDone, "\"Speed\",500"},
        {"board-only.vkf", {"--serial", "1.2.0"}, vk::kExitDone, "\"Speed\",300"},
        {"board-only.vkf", {"--path", "sim/Second/5678"}, vk::kExitDone, "\"Speed\",500"},
        {"board-only.vkf", {"--path=sim/Right/77"}, vk::kExitDone, "\"Speed\",300"},
        // The mouse and the loader are not in the list that the format file's ids let in.
        {"board-only.vkf",
         {"--serial", "7"},
         vk::kExitNotAnswered,
         "no board with serial \"7\"; boards found: 1.2.0, 5678, 77, 77\n"},
        {"board-only.vkf",
         {"--serial", "77"},
         vk::kExitNotAnswered,
         "2 boards with serial \"77\", at sim/Left/77, sim/Right/77 (--path P names one of "
         "them)\n"},
        {"board-only.vkf",
         {"--path", "sim/Controller"},
         vk::kExitNotAnswered,
         "no board with path \"sim/Controller\"; paths found: sim/Controller/1.2.0, "
         "sim/Second/5678, sim/Left/77, sim/Right/77\n"},
        {"any.vkf",
         {"--serial", "0.9"},
         vk::kExitNotAnswered,
         "Bootloader detected. Reset the Velmarko2 board"},
        {"any.vkf",
         {"--path", "sim/Mouse/7"},
         vk::kExitNotAnswered,
         "--path \"sim/Mouse/7\" is \"Mouse 7 VID 1234 PID 0042\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.board));
        std::filesystem::remove(path("read.fmc"));
        const std::string logBefore = std::filesystem::exists(log) ? readFile(log) : "";
        const Outcome got = exchange(test.format, test.board);
        EXPECT_EQ(got.code, test.code) << got.err;
        if (test.code == vk::kExitDone) {
            EXPECT_NE(readFile(path("read.fmc")).find(test.expected), std::string::npos);
            continue;
        }
        EXPECT_NE(got.err.find(test.expected), std::string::npos) << got.err;
        EXPECT_FALSE(std::filesystem::exists(path("read.fmc")));
        // Nothing was sent: the log has no new line.
        EXPECT_EQ(std::filesystem::exists(log) ? readFile(log) : "", logBefore);
    }

    // A write and its read back on the same connection.
    vk::FormState form;
    form.load(vk::loadFormatFile(path("board-only.vkf"), vk::FormatSettings{}));
    form.ShowForm();
    form.setText(0, "777");
    vk::saveSnapshotFile(form, path("new.fmc"));
    const Outcome written =
        exchange("board-only.vkf", {"--serial", "5678"}, path("new.fmc"), {"--verify"});
    EXPECT_EQ(written.code, vk::kExitDone) << written.err;
    EXPECT_EQ(written.out, "") << "no field differs";

    plug({});
    const Outcome none = exchange("board-only.vkf", {"--serial", "5678"});
    EXPECT_EQ(none.code, vk::kExitNotAnswered);
    EXPECT_NE(none.err.find("no USB board found"), std::string::npos) << none.err;
}

TEST_F(UsbCommandTest, BoardRemovedDuringAReadEndsItWithoutASnapshot) {
    writeFile(path("read.fmc"), "the previous snapshot\n");
    plug(
        {boardJson("04D8", "0042", "Controller", "1.2.0", ", \"faults\": {\"removed_after\": 2}")});
    const Outcome got = exchange("board-only.vkf", {"--usb", "1"});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("USB error with \"Controller 1.2.0 VID 04D8 PID 0042\""),
              std::string::npos)
        << got.err;
    EXPECT_EQ(readFile(path("read.fmc")), "the previous snapshot\n");
}

} // namespace
