// Snapshots of an older format file in the real window (offscreen), with real files in a
// temporary folder: Load and Compare ask before a file whose labels name other settings than
// the form has at their places, and File > Migrate carries such a snapshot over by label.
#include "AppTestEnvironment.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "app/SnapshotFileCommands.h"
#include "app/StatusMessage.h"
#include "files/Snapshot.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vk {
namespace {

using test::writeFile;
using Message = RecordingUserDialogs::Message;
using Question = RecordingUserDialogs::Question;

// The format file of a firmware update: "Limit" moved from block 1 byte 3 to block 2, "Ramp"
// took its place, "Old gain" went and "Torque" came.
constexpr const char* kOldFormat = "[Drive]\n"
                                   ">$01\n"
                                   "Speed rpm:val2:1:0:3000:1500\n"
                                   "Limit:val1:3:0:50:20\n"
                                   "Old gain:val1:4:0:100:10\n"
                                   "Mode:select:5:Slow;Fast:Slow\n"
                                   "Brake:check:6:0:0\n";
constexpr const char* kNewFormat = "[Drive]\n"
                                   ">$01\n"
                                   "Speed rpm:val2:1:0:3000:1500\n"
                                   "Ramp:val1:3:0:50:9\n"
                                   "Mode:select:5:Slow;Fast;Turbo:Slow\n"
                                   "Brake:check:6:0:0\n"
                                   ">$02\n"
                                   "Limit:val1:1:0:40:20\n"
                                   "Torque:val1:2:0:100:30\n";
enum Item { Speed, Ramp, Mode, Brake, Limit, Torque };

// A snapshot saved with the old format file.
constexpr const char* kOldSnapshot = "$01, 1, 0,\"Speed rpm\",1200\r\n"
                                     "$01, 3, 0,\"Limit\",30\r\n"
                                     "$01, 4, 0,\"Old gain\",7\r\n"
                                     "$01, 5, 0,\"Mode\",Fast\r\n"
                                     "$01, 6, 0,\"Brake\",-1\r\n";
const char* const kMismatch = "line 2: \"Limit\" in the file, \"Ramp\" at block $01 byte 3";

class SnapshotLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(doc() + "format.vkf", kNewFormat);
        writeFile(doc() + "old.vkf", kOldFormat);
        writeFile(doc() + "board.fmc", kOldSnapshot);
        std::filesystem::create_directory(m_dir.file("conf"));
        m_window = std::make_unique<TForm1>(
            m_dialogs, StartupEnvironment{{"velmarkoset", "-d" + doc(), "-i" + m_dir.file("conf/")},
                                          [](const std::string&) { return std::string(); },
                                          m_dir.file("no-master-copy.vkf")});
        m_window->FormActivate();
        ASSERT_TRUE(m_dialogs.messages().empty());
        m_defaults = values();
    }

    std::string doc() const { return m_dir.dir(); }
    std::string value(Item item) const { return snapshotValueText(m_window->formState(), item); }
    std::vector<std::string> values() const {
        std::vector<std::string> all;
        for (const Item item : {Speed, Ramp, Mode, Brake, Limit, Torque})
            all.push_back(value(item));
        return all;
    }
    std::string status() const { return m_window->statusMessage().text().toStdString(); }
    void trigger(const char* action) {
        m_window->findChild<QAction*>(QLatin1String(action))->trigger();
    }
    // The menu entry with `answer` queued for the question it may ask.
    void menu(const char* action, const std::string& path, const char* answer = nullptr) {
        m_dialogs.clear();
        m_dialogs.queueFileAnswer(path);
        if (answer)
            m_dialogs.queueQuestionAnswer(answer);
        trigger(action);
    }

    test::TempFolder m_dir;
    RecordingUserDialogs m_dialogs;
    std::unique_ptr<TForm1> m_window;
    std::vector<std::string> m_defaults; // Speed, Ramp, Mode, Brake, Limit, Torque
};

TEST_F(SnapshotLabelsTest, LoadAsksOnlyWhenLabelsNameOtherSettings) {
    // Values typed or loaded before go without the question before a load.
    m_dialogs.answerEvery("Load", "Discard");
    // Labels that all match (letter case aside) load as before, without a question.
    writeFile(doc() + "new.fmc", "$02, 1, 0,\"LIMIT\",35\r\n$01, 3, 0,\"Ramp\",4\r\n");
    menu("MenuItem3", doc() + "new.fmc");
    EXPECT_TRUE(m_dialogs.questions().empty());
    EXPECT_EQ(value(Limit), "35");
    EXPECT_EQ(value(Ramp), "4");
    EXPECT_EQ(status(), "Loaded 2 values from new.fmc");

    menu("MenuItem3", doc() + "board.fmc", "Cancel");
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    const Question& question = m_dialogs.questions()[0];
    EXPECT_EQ(question.title, SnapshotFileCommands::kLabelsTitle);
    EXPECT_EQ(question.buttons,
              (std::vector<std::string>{"Load by label", "Load by place", "Cancel"}));
    EXPECT_EQ(question.defaultButton, 2);
    EXPECT_NE(question.text.find(std::string(kMismatch) + "\n"), std::string::npos)
        << question.text;
    EXPECT_EQ(question.text.find("Old gain"), std::string::npos) << question.text;

    // A long list is cut.
    std::string many;
    for (int n = 1; n <= 20; ++n)
        many += "$01, 3, 0,\"Gain " + std::to_string(n) + "\",5\r\n";
    writeFile(doc() + "many.fmc", many);
    menu("MenuItem3", doc() + "many.fmc"); // unanswered: the default
    ASSERT_EQ(m_dialogs.questions().size(), 1u);
    const std::string& text = m_dialogs.questions()[0].text;
    EXPECT_NE(text.find("line 15: \"Gain 15\""), std::string::npos) << text;
    EXPECT_EQ(text.find("line 16:"), std::string::npos) << text;
    EXPECT_NE(text.find("… and 5 more\n"), std::string::npos) << text;
    EXPECT_EQ(value(Ramp), "4");
    EXPECT_EQ(status(), "Load cancelled: nothing was loaded");
}

TEST_F(SnapshotLabelsTest, EachAnswerOfTheLoadQuestion) {
    // Values typed or loaded before go without the question before a load.
    m_dialogs.answerEvery("Load", "Discard");
    struct Case {
        const char* answer;
        std::vector<std::string> values; // Speed, Ramp, Mode, Brake, Limit, Torque
        std::string status;
        std::string box; // text the box after the load holds; empty for none
    };
    const Case cases[] = {
        {"Load by label",
         {"1200", "9", "Fast", "-1", "30", "30"},
         "Loaded 4 values from board.fmc by label; 1 not placed",
         "line 3: \"Old gain\" = 7: no setting of the form has this label"},
        {"Load by place",
         {"1200", "30", "Fast", "-1", "20", "30"},
         "Loaded 4 values from board.fmc",
         ""},
        {"Cancel", m_defaults, "Load cancelled: nothing was loaded", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        menu("MenuItem3", doc() + "board.fmc", c.answer);
        ASSERT_EQ(m_dialogs.questions().size(), 1u);
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(status(), c.status);
        if (c.box.empty()) {
            EXPECT_TRUE(m_dialogs.messages().empty());
        } else {
            ASSERT_EQ(m_dialogs.messages().size(), 1u);
            EXPECT_EQ(m_dialogs.messages()[0].title, "Load by label");
            EXPECT_NE(m_dialogs.messages()[0].text.find(c.box), std::string::npos)
                << m_dialogs.messages()[0].text;
        }
        // Undo takes a load back as one step.
        trigger("MenuUndo");
        EXPECT_EQ(values(), m_defaults);
    }
}

TEST_F(SnapshotLabelsTest, CompareByLabelOrByPlaceOrNotAtAll) {
    struct Case {
        const char* answer;
        std::string status;
        QString limitTip; // the tooltip of "Limit", which moved
        QString rampTip;  // of "Ramp", which took its place
    };
    // Cancel first, while no comparison has marked a field; each comparison replaces the last.
    const Case cases[] = {
        {"Cancel", "Compare cancelled: nothing was compared", "", ""},
        {"Compare by label", "Compared with board.fmc by label: 6 fields differ", "In the file: 30",
         "In the file: (not shown)"},
        {"Compare by place", "Compared with board.fmc: 6 fields differ", "In the file: (not shown)",
         "In the file: 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        menu("CompareItem", doc() + "board.fmc", c.answer);
        ASSERT_EQ(m_dialogs.questions().size(), 1u);
        EXPECT_EQ(m_dialogs.questions()[0].buttons,
                  (std::vector<std::string>{"Compare by label", "Compare by place", "Cancel"}));
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(m_window->formView().edit(Limit)->toolTip(), c.limitTip);
        EXPECT_EQ(m_window->formView().edit(Ramp)->toolTip(), c.rampTip);
        EXPECT_EQ(values(), m_defaults);
    }
}

TEST_F(SnapshotLabelsTest, MigrateCarriesTheOldSnapshotIntoTheFormAndReportsItsDecisions) {
    m_dialogs.queueFileAnswer(doc() + "old.vkf");
    m_dialogs.queueFileAnswer(doc() + "board.fmc");
    trigger("MigrateItem");
    const auto& requests = m_dialogs.fileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].filter, SnapshotFileCommands::kFormatFilter);
    EXPECT_EQ(requests[1].filter, SnapshotFileCommands::kSnapshotFilter);
    for (const auto& request : requests)
        EXPECT_EQ(std::filesystem::path(request.folder), std::filesystem::path(doc()));
    EXPECT_TRUE(m_dialogs.questions().empty());

    EXPECT_EQ(values(), (std::vector<std::string>{"1200", "9", "Fast", "-1", "30", "30"}));
    EXPECT_EQ(status(), "Migrated 6 values from board.fmc; 3 decisions to look at");
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    const Message& box = m_dialogs.messages()[0];
    EXPECT_EQ(box.title, "Migrate");
    EXPECT_NE(box.text.find("new \"Ramp\" = 9 (default)\n"
                            "moved \"Limit\" $01 3 → $02 1\n"
                            "new \"Torque\" = 30 (default)\n"
                            "dropped \"Old gain\" (was 7)\n"
                            "3 settings carried over unchanged\n"),
              std::string::npos)
        << box.text;

    trigger("MenuUndo");
    EXPECT_EQ(values(), m_defaults);
}

TEST_F(SnapshotLabelsTest, MigrateThatCannotBeDoneSaysWhyAndChangesNothing) {
    writeFile(doc() + "new.fmc", "$01, 3, 0,\"Ramp\",5\r\n"); // not a snapshot of old.vkf
    writeFile(doc() + "board.vkf", kOldSnapshot);             // not a format file
    struct Case {
        const char* name;
        std::string format; // the answers of the two dialogs; "" cancels
        std::string snapshot;
        std::string status;
        std::string box; // text the error box holds; empty for none
    };
    const Case cases[] = {
        {"cancelled", "", "", "Migrate cancelled", ""},
        {"no old format file", doc() + "missing.vkf", doc() + "board.fmc",
         "Migrate failed: nothing changed", "missing.vkf"},
        {"a snapshot chosen as the format file", doc() + "board.vkf", doc() + "board.fmc",
         "Migrate refused: nothing changed", "board.vkf"},
        {"no old snapshot", doc() + "old.vkf", doc() + "missing.fmc",
         "Migrate failed: nothing changed", "missing.fmc"},
        {"a snapshot of another format file", doc() + "old.vkf", doc() + "new.fmc",
         "Migrate refused: nothing changed",
         "line 1: \"Ramp\" in the file, \"Limit\" at block $01 byte 3"},
    };
    menu("MenuItem3", doc() + "new.fmc"); // a form that is not at its defaults
    ASSERT_EQ(value(Ramp), "5");
    const std::vector<std::string> before = values();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        m_dialogs.queueQuestionAnswer("Discard"); // the values loaded are not yet written
        m_dialogs.queueFileAnswer(c.format);
        m_dialogs.queueFileAnswer(c.snapshot);
        trigger("MigrateItem");
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(values(), before);
        if (c.box.empty()) {
            EXPECT_TRUE(m_dialogs.messages().empty());
            continue;
        }
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].title, kStandardErrorTitle);
        EXPECT_NE(m_dialogs.messages()[0].text.find(c.box), std::string::npos)
            << m_dialogs.messages()[0].text;
    }
}

} // namespace
} // namespace vk
