// The main window's device list and connection over USB, on the simulated HID backend, with
// real widgets on the offscreen platform.
#include "WindowInTempFolder.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "app/StatusMessage.h"
#include "device/ExchangeSession.h"
#include "hid/DeviceChangeNotifier.h"
#include "hid/simulated/SimulatedHidBackend.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vk {
namespace {

using vk::test::writeFile;
using Message = RecordingUserDialogs::Message;

// Blocks 1 and 2; "!C4" gives a block up after six requests.
constexpr const char* kFormat = "@Usb board\n"
                                "!T10\n"
                                "!C4\n"
                                "[Drive]\n"
                                ">1\n"
                                "Speed:val2:1:0:1000:100\n"
                                ">2\n"
                                "Limit:val1:1:0:100:10\n";
enum Item { Speed, Limit };

VirtualBoard board(const std::string& path, uint16_t vendor, uint16_t product,
                   const std::string& name, const std::string& serial) {
    VirtualBoard b;
    b.path = path;
    b.vendorId = vendor;
    b.productId = product;
    b.product = name;
    b.serial = serial;
    b.model.setBlock(1, {0x01, 0x2C, 0x01, 0, 0, 0}); // Speed 300
    b.model.setBlock(2, {42, 0, 0, 0, 0, 0});
    return b;
}

const VirtualBoard kBoard = board("sim/a", 0x04D8, 0x0042, "Controller", "1.2.0");
const VirtualBoard kSecondBoard = board("sim/b", 0x04D8, 0x0042, "Controller", "2.0.0");
const VirtualBoard kBootloader = board("sim/boot", 0x04D8, 0x003C, "Loader", "0.9");
const VirtualBoard kForeign = board("sim/foreign", 0x1234, 0x0042, "Mouse", "7");

class UsbConnectionTest : public test::WindowInTempFolder {
protected:
    void SetUp() override { prepareFolder(kFormat); }
    void TearDown() override {
        m_window.reset();
        WindowInTempFolder::TearDown();
    }

    // The window on simulated boards, shown and activated once.
    void start(std::vector<VirtualBoard> boards) {
        StartupEnvironment startup = startupEnvironment();
        startup.hidPlatform = [this, boards] {
            HidPlatform platform;
            auto backend = std::make_unique<SimulatedHidBackend>();
            auto notifier = std::make_unique<DeviceChangeNotifier>();
            m_backend = backend.get();
            m_notifier = notifier.get();
            m_backend->setBoards(boards);
            // A board that unplugs itself is noticed as a real one is: by a notification.
            m_backend->setUnplugCallback([notifier = m_notifier] {
                QMetaObject::invokeMethod(
                    notifier, [notifier] { emit notifier->deviceNodesChanged(); },
                    Qt::QueuedConnection);
            });
            platform.backend = std::move(backend);
            platform.notifier = std::move(notifier);
            platform.simulated = true;
            return platform;
        };
        WindowInTempFolder::start(std::move(startup));
    }
    // Plugs exactly these boards and lets the device-change notification run.
    void plug(std::vector<VirtualBoard> boards) {
        m_backend->setBoards(std::move(boards));
        emit m_notifier->deviceNodesChanged();
    }

    QComboBox* devices() const { return control<QComboBox>("ComboBox1"); }
    QLineEdit* edit(Item item) const { return m_window->formView().edit(item); }
    std::string status() const { return m_window->statusMessage().text().toStdString(); }
    Mark mark(Item item) const { return m_window->formState().value(item).mark; }
    std::vector<std::string> entries() const {
        std::vector<std::string> texts;
        for (int i = 0; i < devices()->count(); ++i)
            texts.push_back(devices()->itemText(i).toStdString());
        return texts;
    }
    void connectEntry(int entry) {
        devices()->setCurrentIndex(entry);
        emit devices()->activated(entry);
        button("B_connect")->click();
    }
    void runRead() {
        button("B_read")->click();
        ASSERT_TRUE(m_window->exchangeCycle().running());
        ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    }

    SimulatedHidBackend* m_backend = nullptr;   // owned by the window's platform
    DeviceChangeNotifier* m_notifier = nullptr; // owned by the window's platform
};

TEST_F(UsbConnectionTest, ListShowsTheBoardsTheFormatFileLetsIn) {
    VirtualBoard noSerial = board("sim/noserial", 0x04D8, 0x0042, "Controller", "");
    noSerial.hasSerial = false;
    VirtualBoard refusing = board("sim/refusing", 0x04D8, 0x0042, "Controller", "9");
    refusing.refusesOpen = true;
    const std::vector<VirtualBoard> boards{kForeign, kBoard, refusing, noSerial, kBootloader};
    struct Case {
        const char* filter;
        std::vector<std::string> entries;
    };
    for (const Case& c : {
             Case{"",
                  {"Mouse 7 VID 1234 PID 0042", "Controller 1.2.0 VID 04D8 PID 0042",
                   "Controller  VID 04D8 PID 0042", "Loader 0.9 VID 04D8 PID 003C",
                   "Tcp connection"}},
             Case{"!V$04D8\n",
                  {"Controller 1.2.0 VID 04D8 PID 0042", "Controller  VID 04D8 PID 0042",
                   "Loader 0.9 VID 04D8 PID 003C", "Tcp connection"}},
             Case{"!V$04D8\n!P$42\n",
                  {"Controller 1.2.0 VID 04D8 PID 0042", "Controller  VID 04D8 PID 0042",
                   "Tcp connection"}},
         }) {
        SCOPED_TRACE(c.filter);
        writeFile(doc() + "format.vkf", std::string(c.filter) + kFormat);
        start(boards);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(devices()->currentIndex(), 0);
        EXPECT_EQ(caption(), "Connect");
        EXPECT_FALSE(control("Edit1")->isVisible());
    }
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(UsbConnectionTest, ConnectedBoardKeepsWorkingUnderItsNewNumber) {
    start({kSecondBoard, kBoard});
    connectEntry(1);
    ASSERT_EQ(caption(), "DisConnect");
    runRead();
    EXPECT_EQ(edit(Speed)->text(), "300");

    // The board before it goes: the list shrinks, the connected board's entry stays chosen.
    plug({kBoard});
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Controller 1.2.0 VID 04D8 PID 0042", "Tcp connection"}));
    EXPECT_EQ(devices()->currentIndex(), 0);
    EXPECT_EQ(caption(), "DisConnect");
    EXPECT_EQ(edit(Speed)->text(), "300"); // a rebuild leaves a connected window's values

    // A board plugged in before it moves it down the list; the selection follows it.
    plug({kSecondBoard, kBoard});
    EXPECT_EQ(devices()->currentIndex(), 1);
    runRead();
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(UsbConnectionTest, UnplugDuringAReadKeepsWhatWasReadAndEndsTheCycleAtOnce) {
    VirtualBoard leaving = kBoard;
    leaving.removedAfterRequests = 2; // answers block 1, goes with the request for block 2
    start({leaving});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    button("B_read")->click();
    ASSERT_TRUE(test::waitFor([&] { return status().rfind("Board unplugged", 0) == 0; }, kWaitMs));
    EXPECT_EQ(entries(), (std::vector<std::string>{"Tcp connection"}));
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    // Block 2 never answered, and the cycle ended with the board instead of giving it up.
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(status(), "Board unplugged: the values stay in the form; connect again to write "
                        "them. Read stopped: 1 of 2 blocks read (blocks read: $01; blocks not "
                        "read: $02); the form holds a partial read.");
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
    const std::vector<int32_t>& givenUp = m_window->exchangeCycle().givenUpBlocks();
    EXPECT_EQ(std::find(givenUp.begin(), givenUp.end(), 2), givenUp.end());
}

// A board unplugged while connected takes nothing of the form with it: the typed value stays,
// with its changed mark, the marks of the cycle go, and the status line says what to do. The
// next connect keeps the values, and Write takes them to the board.
TEST_F(UsbConnectionTest, UnplugKeepsTheTypedValuesForTheNextConnectToWrite) {
    start({kBoard});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    runRead();
    edit(Speed)->selectAll();
    QTest::keyClicks(edit(Speed), QStringLiteral("555"));
    m_window->formState().setMark(Limit, Mark::Yellow); // as a block that did not answer
    ASSERT_TRUE(m_window->formState().value(Speed).changed);

    plug({});
    ASSERT_TRUE(test::waitFor([&] { return status().rfind("Board unplugged", 0) == 0; }, kWaitMs));
    EXPECT_EQ(caption(), "Connect");
    EXPECT_EQ(status(),
              "Board unplugged: the values stay in the form; connect again to write them.");
    EXPECT_EQ(edit(Speed)->text(), "555");
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_TRUE(m_window->formState().value(Speed).changed);
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
    EXPECT_TRUE(m_dialogs.messages().empty());

    plug({kBoard});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    EXPECT_EQ(edit(Speed)->text(), "555");
    EXPECT_TRUE(m_window->formState().value(Speed).changed);
    button("B_write")->click();
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    EXPECT_EQ(m_backend->block("sim/a", 1)[0], 0x02); // 555 = $022B
    EXPECT_EQ(m_backend->block("sim/a", 1)[1], 0x2B);
    EXPECT_FALSE(m_window->formState().value(Speed).changed);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// The automatic read of a format file with "!R" reads the board again and again, but not over
// values not yet written: it waits until they are written or dropped.
TEST_F(UsbConnectionTest, TheAutomaticReadWaitsWhileValuesAreNotYetWritten) {
    writeFile(doc() + "format.vkf", std::string("!R1\n") + kFormat);
    start({kBoard});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    // The reads that started, counted as they show.
    int reads = 0;
    QObject::connect(&m_window->session(), &ExchangeSession::statusChanged,
                     [&reads, reading = false](const CycleStatus& status) mutable {
                         if (status.running && status.reading && !reading)
                             ++reads;
                         reading = status.running && status.reading;
                     });
    QTimer* const ticks = control<QTimer>("Timer2");
    ticks->setInterval(10);
    ASSERT_TRUE(test::waitFor([&] { return reads > 0; }, kWaitMs));
    // The ticks are held while the user types: a read that takes longer than a tick (under a
    // sanitizer) would be followed by the next at once, and the window would never be seen idle.
    ticks->setInterval(60 * 60 * 1000);
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    ASSERT_EQ(edit(Speed)->text(), "300");

    edit(Speed)->selectAll();
    QTest::keyClicks(edit(Speed), QStringLiteral("555"));
    ticks->setInterval(10);
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    const int readsBefore = reads;
    QTest::qWait(300);
    EXPECT_EQ(reads, readsBefore);
    EXPECT_EQ(edit(Speed)->text(), "555");
    EXPECT_TRUE(m_window->formState().value(Speed).changed);

    // Written, the values are the board's: the automatic read goes on.
    button("B_write")->click();
    ASSERT_TRUE(
        test::waitFor([&] { return !m_window->formState().value(Speed).changed; }, kWaitMs));
    const int readsAfterWrite = reads;
    ASSERT_TRUE(test::waitFor([&] { return reads > readsAfterWrite; }, kWaitMs));
    EXPECT_EQ(m_backend->block("sim/a", 1)[1], 0x2B);
}

// VELMARKO_HID_SIM naming a file the window cannot use is said where the user looks: at start
// in a box, when the file is rewritten while the window runs in the status line (the boards
// stay as they were). A missing file means no boards until it is written: the status line
// says so at start.
TEST_F(UsbConnectionTest, ASimulatedBoardsFileThatCannotBeUsedIsShownWithTheReason) {
    const std::string file = m_root + "boards.json";
    const std::string good = R"({"devices": [{"vendor_id": "04D8", "product_id": "0042",
        "product": "Controller", "serial": "1", "format": ""}]})";
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        const char* says; // part of the box's text
    };
    const Case cases[] = {
        {"not JSON", "{\"devices\": [", "boards.json: not JSON"},
        {"format file missing beside it",
         R"({"devices": [{"vendor_id": 1, "product_id": 2, "format": "none.vkf"}]})", "devices[0]"},
    };
    StartupEnvironment startup = startupEnvironment();
    startup.hidPlatform = hidPlatformSelectedBy(
        [file](const std::string& name) { return name == "VELMARKO_HID_SIM" ? file : ""; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.text)
            writeFile(file, c.text);
        m_dialogs.clear();
        WindowInTempFolder::start(startup);
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
        EXPECT_NE(m_dialogs.messages()[0].text.find(c.says), std::string::npos)
            << m_dialogs.messages()[0].text;
        m_window.reset();
    }

    std::filesystem::remove(file);
    m_dialogs.clear();
    WindowInTempFolder::start(startup);
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(status(), "VELMARKO_HID_SIM: " + file +
                            " does not exist: no simulated boards until it is written");
    m_window.reset();

    writeFile(file, good);
    WindowInTempFolder::start(startup);
    ASSERT_EQ(entries(),
              (std::vector<std::string>{"Controller 1 VID 04D8 PID 0042", "Tcp connection"}));
    writeFile(file, "{\"devices\": [");
    ASSERT_TRUE(test::waitFor([&] { return !status().empty(); }, kWaitMs));
    EXPECT_EQ(status().rfind("VELMARKO_HID_SIM: " + file + ": not JSON", 0), 0u) << status();
    EXPECT_NE(status().find("the boards stay as they were"), std::string::npos);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Controller 1 VID 04D8 PID 0042", "Tcp connection"}));
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(UsbConnectionTest, RefusedDevicesLeaveTheWindowNotConnected) {
    struct Case {
        VirtualBoard device;
        Message box;
    };
    for (const Case& c :
         {Case{kBootloader, {"Bootloader detected. Reset the Velmarko2 board", "WARNING"}},
          Case{kForeign, {"Bootloader detected. Reset the Velmarko2 board", "WARNING"}}}) {
        SCOPED_TRACE(c.device.product);
        m_dialogs.clear();
        start({c.device});
        connectEntry(0);
        EXPECT_EQ(caption(), "Connect");
        EXPECT_EQ(m_dialogs.messages(), (std::vector<Message>{c.box}));
        // The device opened for the check is closed again.
        EXPECT_FALSE(m_window->usbBoards().deviceConnected());
        EXPECT_FALSE(m_window->exchangeCycle().running());
    }
}

TEST_F(UsbConnectionTest, FailingWriteIsReportedAndEndsTheConnection) {
    start({kBoard});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    m_backend->setBoards({}); // gone without a notification: the next write fails
    button("B_read")->click();
    ASSERT_TRUE(test::waitFor([&] { return status().rfind("Board unplugged", 0) == 0; }, kWaitMs));
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{{"Unable to write to the USB device.", "USB Error"}}));
    EXPECT_FALSE(m_window->usbBoards().deviceConnected());
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
}

TEST_F(UsbConnectionTest, ConnectLoadsTheLastOfTheFormatFilesThatNameTheBoard) {
    writeFile(doc() + "a.vkf", "!V$04D8\n!D$0042\n@A\n[A]\n>1\nA:val1:1\n");
    writeFile(doc() + "b.vkf", "!V$04D8\n!D$0043\n@B\n[B]\n>1\nB:val1:1\n");
    writeFile(doc() + "c.vkf", "!V1240\n!D66\n@C\n[C]\n>1\nC:val1:1\n");
    start({kBoard});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), "c.vkf");
    EXPECT_EQ(m_window->formView().box(0)->title(), "C");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(UsbConnectionTest, NoAnswerReachesTheFormAfterTheUsersDisconnect) {
    // Ticks of 100 ms: the late answer comes well before the block is given up.
    writeFile(doc() + "format.vkf", std::string("!T100\n") + kFormat + "!T100\n");
    VirtualBoard slow = kBoard;
    slow.answerDelayMs = 150;
    start({slow});
    connectEntry(0);
    ASSERT_EQ(caption(), "DisConnect");
    button("B_read")->click();
    QTest::qWait(120);            // the request for block 1 goes out
    button("B_connect")->click(); // while its answer is on its way
    EXPECT_EQ(caption(), "Connect");
    ASSERT_TRUE(test::waitFor([&] { return !m_window->exchangeCycle().running(); }, kWaitMs));
    EXPECT_TRUE(edit(Speed)->text().isEmpty());
    // The user's disconnect ends the cycle: no block is given up as not received.
    EXPECT_EQ(mark(Speed), Mark::None);
    EXPECT_EQ(mark(Limit), Mark::None);
}

} // namespace
} // namespace vk
