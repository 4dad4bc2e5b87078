// What the main window does so that no value is written wrong and no work is lost unasked: the
// questions before a write of values outside their range and before a save of marked fields,
// the refusal of values their bytes cannot carry, a read that leaves no earlier value beside
// a silent block, the file commands that wait for a running cycle, the question on closing with
// changes not yet written, and the status line that says how each action ended. Against the
// simulated board over loopback TCP, with snapshot files in a temporary folder.
#include "WindowOnTcpBoard.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "app/SnapshotFileCommands.h"
#include "app/StatusMessage.h"
#include "app/UnwrittenChanges.h"
#include "app/WriteCommand.h"
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vk {
namespace {

using test::readFile;
using test::writeFile;
using Question = RecordingUserDialogs::Question;

// Blocks 1 to 3; "Delay" has two bytes and the range 100 to 30000; the "Boost" group (block 3)
// is shown while "Mode" is "Fast".
constexpr const char* kFormat = "!T10\n"
                                "[Drive]\n"
                                ">1\n"
                                "Delay:val2:1:100:30000:500\n"
                                "Enabled:check:3:0:1\n"
                                "Mode:select:4:Off;Slow;Fast:Slow\n"
                                ">2\n"
                                "Limit:val1:1:0:100:10\n"
                                "{1:SEL:4:FAST\n"
                                "[Boost]\n"
                                ">3\n"
                                "Boost:val1:1:0:50:5\n"
                                "}\n";
enum Item { Delay, Enabled, Mode, Limit, Boost };

const BoardModel::TBlock kBlock1{0x01, 0x2C, 0x01, 0x02, 0, 0}; // 300, on, "Fast"

class SafeguardsTest : public test::WindowOnTcpBoard {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            prepare(kFormat, {{1, kBlock1}, {2, {42, 0, 0, 0, 0, 0}}, {3, {7, 0, 0, 0, 0, 0}}}));
    }
    void startAndRead() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(connectToBoard());
        ASSERT_NO_FATAL_FAILURE(runCycle("B_read"));
    }
    void silence(std::set<int32_t> blocks) {
        BoardSettings silent;
        silent.failures = {BoardFailure::SilentBlocks};
        silent.silentBlocks = std::move(blocks);
        m_server.model().setSettings(silent);
    }

    QLineEdit* edit(Item item) const { return m_window->formView().edit(item); }
    Mark mark(Item item) const { return m_window->formState().value(item).mark; }
    std::string text(Item item) const { return m_window->formState().value(item).text; }
    std::string status() const { return m_window->statusMessage().text().toStdString(); }
    QAction* action(const char* name) const {
        return m_window->findChild<QAction*>(QLatin1String(name));
    }
    // The status line starts with `start` and ends with `end` (the time between them varies).
    bool statusIs(const std::string& start, const std::string& end = "") const {
        const std::string text = status();
        return text.size() >= start.size() + end.size() && text.rfind(start, 0) == 0 &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    void runCycle(const char* buttonName) {
        button(buttonName)->click();
        ASSERT_TRUE(m_window->exchangeCycle().running()) << status();
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    }
    void typeInto(Item item, const char* typed) {
        edit(item)->setFocus();
        edit(item)->selectAll();
        QTest::keyClicks(edit(item), QString::fromLatin1(typed));
    }
};

// Of the values Write must not send as they stand, one its bytes cannot carry stops the write
// with a box naming it and what its bytes hold; one that fits its bytes but lies outside its
// range goes only after a yes (No the default). Either way the red mark stays.
TEST_F(SafeguardsTest, WriteRefusesValuesBeyondTheirBytesAndAsksBeforeValuesOutOfRange) {
    ASSERT_NO_FATAL_FAILURE(startAndRead());
    struct Case {
        const char* name;
        const char* delay;
        const char* answer; // to the question; "" for the default
        bool asked;
        bool refusedBox;
        bool sent;
        const char* status;
    };
    const Case cases[] = {
        {"beyond its bytes", "40000", "Yes", false, true, false,
         "Write refused: 1 value its bytes cannot carry; nothing was sent"},
        {"out of range, the default", "50", "", true, false, false,
         "Write cancelled: nothing was sent"},
        {"out of range, No", "50", "No", true, false, false, "Write cancelled: nothing was sent"},
        {"out of range, Yes", "50", "Yes", true, false, true, "Write: 3 of 3 blocks confirmed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        if (*c.answer)
            m_dialogs.queueQuestionAnswer(c.answer);
        typeInto(Delay, c.delay);
        ASSERT_EQ(mark(Delay), Mark::Red);
        const int64_t requests = m_server.model().requestCount();
        button("B_write")->click();
        ASSERT_EQ(m_dialogs.questions().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const Question& question = m_dialogs.questions()[0];
            EXPECT_EQ(question.title, WriteCommand::kOutOfRangeTitle);
            EXPECT_NE(question.text.find("\"Delay\" (block $01, byte 1) 50 lies outside its range "
                                         "100 to 30000"),
                      std::string::npos)
                << question.text;
            EXPECT_EQ(question.buttons, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(question.defaultButton, 1);
        }
        ASSERT_EQ(m_dialogs.messages().size(), c.refusedBox ? 1u : 0u);
        if (c.refusedBox) {
            const std::string& box = m_dialogs.messages()[0].text;
            EXPECT_EQ(m_dialogs.messages()[0].title, WriteCommand::kRefusedTitle);
            EXPECT_NE(box.find("\"Delay\" (block $01, byte 1) 40000 does not fit its 2 bytes: it "
                               "would reach the board as -25536"),
                      std::string::npos)
                << box;
            EXPECT_NE(box.find("Nothing was sent."), std::string::npos);
        }
        EXPECT_EQ(m_window->exchangeCycle().running(), c.sent);
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
        QTest::qWait(30);
        EXPECT_EQ(m_server.model().requestCount() > requests, c.sent);
        const BoardModel::TBlock written{0x00, 0x32, 0x01, 0x02, 0, 0}; // 50
        EXPECT_EQ(m_server.model().block(1), c.sent ? written : kBlock1);
        EXPECT_EQ(mark(Delay), Mark::Red);
        EXPECT_EQ(status().rfind(c.status, 0), 0u) << status();
    }
    typeInto(Delay, "150");
    EXPECT_EQ(mark(Delay), Mark::None);
}

// A read empties the fields of hidden groups too: a loaded value of a group that the read shows
// does not stay beside the yellow mark of its silent block, and a save of the marked fields asks
// first, naming them; No writes nothing.
TEST_F(SafeguardsTest, ReadLeavesNoOldValueBesideASilentBlockAndSaveAsksBeforeMarkedFields) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(connectToBoard());
    const std::string loaded = doc() + "loaded.fmc";
    writeFile(loaded, "$01, 4, 0,\"Mode\",Slow\r\n$03, 1, 0,\"Boost\",33\r\n");
    m_dialogs.queueFileAnswer(loaded);
    action("MenuItem3")->trigger();
    ASSERT_EQ(text(Boost), "33");
    ASSERT_FALSE(m_window->formState().inVisibleGroup(Boost));
    EXPECT_EQ(status(), "Loaded 2 values from loaded.fmc");

    silence({3});
    m_dialogs.queueQuestionAnswer("Discard"); // the values loaded are not yet written
    ASSERT_NO_FATAL_FAILURE(runCycle("B_read"));
    ASSERT_TRUE(m_window->formState().inVisibleGroup(Boost)); // block 1 chose "Fast"
    EXPECT_EQ(mark(Boost), Mark::Yellow);
    EXPECT_EQ(text(Boost), "");
    EXPECT_EQ(edit(Boost)->text(), "");
    EXPECT_TRUE(statusIs("Read 2 of 3 blocks in ", " s; $03 not received")) << status();

    typeInto(Delay, "50");
    const std::string saved = doc() + "saved.fmc";
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        m_dialogs.clear();
        m_dialogs.queueQuestionAnswer(answer);
        m_dialogs.queueFileAnswer(saved);
        action("MenuItem2")->trigger();
        ASSERT_EQ(m_dialogs.questions().size(), 1u);
        const Question& question = m_dialogs.questions()[0];
        EXPECT_EQ(question.title, SnapshotFileCommands::kMarkedTitle);
        EXPECT_NE(question.text.find("\"Delay\" (block $01): Out of range\n\"Boost\" (block $03): "
                                     "Not received\n"),
                  std::string::npos)
            << question.text;
        EXPECT_EQ(question.defaultButton, 1);
        EXPECT_EQ(std::filesystem::exists(saved), std::string(answer) == "Yes");
    }
    EXPECT_NE(readFile(saved).find("\"Boost\",\r\n"), std::string::npos) << readFile(saved);
    EXPECT_EQ(status(), "Saved 5 values to saved.fmc");
}

// Save, Load, Compare, Migrate and another format file wait for a running read as Revert and Undo
// do: the menu entries are off, and a command that comes all the same does nothing but say so.
TEST_F(SafeguardsTest, FileCommandsAndAnotherFormatFileWaitForARunningRead) {
    writeFile(doc() + "other.vkf", "!V04D8\n!P0042\n[Other]\n>5\nOnly:val1:1:0:9:1\n");
    ASSERT_NO_FATAL_FAILURE(startAndRead());
    const std::string file = doc() + "values.fmc";
    writeFile(file, "$02, 1, 0,\"Limit\",43\r\n");
    silence({2}); // the read waits for block 2's answer
    button("B_read")->click();
    ASSERT_TRUE(m_window->exchangeCycle().running());
    auto* formats = control<QComboBox>("ComboBox2");
    const int other = formats->findText(QStringLiteral("other.vkf"));
    ASSERT_GE(other, 0);
    for (const char* name : {"MenuItem2", "MenuItem3", "CompareItem", "MigrateItem"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    struct Command {
        const char* name;
        void (TForm1::*slot)();
        const char* said;
    };
    const Command commands[] = {
        {"save", &TForm1::MenuItem2Click,
         "Not saved: a read is running; try again once it has ended"},
        {"load", &TForm1::MenuItem3Click, "Not loaded: a read is running"},
        {"compare", &TForm1::CompareClick, "Not compared: a read is running"},
        {"migrate", &TForm1::MigrateClick, "Not migrated: a read is running"},
        {"format", &TForm1::ComboBox2Change, "Format file not changed: a read is running"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        m_dialogs.queueFileAnswer(file);
        if (command.slot == &TForm1::ComboBox2Change)
            formats->setCurrentIndex(other);
        (m_window.get()->*command.slot)();
        EXPECT_TRUE(m_dialogs.fileRequests().empty());
        EXPECT_EQ(status().rfind(command.said, 0), 0u) << status();
        EXPECT_EQ(m_window->formState().items().size(), 5u);
        EXPECT_EQ(formats->currentText(), "format.vkf");
        EXPECT_TRUE(m_window->exchangeCycle().running());
        m_dialogs.clear();
    }
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_TRUE(statusIs("Read 2 of 3 blocks in ", " s; $02 not received")) << status();
    for (const char* name : {"MenuItem2", "MenuItem3", "CompareItem", "MigrateItem"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    m_dialogs.queueFileAnswer(file);
    action("CompareItem")->trigger();
    EXPECT_EQ(status(), "Compared with values.fmc: 5 fields differ");
}

// Closing with changes not yet written asks Write first / Discard / Cancel (Cancel the default);
// without changes the window closes unasked. Write first closes once every block is confirmed,
// else the window stays with the outcome on the status line. The close handling (the exchange
// timer stops) runs only when the window closes.
TEST_F(SafeguardsTest, ClosingWithChangesNotYetWrittenAsksFirst) {
    struct Case {
        const char* name;
        const char* typed;                // into Limit; none: no change
        std::vector<const char*> answers; // one per close tried, "" for the default
        std::set<int32_t> silent;
        bool closed;
        uint8_t limitOnBoard;
        const char* status;
    };
    const Case cases[] = {
        {"no changes", nullptr, {""}, {}, true, 42, ""},
        {"cancel by default", "55", {""}, {}, false, 42, ""},
        {"cancel, then discard", "55", {"Cancel", "Discard"}, {}, true, 42, ""},
        {"write first", "55", {"Write first"}, {}, true, 55, "Write: 3 of 3 blocks confirmed"},
        {"write first, not confirmed",
         "55",
         {"Write first"},
         {2},
         false,
         42,
         "Write: 2 of 3 blocks confirmed in "},
        {"write first, refused", "40000", {"Write first"}, {}, false, 42, "Write refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.model().setSettings({});
        m_server.model().setBlock(2, {42, 0, 0, 0, 0, 0});
        m_dialogs.clear();
        ASSERT_NO_FATAL_FAILURE(startAndRead());
        if (c.typed)
            typeInto(std::string(c.typed) == "40000" ? Delay : Limit, c.typed);
        silence(c.silent);
        for (const char* answer : c.answers) {
            if (*answer)
                m_dialogs.queueQuestionAnswer(answer);
            action("MenuItem4")->trigger();
        }
        ASSERT_EQ(m_dialogs.questions().size(), c.typed ? c.answers.size() : 0u);
        for (const Question& question : m_dialogs.questions()) {
            EXPECT_EQ(question.title, UnwrittenChanges::kCloseTitle);
            EXPECT_EQ(question.buttons,
                      (std::vector<std::string>{"Write first", "Discard", "Cancel"}));
            EXPECT_EQ(question.defaultButton, 2);
        }
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
        QTest::qWait(30); // a close that follows the write comes from the event loop
        EXPECT_EQ(!m_window->isVisible(), c.closed);
        EXPECT_EQ(!control<QTimer>("Timer1")->isActive(), c.closed);
        EXPECT_EQ(m_server.model().block(2)[0], c.limitOnBoard);
        EXPECT_EQ(status().rfind(c.status, 0), 0u) << status();
        m_window.reset();
        ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 0; }));
    }
}

// The status line says how a read ended that the link cut short.
TEST_F(SafeguardsTest, StatusLineSaysWhyAReadStopped) {
    ASSERT_NO_FATAL_FAILURE(startAndRead());
    EXPECT_TRUE(statusIs("Read 3 blocks in ", " s")) << status();
    silence({2});
    button("B_read")->click();
    EXPECT_EQ(status(), "");
    ASSERT_TRUE(waitFor([&] { return m_server.model().requestCount() > 4; })); // block 2 asked
    m_server.close();
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(status(),
              "Connection lost (the remote host closed the connection): the values stay "
              "in the form; connect again to write them. Read stopped: 1 of 3 blocks read "
              "(blocks read: $01; blocks not read: $02 $03); the form holds a partial "
              "read.");
    m_dialogs.clear();
}

} // namespace
} // namespace vk
