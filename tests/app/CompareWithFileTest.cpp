// File > Compare on the real window (offscreen), with real snapshot files in a temporary folder:
// the marks, the tooltips and the legend of the fields that differ from a file, what takes them
// back, and files that cannot be compared.
#include "AppTestEnvironment.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vk {
namespace {

using test::writeFile;
using Message = RecordingUserDialogs::Message;

// The group "Expert" (block 6) shows while "Expert" is checked.
constexpr const char* kFormat = "@Compare board\n"
                                "[Motor]\n"
                                ">5\n"
                                "Speed:val2:1:0:2000:1200\n"
                                "Expert:check:4:0:0\n"
                                "Mode:select:6:Slow;Fast:Fast\n"
                                "{5:CHECK:4:0\n"
                                "[Expert]\n"
                                ">6\n"
                                "Boost:val1:1:0:100:9\n"
                                "}\n";
enum Item { Speed, Expert, Mode, Boost };

// A snapshot of the form: the values of Speed, Expert, Mode and Boost.
std::string snapshot(const char* speed, const char* expert, const char* mode, const char* boost) {
    return std::string("$05, 1, 0,\"Speed\",") + speed + "\r\n$05, 4, 0,\"Expert\"," + expert +
           "\r\n$05, 6, 0,\"Mode\"," + mode + "\r\n$06, 1, 0,\"Boost\"," + boost + "\r\n";
}
// The window once "Expert" is checked, but for Boost.
const std::string kBoostDiffers = snapshot("1200", "-1", "Fast", "50");

class CompareWithFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(doc() + "format.vkf", kFormat);
        writeFile(doc() + "other.vkf", kFormat);
        std::filesystem::create_directory(m_dir.file("conf"));
        m_window = std::make_unique<TForm1>(
            m_dialogs,
            StartupEnvironment{{"velmarkoset", "-e", "-d" + doc(), "-i" + m_dir.file("conf/")},
                               [](const std::string&) { return std::string(); },
                               m_dir.file("no-master-copy.vkf")});
        m_window->FormActivate();
        m_window->formView().check(Expert)->click(); // shows the group "Expert"
        ASSERT_TRUE(m_window->formState().inVisibleGroup(Boost));
        ASSERT_TRUE(m_dialogs.messages().empty());
    }

    std::string doc() const { return m_dir.dir(); }
    const ItemValue& value(Item item) const { return m_window->formState().value(item); }
    std::vector<Mark> marks() const {
        std::vector<Mark> all;
        for (const Item item : {Speed, Expert, Mode, Boost})
            all.push_back(value(item).mark);
        return all;
    }
    // The tooltip of the item's value control.
    QString tip(Item item) const {
        FormView& view = m_window->formView();
        if (item == Expert)
            return view.panel(item)->toolTip();
        if (item == Mode)
            return view.list(item)->toolTip();
        return view.edit(item)->toolTip();
    }
    void menu(const char* action, const std::string& path) {
        m_dialogs.queueFileAnswer(path);
        m_window->findChild<QAction*>(QLatin1String(action))->trigger();
    }
    void compareWith(const std::string& text) {
        writeFile(doc() + "reference.fmc", text);
        menu("CompareItem", doc() + "reference.fmc");
    }
    QWidget* control(const char* name) const {
        return m_window->findChild<QWidget*>(QLatin1String(name));
    }

    test::TempFolder m_dir;
    RecordingUserDialogs m_dialogs;
    std::unique_ptr<TForm1> m_window;
};

TEST_F(CompareWithFileTest, MarksTheShownFieldsThatDifferWithTheFileValueAsTooltip) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<Mark> marks; // Speed, Expert, Mode, Boost
        QString modeTip;
        QString boostTip;
    };
    const Mark N = Mark::None;
    const Mark D = Mark::Differs;
    const Case cases[] = {
        {"equal, hexadecimal for decimal",
         snapshot("$4B0", "-1", "fast", "9"),
         {N, N, N, N},
         "",
         ""},
        // The file's own selector hides its "Expert" group: its Boost line does not count.
        {"a group the file does not show",
         snapshot("1200", "0", "Slow", "9"),
         {N, D, D, D},
         "In the file: Slow",
         "In the file: (not shown)"},
        // A second comparison replaces the marks of the first.
        {"a field of the group the selector shows",
         kBoostDiffers,
         {N, N, N, D},
         "",
         "In the file: 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compareWith(c.file);
        EXPECT_TRUE(m_dialogs.messages().empty());
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(tip(Mode), c.modeTip);
        EXPECT_EQ(tip(Boost), c.boostTip);
        // Nothing changes but the marks.
        EXPECT_EQ(value(Speed).text, "1200");
        EXPECT_TRUE(value(Expert).checked);
        EXPECT_EQ(value(Mode).selected, 1);
        EXPECT_EQ(value(Boost).text, "9");
    }
    EXPECT_EQ(m_window->formView().edit(Boost)->palette().color(QPalette::Base),
              FormView::markColor(Mark::Differs));

    // The legend has the mark's colour and caption, and the window is wide enough for it.
    QWidget* shape = control("Shape3");
    auto* caption = qobject_cast<QLabel*>(control("Label3"));
    ASSERT_TRUE(shape && caption);
    EXPECT_FALSE(shape->isHidden());
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->text(), "Differs from file");
    EXPECT_EQ(shape->palette().color(QPalette::Window), FormView::markColor(Mark::Differs));
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    EXPECT_LT(control("Label2")->geometry().right(), shape->x());
    EXPECT_LE(caption->geometry().right(), m_window->clientArea()->width());
    EXPECT_EQ(caption->y(), control("Version")->y());
}

TEST_F(CompareWithFileTest, LoadAndAnotherFormatFileTakeTheMarksBack) {
    // Values typed or loaded before go without the question before a load.
    m_dialogs.answerEvery("Load", "Discard");
    m_dialogs.answerEvery("Format file", "Discard");
    const auto compareAndCheck = [&] {
        compareWith(kBoostDiffers);
        ASSERT_EQ(value(Boost).mark, Mark::Differs);
        ASSERT_EQ(tip(Boost), "In the file: 50");
    };
    const auto expectUnmarked = [&] {
        EXPECT_EQ(value(Boost).mark, Mark::None);
        EXPECT_EQ(tip(Boost), "");
    };

    compareAndCheck();
    writeFile(doc() + "speed.fmc", "$05, 1, 0,\"Speed\",1300\r\n"); // leaves Boost as it is
    menu("MenuItem3", doc() + "speed.fmc");
    EXPECT_EQ(value(Speed).text, "1300");
    EXPECT_EQ(value(Boost).text, "9");
    expectUnmarked();

    compareAndCheck();
    auto* formats = qobject_cast<QComboBox*>(control("ComboBox2"));
    const int other = formats->findText(QStringLiteral("other.vkf"));
    ASSERT_GE(other, 0);
    formats->setCurrentIndex(other);
    emit formats->activated(other);
    for (const Item item : {Speed, Expert, Mode, Boost})
        EXPECT_FALSE(value(item).fileValue) << item;

    m_window->formView().check(Expert)->click();
    compareAndCheck();
    // Not connected: Read starts nothing, and the comparison stays.
    m_window->B_readClick();
    EXPECT_FALSE(m_window->exchangeCycle().running());
    EXPECT_EQ(value(Boost).mark, Mark::Differs);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(CompareWithFileTest, FileThatCannotBeComparedIsReportedAndChangesNothing) {
    compareWith(kBoostDiffers);
    ASSERT_EQ(value(Boost).mark, Mark::Differs);
    struct Case {
        const char* name;
        const char* text; // nullptr: no such file
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, ""},
        {"a folder", "", ""},
        {"a bad line", "$05, 1, 0,\"Speed\",1\r\n$05, 4\r\n", "Line 2"},
        {"empty", "", "No line names a field"},
        {"another board's", "$40, 1, 0,\"Other\",1\r\n", "No line names a field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        const std::string path = doc() + c.name + std::string(".fmc");
        if (std::string(c.name) == "a folder")
            std::filesystem::create_directory(path);
        else if (c.text)
            writeFile(path, c.text);
        menu("CompareItem", path);
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        const Message& box = m_dialogs.messages()[0];
        EXPECT_EQ(box.title, kStandardErrorTitle);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        // The earlier comparison stands and no value moved.
        EXPECT_EQ(marks(), (std::vector<Mark>{Mark::None, Mark::None, Mark::None, Mark::Differs}));
        EXPECT_EQ(tip(Boost), "In the file: 50");
        EXPECT_EQ(value(Speed).text, "1200");
    }
}

} // namespace
} // namespace vk
