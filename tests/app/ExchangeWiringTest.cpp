// The main window's device list, connection and read/write cycle against the simulated board
// over loopback TCP, with real widgets on the offscreen platform.
#include "WindowOnTcpBoard.h"
#include "WiringFormat.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "app/StatusMessage.h"
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnderWine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vk {
namespace {

using vk::test::readFile;
using vk::test::wiringFormat;
using vk::test::writeFile;

namespace fs = std::filesystem;
using Message = RecordingUserDialogs::Message;

// The "Wiring board" (WiringFormat.h): blocks 1 to 3; the "Boost" group (block 3) is shown while
// "Mode" is "Fast".
enum Item { Speed, Enabled, Mode, Limit, Boost };
enum Group { Drive, BoostGroup };

class ExchangeWiringTest : public test::WindowOnTcpBoard {
protected:
    void SetUp() override {
        prepare(wiringFormat().c_str(), {{1, {0x01, 0x2C, 0x01, 0x02, 0, 0}}, // 300, on, "Fast"
                                         {2, {42, 0, 0, 0, 0, 0}},
                                         {3, {7, 0, 0, 0, 0, 0}}});
    }

    QLineEdit* edit(Item item) const { return m_window->formView().edit(item); }
    // The message of the window's status line.
    std::string status() const { return m_window->statusMessage().text().toStdString(); }
    bool readAndWriteEnabled() const {
        EXPECT_EQ(button("B_read")->isEnabled(), button("B_write")->isEnabled());
        return button("B_read")->isEnabled();
    }
    Mark mark(Item item) const { return m_window->formState().value(item).mark; }

    // Connect with "!RC" in both format files, Connect choosing zboard.vkf.
    void readOnConnectWithTheFormatFileConnectChose();

    void runCycle(const char* buttonName) {
        button(buttonName)->click();
        ASSERT_TRUE(m_window->exchangeCycle().running());
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    }
    void typeInto(Item item, const char* text) {
        edit(item)->selectAll();
        QTest::keyClicks(edit(item), QString::fromLatin1(text));
    }
    // The focus goes to a window that is no widget of the tool (another program) and back.
    void returnFromAnotherProgram() {
        QWindow other;
        other.show();
        other.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        other.hide();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
};

TEST_F(ExchangeWiringTest, DeviceListOffersTheTcpConnectionWithItsDefaultEndpoint) {
    start();
    auto* devices = control<QComboBox>("ComboBox1");
    auto* endpointField = control<QLineEdit>("Edit1");
    ASSERT_EQ(devices->count(), 1); // no USB device
    EXPECT_EQ(devices->itemText(0), "Tcp connection");
    EXPECT_EQ(devices->currentIndex(), -1);
    EXPECT_EQ(devices->currentText(), "USB devices");
    // Not connected: Read and Write wait for a connection.
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
    EXPECT_TRUE(control("L_Msg")->isHidden());

    devices->setCurrentIndex(0);
    emit devices->activated(0); // the first choice offers the default endpoint
    EXPECT_TRUE(endpointField->isVisible());
    EXPECT_EQ(endpointField->text(), "127.0.0.1:10001");
    chooseTcp("10.0.0.1:1");
    emit devices->activated(0); // choosing the entry again keeps what was typed
    EXPECT_TRUE(endpointField->isVisible());
    EXPECT_EQ(endpointField->text(), "10.0.0.1:1");
    endpointField->clear();
    emit devices->activated(0); // ... and fills an empty field with the default
    EXPECT_TRUE(endpointField->isVisible());
    EXPECT_EQ(endpointField->text(), "127.0.0.1:10001");
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 10);
}

TEST_F(ExchangeWiringTest, ReadFillsTheFormBlockByBlockWithProgress) {
    start();
    connectToBoard();
    EXPECT_TRUE(button("B_read")->isEnabled());
    EXPECT_TRUE(button("B_write")->isEnabled());
    auto* progress = control<QProgressBar>("Progress");
    std::vector<int> positions;
    QObject::connect(progress, &QProgressBar::valueChanged,
                     [&positions](int value) { positions.push_back(value); });

    button("B_read")->click();
    EXPECT_TRUE(control("L_Msg")->isVisible());
    EXPECT_EQ(control<QLabel>("L_Msg")->text(), "Reading data");
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(control("Edit1")->isVisible());
    // Under the status text, inside the window, clear of the group boxes.
    EXPECT_GE(progress->y(), control("L_Msg")->y());
    EXPECT_LE(progress->geometry().right(), m_window->clientArea()->width());
    EXPECT_FALSE(progress->geometry().intersects(m_window->formView().box(Drive)->geometry()));
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));

    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_TRUE(m_window->formView().check(Enabled)->isChecked());
    EXPECT_EQ(m_window->formView().list(Mode)->currentIndex(), 2);
    EXPECT_EQ(edit(Limit)->text(), "42");
    // "Fast" arrived with block 1 and showed the group of block 3 in time for its request.
    EXPECT_TRUE(m_window->formView().box(BoostGroup)->isVisible());
    EXPECT_EQ(edit(Boost)->text(), "7");
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(control("L_Msg")->isVisible());
    EXPECT_TRUE(button("B_read")->isEnabled());
    EXPECT_TRUE(edit(Speed)->isEnabled());
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(ExchangeWiringTest, SilentBlockIsMarkedAndLogged) {
    BoardSettings silent;
    silent.failures = {BoardFailure::SilentBlocks};
    silent.silentBlocks = {2};
    m_server.model().setSettings(silent);
    start();
    connectToBoard();

    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(mark(Limit), Mark::Yellow);
    EXPECT_EQ(edit(Limit)->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(mark(Speed), Mark::None);
    EXPECT_EQ(edit(Boost)->text(), "7");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Not received");
    EXPECT_EQ(control("Shape1")->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_NE(readFile(doc() + "velmarkoset.log").find("Device not responding to request $02\r\n"),
              std::string::npos);

    // A write that the block does not confirm marks it sky blue.
    typeInto(Limit, "50");
    runCycle("B_write");
    EXPECT_EQ(mark(Limit), Mark::SkyBlue);
    EXPECT_EQ(mark(Speed), Mark::None);
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Not confirmed");
    EXPECT_EQ(control("Shape1")->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_TRUE(m_dialogs.messages().empty());
    // The legend's captions show whole, each beside its shape, inside the window.
    const std::vector<std::pair<const char*, const char*>> legend = {{"Shape1", "Label1"},
                                                                     {"Shape2", "Label2"}};
    for (const auto& [shapeName, captionName] : legend) {
        SCOPED_TRACE(captionName);
        auto* caption = control<QLabel>(captionName);
        const QRect shape = control(shapeName)->geometry();
        EXPECT_GE(caption->width(), caption->sizeHint().width());
        EXPECT_EQ(caption->x(), shape.x() + 32);
        EXPECT_LE(caption->geometry().right(), m_window->clientArea()->width());
    }
    EXPECT_LT(control("Label1")->geometry().right(), control("Shape2")->x());
}

TEST_F(ExchangeWiringTest, WriteSendsTheFormBackAndRefusesAnIncompleteForm) {
    start();
    connectToBoard();
    runCycle("B_read");
    typeInto(Speed, "500");
    typeInto(Limit, "55");

    QTest::keyClick(edit(Limit), Qt::Key_Return); // Enter presses "Write"
    EXPECT_EQ(control<QLabel>("L_Msg")->text(), "Writing data");
    EXPECT_TRUE(control("L_Msg")->isVisible());
    EXPECT_FALSE(button("B_write")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(m_server.model().block(1), (BoardModel::TBlock{0x01, 0xF4, 0x01, 0x02, 0, 0}));
    EXPECT_EQ(m_server.model().block(2), (BoardModel::TBlock{55, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_server.model().block(3), (BoardModel::TBlock{7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mark(Speed), Mark::None);
    EXPECT_TRUE(m_dialogs.messages().empty());

    edit(Limit)->selectAll();
    QTest::keyClick(edit(Limit), Qt::Key_Delete);
    const int64_t requests = m_server.model().requestCount();
    button("B_write")->click();
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{
                  {"Not all fields are filled: \"Limit\" (block $02) is empty", "Warning"}}));
    EXPECT_FALSE(m_window->exchangeCycle().running());
    QTest::qWait(50);
    EXPECT_EQ(m_server.model().requestCount(), requests);
}

// A read or write runs alone: Write (its button, Enter, the handler) starts nothing while a
// read runs, which would send what the read has just emptied, and Read starts nothing while a
// write runs, which would cut the write short.
TEST_F(ExchangeWiringTest, ReadAndWriteRunAlone) {
    start();
    connectToBoard();
    runCycle("B_read");
    const BoardModel::TBlock block1 = m_server.model().block(1);

    button("B_read")->click();
    ASSERT_TRUE(m_window->exchangeCycle().running());
    EXPECT_FALSE(button("B_write")->isEnabled());
    QTest::keyClick(edit(Speed), Qt::Key_Return);
    button("B_write")->click();
    m_window->B_writeClick();
    EXPECT_TRUE(m_window->exchangeCycle().status().reading);
    EXPECT_NE(status().find("Write refused: a read is running"), std::string::npos) << status();
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(m_server.model().block(1), block1); // nothing was written
    EXPECT_EQ(edit(Speed)->text(), "300");

    typeInto(Speed, "500");
    typeInto(Limit, "55");
    button("B_write")->click();
    ASSERT_TRUE(m_window->exchangeCycle().running());
    EXPECT_FALSE(button("B_read")->isEnabled());
    m_window->B_readClick();
    EXPECT_FALSE(m_window->exchangeCycle().status().reading);
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    // The write went to its end.
    EXPECT_EQ(m_server.model().block(1)[1], 0xF4);
    EXPECT_EQ(m_server.model().block(2)[0], 55);
    EXPECT_EQ(m_server.model().block(3)[0], 7);
    EXPECT_EQ(edit(Speed)->text(), "500");
    EXPECT_NE(status().find("Write: 3 of 3 blocks confirmed"), std::string::npos) << status();
}

// A FIFO where the log belongs is never opened (that would wait for a reader): the read goes on,
// and the status line says why nothing is logged, with no box.
TEST_F(ExchangeWiringTest, FifoWhereTheLogBelongsIsSaidOnTheStatusLine) {
#ifdef _WIN32
    GTEST_SKIP() << "a FIFO in a folder is a POSIX thing";
#else
    start();
    const std::string log = doc() + "velmarkoset.log";
    std::filesystem::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    connectToBoard();
    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(status().rfind("Read 3 blocks in ", 0), 0u) << status();
    EXPECT_NE(status().find("it is a FIFO, not a regular file; nothing is logged"),
              std::string::npos)
        << status();
#endif
}

// Opening a menu and passing over its entries sends their status tips, empty ones too: the
// message of the last action stays.
TEST_F(ExchangeWiringTest, TheStatusLineKeepsItsMessageWhileMenusAreBrowsed) {
    start();
    connectToBoard();
    runCycle("B_read");
    const std::string read = status();
    ASSERT_EQ(read.rfind("Read 3 blocks in ", 0), 0u) << read;
    QMenuBar* bar = m_window->menuBar();
    for (QAction* menu : bar->actions()) {
        menu->showStatusText(bar);
        if (menu->menu())
            for (QAction* entry : menu->menu()->actions())
                entry->showStatusText(bar);
    }
    EXPECT_EQ(m_window->statusBar()->currentMessage().toStdString(), read);
    EXPECT_EQ(status(), read);
}

// A message wider than the bar ends in "…" with the whole text as the tooltip; the cut follows
// the window's width.
TEST_F(ExchangeWiringTest, AMessageWiderThanTheWindowIsCutWithTheWholeTextInTheTooltip) {
    start();
    QStatusBar* bar = m_window->statusBar();
    m_window->B_writeClick(); // not connected: a short message
    const QString shortText = bar->currentMessage();
    ASSERT_FALSE(shortText.isEmpty());
    EXPECT_TRUE(bar->toolTip().isEmpty());

    m_window->resize(260, m_window->height());
    QCoreApplication::processEvents();
    m_window->B_writeClick();
    const QString shown = bar->currentMessage();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), shortText.size());
    EXPECT_EQ(bar->toolTip(), shortText);
    EXPECT_EQ(m_window->statusMessage().text(), shortText);

    m_window->resize(1200, m_window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->currentMessage(), shortText);
    EXPECT_TRUE(bar->toolTip().isEmpty());
}

TEST_F(ExchangeWiringTest, WriteOfAValueItsBytesCannotCarrySendsNothingAndSaysWhy) {
    start();
    connectToBoard();
    runCycle("B_read");
    typeInto(Speed, "70000"); // two bytes carry at most 65535; the range ends at 1000
    const int64_t requests = m_server.model().requestCount();
    button("B_write")->click();
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Write refused");
    EXPECT_NE(m_dialogs.messages()[0].text.find("\"Speed\""), std::string::npos)
        << m_dialogs.messages()[0].text;
    EXPECT_NE(m_dialogs.messages()[0].text.find("Nothing was sent."), std::string::npos);
    EXPECT_FALSE(m_window->exchangeCycle().running());
    QTest::qWait(50);
    EXPECT_EQ(m_server.model().requestCount(), requests);
    EXPECT_EQ(m_server.model().block(1), (BoardModel::TBlock{0x01, 0x2C, 0x01, 0x02, 0, 0}));
    EXPECT_TRUE(button("B_write")->isEnabled());
}

// A format file whose read requests the board would take as writes of zeros (a block line of
// 128 or more, a read offset other than 128) is refused by Read and Write with a box that names
// the line; nothing reaches the board and the form keeps its values. The read offset in force
// is the one the window holds: a "<" line of an earlier file counts for the next one.
TEST_F(ExchangeWiringTest, ReadAndWriteRefuseAFormatWhoseRequestsTheBoardWouldMistake) {
    struct Case {
        const char* first;  // format.vkf, loaded at start-up
        const char* second; // chosen from the list afterwards, or null
        std::string line;   // the line the refusal names
        const char* says;
    };
    const std::string typo = wiringFormat() + ">$92\nTypo:val1:1:0:100:1\n";
    const Case cases[] = {
        {typo.c_str(), nullptr, "Line 16: ", "block $92 lies outside 0 to 127"},
        {"<1\n[Drive]\n>1\nSpeed:val2:1:0:1000:100\n", nullptr,
         "Line 1: ", "read offset 1: block $01"},
        {"<1\n[Drive]\n>1\nSpeed:val2:1:0:1000:100\n", wiringFormat().c_str(),
         "Line 5: ", "read offset 1 (set by an earlier format file): block $01"},
    };
    const BoardModel::TBlock held{9, 8, 7, 6, 5, 4};
    m_server.model().setBlock(0x12, held); // where a read of $92 would write its zeros
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        writeFile(doc() + "format.vkf", c.first);
        if (c.second)
            writeFile(doc() + "other.vkf", c.second);
        StartupEnvironment startup = startupEnvironment();
        startup.args.push_back("-e");
        start(startup);
        if (c.second) {
            auto* list = control<QComboBox>("ComboBox2");
            const int entry = list->findText("other.vkf");
            ASSERT_GE(entry, 0);
            list->setCurrentIndex(entry);
            emit list->activated(entry);
            ASSERT_EQ(m_window->formState().model().settings.READOFFSET, 1);
        }
        connectToBoard();
        m_dialogs.clear();
        edit(Speed)->setText("321");
        const int64_t requests = m_server.model().requestCount();
        for (const char* name : {"B_read", "B_write"}) {
            SCOPED_TRACE(name);
            // The fields show the defaults: Write asks first, and the format's refusal follows.
            m_dialogs.queueQuestionAnswer("Write anyway");
            button(name)->click();
            EXPECT_FALSE(m_window->exchangeCycle().running());
            ASSERT_EQ(m_dialogs.messages().size(), 1u);
            const Message box = m_dialogs.messages()[0];
            EXPECT_EQ(box.title, "Error");
            EXPECT_EQ(box.text.rfind("Nothing was sent", 0), 0u) << box.text;
            EXPECT_NE(box.text.find(c.line + c.says), std::string::npos) << box.text;
            m_dialogs.clear();
        }
        QTest::qWait(50);
        EXPECT_EQ(m_server.model().requestCount(), requests);
        EXPECT_EQ(m_server.model().block(1), (BoardModel::TBlock{0x01, 0x2C, 0x01, 0x02, 0, 0}));
        EXPECT_EQ(m_server.model().block(2), (BoardModel::TBlock{42, 0, 0, 0, 0, 0}));
        EXPECT_EQ(m_server.model().block(0x12), held);
        EXPECT_EQ(edit(Speed)->text(), "321");
        EXPECT_TRUE(button("B_read")->isEnabled());
        EXPECT_TRUE(button("B_write")->isEnabled());
        m_window.reset();
    }
}

// Connecting and disconnecting take the marks off; DisConnect, once the typed value may go,
// empties the shown values, and Connect keeps them for Write.
TEST_F(ExchangeWiringTest, ConnectAndDisconnectClearMarksAndDisconnectTheValues) {
    // A format of another board: the connection does not parse it again.
    writeFile(doc() + "format.vkf", "!V$1234\n" + wiringFormat());
    start();
    chooseTcp(endpoint());
    for (const char* step : {"connect", "disconnect"}) {
        SCOPED_TRACE(step);
        typeInto(Speed, "123");
        m_window->formState().setMark(Enabled, Mark::Yellow);
        m_window->formState().setMark(Mode, Mark::SkyBlue);
        const bool connect = step == std::string("connect");
        if (!connect)
            m_dialogs.queueQuestionAnswer("Discard");
        button("B_connect")->click();
        EXPECT_EQ(caption(), connect ? "DisConnect" : "Connect");
        EXPECT_EQ(edit(Speed)->text(), connect ? "123" : "");
        EXPECT_EQ(mark(Enabled), Mark::None);
        EXPECT_EQ(mark(Mode), Mark::None);
    }
}

// "!RC": the read starts as soon as the connection is made.
TEST_F(ExchangeWiringTest, ReadOnConnectStartsAReadRightAfterConnecting) {
    writeFile(doc() + "format.vkf", "!RC\n" + wiringFormat());
    start();
    chooseTcp(endpoint());
    button("B_connect")->click();
    ASSERT_EQ(caption(), "DisConnect");
    // The read waits for the connection to come up, then starts at once.
    ASSERT_TRUE(waitFor([&] { return status().rfind("Read ", 0) == 0; })) << status();
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// The read on connect waits for the connection: a connection refused leaves the form as it was.
TEST_F(ExchangeWiringTest, ARefusedConnectWithReadOnConnectLeavesTheFormAsItWas) {
    if (vk::test::underWine())
        GTEST_SKIP() << vk::test::kWineHidesRefusedConnections;
    writeFile(doc() + "format.vkf", "!RC\n" + wiringFormat());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string refused = "127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();
    start();
    const std::string shown = edit(Speed)->text().toStdString();
    ASSERT_FALSE(shown.empty());
    chooseTcp(refused);
    button("B_connect")->click();
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(status(), "Cannot connect: Connection refused.");
    EXPECT_EQ(edit(Speed)->text().toStdString(), shown);
    EXPECT_EQ(edit(Limit)->text(), "10");
    EXPECT_FALSE(m_window->exchangeCycle().running());
}

// The format file that Connect chooses while the read on connect runs is named with the read's
// outcome, which would otherwise replace it in the status bar.
TEST_F(ExchangeWiringTest, ReadOnConnectKeepsTheNameOfTheFormatFileConnectChose) {
    writeFile(doc() + "format.vkf", "!RC\n" + wiringFormat());
    writeFile(doc() + "zboard.vkf", "!RC\n" + wiringFormat());
    start();
    chooseTcp(endpoint());
    readOnConnectWithTheFormatFileConnectChose();
}

// The same in the answer-driven exchange: the format file loaded while the first request waits
// for its answer does not stall the read.
TEST_F(ExchangeWiringTest, FastReadOnConnectGoesOnOverTheFormatFileConnectChose) {
    writeFile(doc() + "format.vkf", "!RC\n" + wiringFormat());
    writeFile(doc() + "zboard.vkf", "!RC\n" + wiringFormat());
    start();
    m_window->findChild<QAction*>(QStringLiteral("FastExchangeItem"))->trigger();
    ASSERT_TRUE(m_window->exchangeCycle().fast());
    chooseTcp(endpoint());
    readOnConnectWithTheFormatFileConnectChose();
}

void ExchangeWiringTest::readOnConnectWithTheFormatFileConnectChose() {
    button("B_connect")->click();
    ASSERT_EQ(caption(), "DisConnect");
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), "zboard.vkf");
    ASSERT_TRUE(waitFor([&] { return status().rfind("Read ", 0) == 0; })) << status();
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(status().rfind("Read ", 0), 0u) << status();
    EXPECT_NE(status().find(". Format file for this board: zboard.vkf"), std::string::npos)
        << status();
}

// A box raised inside a tick of the cycle comes after the tick: while it is open the cycle
// goes on. Boxes run an event loop; the test's box does the same until the board has had
// more requests.
TEST_F(ExchangeWiringTest, TheCycleGoesOnWhileABoxOfItsTickIsOpen) {
    fs::create_directory(doc() + "velmarkoset.log"); // no log line can be written
    start();
    connectToBoard();
    int64_t requestsDuringTheBox = 0;
    m_dialogs.onMessage = [&](const Message&) {
        const int64_t before = m_server.model().requestCount();
        test::waitFor([&] { return m_server.model().requestCount() >= before + 2; }, kWaitMs);
        requestsDuringTheBox = m_server.model().requestCount() - before;
    };
    runCycle("B_read");
    m_dialogs.onMessage = nullptr;
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
    EXPECT_GE(requestsDuringTheBox, 2);
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(edit(Boost)->text(), "7");
}

TEST_F(ExchangeWiringTest, DisconnectClosesTheConnectionAndLeavesReadAndWriteDisabled) {
    start();
    connectToBoard();
    button("B_connect")->click();
    EXPECT_EQ(caption(), "Connect");
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
    ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 0; }));
    EXPECT_TRUE(m_dialogs.messages().empty()); // a close of our own is no error

    // A read asked for now (Enter in a field, a script) starts nothing and says why; no block
    // is given up into nothing.
    typeInto(Speed, "123");
    m_window->B_readClick();
    m_window->B_writeClick();
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(status(), "Not connected: press Connect first. Nothing was sent.");
    EXPECT_EQ(edit(Speed)->text(), "123");
    EXPECT_EQ(mark(Speed), Mark::None);
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// The road that left Read and Write greyed out for good: a Read asked for while not connected,
// then a connect. The read after it reaches the board.
TEST_F(ExchangeWiringTest, DisconnectReadConnectThenReadReachesTheBoard) {
    start();
    connectToBoard();
    button("B_connect")->click();
    ASSERT_EQ(caption(), "Connect");
    m_window->B_readClick();
    ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 0; }));
    const int64_t requests = m_server.model().requestCount();
    connectToBoard();
    // No read left over from before runs into the new link, and Read is there to be pressed.
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_TRUE(readAndWriteEnabled());
    EXPECT_EQ(m_server.model().requestCount(), requests);
    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// Read and Write are enabled exactly while connected and no cycle runs, after every road to
// and from a connection; the caption follows, and the status line says what happened.
TEST_F(ExchangeWiringTest, ReadAndWriteFollowTheLinkOnEveryRoad) {
    start();
    chooseTcp(endpoint());
    struct Road {
        const char* name;
        std::function<void()> take;
        const char* caption;
        bool enabled;
        const char* status; // the start of the status line's message
    };
    const auto disconnect = [&] { button("B_connect")->click(); };
    const auto connect = [&] {
        button("B_connect")->click();
        ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 1; }));
        ASSERT_TRUE(waitFor([&] { return m_window->session().linkIsUp(); }));
    };
    const Road roads[] = {
        {"connect", connect, "DisConnect", true, "Connected."},
        {"disconnect idle", disconnect, "Connect", false, "Disconnected."},
        {"read while not connected", [&] { m_window->B_readClick(); }, "Connect", false,
         "Not connected: press Connect first."},
        {"connect after a read while not connected", connect, "DisConnect", true, "Connected."},
        {"disconnect during a read",
         [&] {
             button("B_read")->click();
             ASSERT_TRUE(m_window->exchangeCycle().running());
             disconnect();
         },
         "Connect", false, "Disconnected."},
        {"reconnect", connect, "DisConnect", true, "Connected."},
        {"lost link during a read",
         [&] {
             BoardSettings closing;
             closing.failures = {BoardFailure::CloseAfter};
             closing.closeAfterRequests = m_server.model().requestCount() + 2;
             m_server.model().setSettings(closing);
             button("B_read")->click();
             ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
         },
         "Connect", false, "Connection lost (the remote host closed the connection)"},
        {"reconnect after the lost link", connect, "DisConnect", true,
         "Connected: the values in the form are not yet written."},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(road.take());
        EXPECT_FALSE(m_window->exchangeCycle().running());
        EXPECT_EQ(caption(), road.caption);
        EXPECT_EQ(readAndWriteEnabled(), road.enabled);
        EXPECT_EQ(status().rfind(road.status, 0), 0u) << status();
    }
    m_server.model().setSettings(BoardSettings{});
    runCycle("B_read");
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_TRUE(readAndWriteEnabled());
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(ExchangeWiringTest, ConnectLoadsTheLastFormatFileThatNamesTheBoard) {
    writeFile(doc() + "other.vkf", "@Other\n!T10\n[Pump]\n>7\nFlow:val1:1:0:9:3\n");
    writeFile(doc() + "usb.vkf", "!V$04D8\n!D$0042\n[Usb]\n>9\nX:val1:1\n");
    writeFile(doc() + "zz.vkf", "[Gone]\n>8\nG:val1:1\n"); // deleted before the connect
    start();
    fs::remove(doc() + "zz.vkf");
    connectToBoard();
    // TCP names vendor 0 and device 0: format.vkf and other.vkf match, the later one stays.
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), "other.vkf");
    EXPECT_EQ(m_window->formView().box(0)->title(), "Pump");
    EXPECT_TRUE(m_window->formState().placement(0).visible);
    EXPECT_EQ(m_window->windowTitle(), "Other"); // the header of the file shown
    EXPECT_EQ(status(), "Format file for this board: other.vkf; the form shows its defaults, not "
                        "read from the board");
    EXPECT_TRUE(m_dialogs.messages().empty());

    // The file shown is the board's: the next connect keeps the form as it is built.
    button("B_connect")->click();
    connectToBoard();
    EXPECT_EQ(status(), "Connected.");
    EXPECT_EQ(m_window->formView().box(0)->title(), "Pump");
}

// The list of format files is read again each time it opens: a file deleted since is not
// offered, one added since is, and the chosen entry stays chosen.
TEST_F(ExchangeWiringTest, FormatFileListIsReadAgainEachTimeItOpens) {
    writeFile(doc() + "old.vkf", "[Old]\n>7\nOld:val1:1\n");
    StartupEnvironment startup = startupEnvironment();
    startup.args.push_back("-e");
    start(startup);
    auto* list = control<QComboBox>("ComboBox2");
    const auto entries = [list] {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->itemText(i).toStdString());
        return texts;
    };
    ASSERT_EQ(entries(), (std::vector<std::string>{"format.vkf", "old.vkf"}));
    const std::vector<std::pair<const char*, std::function<void()>>> openings = {
        {"click on the arrow",
         [list] {
             QTest::mouseClick(list, Qt::LeftButton, {}, {list->width() - 6, 10});
         }},
        {"F4", [list] { QTest::keyClick(list->lineEdit(), Qt::Key_F4); }},
    };
    int added = 0;
    for (const auto& [how, open] : openings) {
        SCOPED_TRACE(how);
        for (const std::string& name : entries())
            if (name != "format.vkf")
                fs::remove(doc() + name);
        const std::string added_name = "new" + std::to_string(++added) + ".vkf";
        writeFile(doc() + added_name, "[New]\n>7\nNew:val1:1\n");
        open();
        EXPECT_EQ(entries(), (std::vector<std::string>{"format.vkf", added_name}));
        EXPECT_EQ(list->currentText(), "format.vkf");
        list->hidePopup();
    }
    EXPECT_EQ(m_window->formView().box(0)->title(), "Drive"); // nothing was chosen
}

TEST_F(ExchangeWiringTest, FormatFileWithABadDeviceLineEndsTheSearchAndTheConnectionStands) {
    writeFile(doc() + "bad.vkf", "!DX\n[Bad]\n>1\nB:val1:1\n");
    writeFile(doc() + "other.vkf", "@Other\n[Pump]\n>7\nFlow:val1:1:0:9:3\n");
    start();
    connectToBoard();
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{{"\"X\" is an invalid integer", "Error"}}));
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), "format.vkf");
    EXPECT_EQ(m_window->formView().box(0)->title(), "Drive");
    EXPECT_EQ(caption(), "DisConnect");
    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
}

TEST_F(ExchangeWiringTest, EndpointWithoutANumberAsPortMakesNoConnection) {
    start();
    // A host without a port says that the port is missing, as velmarko's --tcp does, in a
    // sentence of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"a:b:c", "\"b:c\" is an invalid integer"},
        {"127.0.0.1:",
         "The port is missing in \"127.0.0.1:\": give HOST:PORT, e.g. 127.0.0.1:10001"},
        {"localhost", "The port is missing in \"localhost\": give HOST:PORT, e.g. 127.0.0.1:10001"},
        {"127.0.0.1", "The port is missing in \"127.0.0.1\": give HOST:PORT, e.g. 127.0.0.1:10001"},
        // A port beyond 16 bits is no other port: said as such, not as a refused connection.
        {"127.0.0.1:99999",
         "The port of \"127.0.0.1:99999\" is out of range: give a port from 1 to 65535"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        m_dialogs.clear();
        chooseTcp(text);
        button("B_connect")->click();
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
        EXPECT_EQ(m_dialogs.messages()[0].text, message);
        EXPECT_EQ(caption(), "Connect");
    }
    QTest::qWait(50);
    EXPECT_EQ(m_server.connectionCount(), 0);
}

TEST_F(ExchangeWiringTest, RefusedConnectionIsReportedAndTheWindowIsNotConnected) {
    if (vk::test::underWine())
        GTEST_SKIP() << vk::test::kWineHidesRefusedConnections;
    QTcpServer probe; // a port that nobody listens on any more
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t closedPort = probe.serverPort();
    probe.close();
    start();
    chooseTcp("127.0.0.1:" + std::to_string(closedPort));
    button("B_connect")->click();
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(status(), "Cannot connect: Connection refused.");
    EXPECT_FALSE(readAndWriteEnabled());
    EXPECT_TRUE(m_dialogs.messages().empty());

    // The next connect makes a new client.
    m_dialogs.clear();
    connectToBoard();
    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// Values typed before a Connect are the user's: a refused connect keeps them with the endpoint
// field and its text, and the connect that works keeps them for Write, which asks first about
// the fields that show the format file's defaults.
TEST_F(ExchangeWiringTest, ValuesTypedBeforeARefusedAndAWorkingConnectAreWrittenByWrite) {
    if (vk::test::underWine())
        GTEST_SKIP() << vk::test::kWineHidesRefusedConnections;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string refused = "127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();
    start();
    typeInto(Speed, "500");
    ASSERT_TRUE(m_window->formState().value(Speed).changed);
    chooseTcp(refused);
    button("B_connect")->click();
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(status(), "Cannot connect: Connection refused.");
    EXPECT_EQ(edit(Speed)->text(), "500");
    EXPECT_TRUE(m_window->formState().value(Speed).changed);
    EXPECT_FALSE(control<QLineEdit>("Edit1")->isHidden());
    EXPECT_EQ(control<QLineEdit>("Edit1")->text().toStdString(), refused);

    connectToBoard();
    EXPECT_EQ(edit(Speed)->text(), "500");
    EXPECT_EQ(status(), "Connected: the values in the form are not yet written.");
    // The default answer sends nothing.
    button("B_write")->click();
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(m_dialogs.questions()[0].title, "Write defaults?");
    EXPECT_EQ(m_dialogs.questions()[0].text,
              "Enabled, Mode, Limit show the defaults of format.vkf, not values read from this "
              "board. Write them all the same?");
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(status(), "Write cancelled: nothing was sent");
    EXPECT_EQ(m_server.model().block(1)[1], 0x2C);

    m_dialogs.queueQuestionAnswer("Write anyway");
    runCycle("B_write");
    EXPECT_EQ(m_server.model().block(1)[1], 0xF4); // 500
    EXPECT_EQ(m_server.model().block(1)[2], 0x01);
    EXPECT_FALSE(m_window->formState().value(Speed).changed);
}

// "Read first" reads the board instead of writing the defaults over its values.
TEST_F(ExchangeWiringTest, WriteOverDefaultsCanReadTheBoardFirst) {
    start();
    connectToBoard();
    m_dialogs.queueQuestionAnswer("Read first");
    button("B_write")->click();
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(m_server.model().block(2)[0], 42);
    EXPECT_EQ(status().rfind("Read 3 blocks in ", 0), 0u) << status();
    // The form holds the board's values now: Write asks nothing.
    runCycle("B_write");
    EXPECT_EQ(m_dialogs.questions().size(), 1u);
}

// DisConnect with a value not yet written asks, Cancel the default: the link and the value stay,
// and Write sends it. "Write first" disconnects once the board confirmed every block.
TEST_F(ExchangeWiringTest, DisConnectWithValuesNotYetWrittenAsksFirst) {
    start();
    connectToBoard();
    runCycle("B_read");
    typeInto(Speed, "500");
    button("B_connect")->click();
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(m_dialogs.questions()[0].title, "DisConnect");
    EXPECT_EQ(caption(), "DisConnect");
    EXPECT_EQ(edit(Speed)->text(), "500");

    m_dialogs.queueQuestionAnswer("Write first");
    button("B_connect")->click();
    ASSERT_TRUE(m_window->exchangeCycle().running());
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(m_server.model().block(1)[1], 0xF4);
    EXPECT_EQ(m_dialogs.questions().size(), 2u);

    // Nothing left to write: DisConnect asks nothing.
    connectToBoard();
    runCycle("B_read");
    button("B_connect")->click();
    EXPECT_EQ(caption(), "Connect");
    EXPECT_EQ(m_dialogs.questions().size(), 2u);
}

// Another format file from the list and a Load would drop values not yet written: they ask.
TEST_F(ExchangeWiringTest, AFormatFileFromTheListOrALoadOverValuesNotYetWrittenAsksFirst) {
    writeFile(doc() + "other.vkf", "@Other\n[Pump]\n>7\nFlow:val1:1:0:9:3\n");
    writeFile(doc() + "saved.fmc", "$01, 1, 0,\"Speed\",123\r\n");
    start();
    typeInto(Speed, "500");
    auto* list = control<QComboBox>("ComboBox2");
    const int other = list->findText(QStringLiteral("other.vkf"));
    ASSERT_GE(other, 0);
    list->setCurrentIndex(other);
    emit list->activated(other);
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(m_dialogs.questions()[0].title, "Format file");
    EXPECT_EQ(list->currentText(), "format.vkf");
    EXPECT_EQ(edit(Speed)->text(), "500");

    m_dialogs.queueFileAnswer(doc() + "saved.fmc");
    control<QAction>("MenuItem3")->trigger();
    ASSERT_EQ(m_dialogs.questions().size(), 2u);
    EXPECT_EQ(m_dialogs.questions()[1].title, "Load");
    EXPECT_EQ(edit(Speed)->text(), "500");

    m_dialogs.queueQuestionAnswer("Discard");
    control<QAction>("MenuItem3")->trigger();
    EXPECT_EQ(edit(Speed)->text(), "123");
    // Loaded values are not written either: closing asks.
    EXPECT_TRUE(m_window->formState().value(Speed).changed);
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_dialogs.questions().back().title, "Close");
}

// A Read and a Migrate would replace values not yet written: they ask, Cancel the default, and
// "Discard" reads the board's values in.
TEST_F(ExchangeWiringTest, AReadOrAMigrateOverValuesNotYetWrittenAsksFirst) {
    writeFile(doc() + "saved.fmc", "$01, 1, 0,\"Speed\",123\r\n");
    start();
    connectToBoard();
    runCycle("B_read");
    typeInto(Speed, "500");
    const int64_t requests = m_server.model().requestCount();
    button("B_read")->click();
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(m_dialogs.questions()[0].title, "Read");
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(edit(Speed)->text(), "500");
    EXPECT_EQ(m_server.model().requestCount(), requests);

    m_dialogs.queueFileAnswer(doc() + "saved.fmc");
    control<QAction>("MigrateItem")->trigger();
    ASSERT_EQ(m_dialogs.questions().size(), 2u);
    EXPECT_EQ(m_dialogs.questions()[1].title, "Migrate");
    EXPECT_EQ(edit(Speed)->text(), "500");

    m_dialogs.queueQuestionAnswer("Discard");
    runCycle("B_read");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_FALSE(m_window->formState().value(Speed).changed);
}

// What the write's checks refuse is said before the question about defaults: a form of
// defaults with a value its bytes cannot carry asks nothing and sends nothing.
TEST_F(ExchangeWiringTest, AWriteTheChecksRefuseAsksNothingAboutDefaults) {
    start();
    connectToBoard();
    typeInto(Speed, "70000");
    const int64_t requests = m_server.model().requestCount();
    button("B_write")->click();
    EXPECT_TRUE(m_dialogs.questions().empty());
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Write refused");
    EXPECT_EQ(status().rfind("Write refused: 1 value its bytes cannot carry", 0), 0u) << status();
    QTest::qWait(50);
    EXPECT_EQ(m_server.model().requestCount(), requests);
}

TEST_F(ExchangeWiringTest, PeerClosingTheConnectionIsReportedAndEndsTheCycleAtOnce) {
    BoardSettings closing;
    closing.failures = {BoardFailure::CloseAfter};
    closing.closeAfterRequests = 2; // blocks 1 and 2 answer, then the board hangs up
    m_server.model().setSettings(closing);
    start();
    connectToBoard();

    runCycle("B_read");
    EXPECT_EQ(status(),
              "Connection lost (the remote host closed the connection): the values stay "
              "in the form; connect again to write them. Read stopped: 2 of 3 blocks read "
              "(blocks read: $01 $02; blocks not read: $03); the form holds a partial "
              "read.");
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(caption(), "Connect");
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(edit(Limit)->text(), "42");
    // The cycle ended with the link: block 3 was never asked for, nor given up as not received.
    EXPECT_EQ(mark(Boost), Mark::None);
    // The cycle's end leaves Read and Write as the lost link left them: a Read now would only
    // empty the form and mark every field "Not received".
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
}

// A write that the lost link stopped names its blocks: those confirmed, sent without a
// confirmation and never sent.
TEST_F(ExchangeWiringTest, PeerClosingTheConnectionDuringAWriteNamesItsBlocks) {
    BoardSettings closing;
    closing.failures = {BoardFailure::CloseAfter};
    closing.closeAfterRequests = 4; // the read's three requests, then the write's first
    m_server.model().setSettings(closing);
    start();
    connectToBoard();
    runCycle("B_read");
    typeInto(Speed, "500");
    runCycle("B_write");
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(status(), "Connection lost (the remote host closed the connection): the values stay "
                        "in the form; connect again to write them. Write stopped: blocks "
                        "confirmed by the board: $01; blocks never sent: $02 $03.");
    EXPECT_EQ(edit(Speed)->text(), "500");
}

// With no activation to rebuild the device list, the lost link itself must leave the window not
// connected: an enabled Read would empty the values and mark every field "Not received".
TEST_F(ExchangeWiringTest, PeerClosingAnIdleConnectionLeavesTheWindowNotConnectedAtOnce) {
    start();
    connectToBoard();
    runCycle("B_read");
    ASSERT_EQ(edit(Speed)->text(), "300");
    ASSERT_TRUE(button("B_read")->isEnabled());
    QSignalSpy layouts(&m_window->formView(), &FormView::layoutApplied); // an activation lays out

    m_server.close(); // the board hangs up while the window waits
    ASSERT_TRUE(waitFor([&] { return caption() == "Connect"; }));
    EXPECT_EQ(status(), "Connection lost (the remote host closed the connection): the values stay "
                        "in the form; connect again to write them.");
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(layouts.count(), 0) << "no activation since the connect";
    EXPECT_EQ(caption(), "Connect");
    EXPECT_FALSE(button("B_read")->isEnabled());
    EXPECT_FALSE(button("B_write")->isEnabled());
    button("B_read")->click();
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(mark(Speed), Mark::None);
}

TEST_F(ExchangeWiringTest, ActivationKeepsATcpConnectionItsEntryAndTheValues) {
    start();
    connectToBoard();
    runCycle("B_read");
    auto* devices = control<QComboBox>("ComboBox1");
    QSignalSpy layouts(&m_window->formView(), &FormView::layoutApplied);

    returnFromAnotherProgram();
    EXPECT_GE(layouts.count(), 1); // the activation ran
    EXPECT_EQ(caption(), "DisConnect");
    EXPECT_EQ(devices->currentIndex(), devices->count() - 1);
    EXPECT_EQ(devices->currentText(), "Tcp connection");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text().toStdString(), endpoint());
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_TRUE(button("B_read")->isEnabled());
    EXPECT_EQ(m_server.connectionCount(), 1);

    // Requests still go out over TCP.
    m_server.model().setBlock(2, {43, 0, 0, 0, 0, 0});
    runCycle("B_read");
    EXPECT_EQ(edit(Limit)->text(), "43");
    EXPECT_EQ(mark(Limit), Mark::None);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(ExchangeWiringTest, ActivationKeepsTheValuesOfAWindowThatIsNotConnected) {
    start();
    typeInto(Speed, "123");
    typeInto(Limit, "200"); // out of range: marked red, and the mark stays too
    ASSERT_EQ(mark(Limit), Mark::Red);
    QSignalSpy layouts(&m_window->formView(), &FormView::layoutApplied);

    returnFromAnotherProgram();
    QWidget editor; // another window of the tool
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    EXPECT_GE(layouts.count(), 2);
    EXPECT_EQ(edit(Speed)->text(), "123");
    EXPECT_EQ(edit(Limit)->text(), "200");
    EXPECT_EQ(mark(Limit), Mark::Red);
    EXPECT_EQ(caption(), "Connect");
}

TEST_F(ExchangeWiringTest, ReturnFromABoxIsNoActivationEvenAfterAVisitToAnotherProgram) {
    start();
    QSignalSpy layouts(&m_window->formView(), &FormView::layoutApplied);
    QMessageBox box;
    box.setWindowModality(Qt::NonModal); // so that the other program can take the focus
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    QWindow other; // while the box is open the user looks at another program
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.hide();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.hide();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    EXPECT_EQ(layouts.count(), 0);
}

TEST_F(ExchangeWiringTest, LoadingASnapshotWhileConnectedSendsNothingUntilWrite) {
    start();
    connectToBoard();
    runCycle("B_read"); // the connect emptied the form: the board's values fill it
    writeFile(doc() + "board.fmc", "$01, 1, 0,\"Speed\",250\r\n$01, 4, 0,\"Mode\",fast\r\n");
    const int64_t requests = m_server.model().requestCount();
    m_dialogs.queueFileAnswer(doc() + "board.fmc");
    control<QAction>("MenuItem3")->trigger();
    EXPECT_EQ(edit(Speed)->text(), "250");
    EXPECT_FALSE(m_window->formView().box(BoostGroup)->isHidden());
    QSignalSpy ticks(control<QTimer>("Timer1"), &QTimer::timeout);
    ASSERT_TRUE(waitFor([&] { return ticks.count() >= 5; }));
    EXPECT_EQ(m_server.model().requestCount(), requests);

    runCycle("B_write");
    EXPECT_EQ(m_server.model().block(1), (BoardModel::TBlock{0x00, 0xFA, 0x01, 0x02, 0, 0}));
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// Options > Fast exchange is kept in the ini file; with it a read sends each request as soon as
// the answer before it came, not on the next tick of Timer1.
TEST_F(ExchangeWiringTest, FastExchangeIsRememberedAndReadsAnswerDriven) {
    // Ticks of a second: the tick-driven read of the three blocks takes seven of them.
    std::string format = wiringFormat();
    format.replace(format.find("!T10\n"), 5, "!T1000\n");
    writeFile(doc() + "format.vkf", format);
    start();
    auto* fast = m_window->findChild<QAction*>(QStringLiteral("FastExchangeItem"));
    ASSERT_NE(fast, nullptr);
    ASSERT_FALSE(fast->isChecked());
    EXPECT_FALSE(m_window->exchangeCycle().fast());
    fast->trigger();
    EXPECT_TRUE(m_window->exchangeCycle().fast());
    EXPECT_NE(readFile(m_root + "conf/velmarko.ini").find("FastExchange = 1"), std::string::npos);

    m_window.reset();
    start();
    fast = m_window->findChild<QAction*>(QStringLiteral("FastExchangeItem"));
    EXPECT_TRUE(fast->isChecked());
    EXPECT_TRUE(m_window->exchangeCycle().fast());
    connectToBoard();
    int ticks = 0;
    QObject::connect(control<QTimer>("Timer1"), &QTimer::timeout, [&ticks] { ++ticks; });
    runCycle("B_read");
    EXPECT_LE(ticks, 2); // the first request goes on a tick, the answers send the others
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_EQ(edit(Boost)->text(), "7");
    EXPECT_TRUE(m_window->exchangeCycle().givenUpBlocks().empty());
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// A format file's "!T0" runs the window's cycle at the smallest tick, as velmarko does: a read
// reaches the board and ends.
class ZeroIntervalTest : public test::WindowOnTcpBoard {
protected:
    void SetUp() override {
        std::string format = wiringFormat();
        format.replace(format.find("!T10"), 4, "!T0");
        m_format = format;
        prepare(m_format.c_str(), {{1, {0x01, 0x2C, 0x01, 0x02, 0, 0}},
                                   {2, {42, 0, 0, 0, 0, 0}},
                                   {3, {7, 0, 0, 0, 0, 0}}});
    }
    std::string m_format;
};

TEST_F(ZeroIntervalTest, ReadReachesTheBoard) {
    start();
    connectToBoard();
    EXPECT_EQ(control<QTimer>("Timer1")->interval(), 1);
    button("B_read")->click();
    ASSERT_TRUE(m_window->exchangeCycle().running());
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(m_window->formView().edit(Speed)->text(), "300");
    EXPECT_GT(m_server.model().requestCount(), 0);
}

} // namespace
} // namespace vk
