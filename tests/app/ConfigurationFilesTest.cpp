// Snapshot files from the "File" menu and the format editor, driven through the real windows on
// the offscreen platform, with real files in a temporary folder.
#include "AppTestEnvironment.h"
#include "app/FormView.h"
#include "app/FormatEditor.h"
#include "app/LineNumberMemo.h"
#include "app/MainWindow.h"
#include "app/QtUserDialogs.h"
#include "app/RecordingUserDialogs.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vk {
namespace {

using test::exists;
using test::readFile;
using test::writeFile;
using Message = RecordingUserDialogs::Message;
using Request = RecordingUserDialogs::FileRequest;

// Block 5: two edits, two check boxes of one byte and a list; the "Expert" group, shown while
// "Expert" is checked, holds an edit at the place of "Speed, max".
constexpr const char* kFormat = "@Files board\n"
                                "[Motor]\n"
                                ">5\n"
                                "Speed, max:val2:1:0:2000:1200\n"
                                "Say \"hi\":val1:3:0:255:7\n"
                                "Flag:check:4:2:1\n"
                                "Expert:check:4:0:0\n"
                                "Mode:select:6:Slow;Fast;Normal mode:Fast\n"
                                "{5:CHECK:4:0\n"
                                "[Expert]\n"
                                ">5\n"
                                "Alt speed:val2:1:0:2000:9\n"
                                "}\n";
enum Item { Speed, SayHi, Flag, Expert, Mode, AltSpeed };
constexpr int kExpertGroup = 1;
constexpr const char* kFilter = "Firmware Config (*.fmc);;All (*)";

// Types the text into the widget as keys, a line end as the Return key.
void typeText(QWidget* widget, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines[i]);
    }
}

class ConfigurationFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(doc() + "format.vkf", kFormat);
        std::filesystem::create_directory(m_dir.file("conf"));
        m_window = std::make_unique<TForm1>(
            m_dialogs,
            StartupEnvironment{{"velmarkoset", "-e", "-d" + doc(), "-i" + m_dir.file("conf/")},
                               [](const std::string&) { return std::string(); },
                               m_dir.file("no-master-copy.vkf")});
        m_window->FormActivate();
        ASSERT_TRUE(m_dialogs.messages().empty());
    }

    std::string doc() const { return m_dir.dir(); }
    FormView& view() const { return m_window->formView(); }
    const ItemValue& value(Item item) const { return m_window->formState().value(item); }
    QComboBox* formList() const { return m_window->findChild<QComboBox*>("ComboBox2"); }
    void trigger(const char* action) const {
        m_window->findChild<QAction*>(QLatin1String(action))->trigger();
    }
    void type(QWidget* widget, const QString& text) const {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->selectAll();
        QTest::keyClicks(widget, text);
    }
    void saveSnapshotAs(const std::string& path) {
        m_dialogs.queueFileAnswer(path);
        trigger("MenuItem2");
    }
    void loadSnapshot(const std::string& path) {
        m_dialogs.queueFileAnswer(path);
        trigger("MenuItem3");
    }
    // Presses "Edit format"; `inside` runs while the editor is shown modally. An editor that
    // is still open afterwards is closed as Cancel closes it, without a question.
    void edit(const std::function<void(TF_Form_Edit&)>& inside) {
        TF_Form_Edit& editor = m_window->formEditor();
        bool ran = false;
        QTimer::singleShot(0, &editor, [&] {
            ran = true;
            EXPECT_TRUE(editor.isVisible());
            inside(editor);
            if (editor.isVisible())
                editor.done(QDialog::Rejected);
        });
        m_window->findChild<QPushButton*>("B_Edit")->click();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(editor.isVisible());
    }
    static void replaceText(TF_Form_Edit& editor, const QString& text) {
        editor.memo()->selectAll();
        typeText(editor.memo(), text);
    }
    static void press(TF_Form_Edit& editor, const char* entry) {
        editor.findChild<QAction*>(QLatin1String(entry))->trigger();
    }
    std::string entries() const {
        std::string text;
        for (int i = 0; i < formList()->count(); ++i)
            text += (i == formList()->currentIndex() ? "*" : "") +
                    formList()->itemText(i).toStdString() + " ";
        return text;
    }

    test::TempFolder m_dir;
    RecordingUserDialogs m_dialogs;
    std::unique_ptr<TForm1> m_window;
};

TEST_F(ConfigurationFilesTest, SaveWritesTheShownGroupsToTheFileTheDialogGives) {
    type(view().edit(Speed), QStringLiteral("12 34"));
    view().check(Flag)->click();
    ASSERT_FALSE(value(Flag).checked);
    saveSnapshotAs(doc() + "board"); // no extension is added

    ASSERT_EQ(m_dialogs.fileRequests().size(), 1u);
    const Request& request = m_dialogs.fileRequests()[0];
    EXPECT_EQ(request.kind, Request::Kind::Save);
    EXPECT_EQ(request.folder, doc());
    EXPECT_EQ(request.filter, kFilter);
    // The "Expert" group is hidden: "Alt speed" is not written.
    EXPECT_EQ(readFile(doc() + "board"), "$05, 1, 0,\"Speed, max\",\"12 34\"\r\n"
                                         "$05, 3, 0,\"Say \"\"hi\"\"\",7\r\n"
                                         "$05, 4, 2,\"Flag\",0\r\n"
                                         "$05, 4, 0,\"Expert\",0\r\n"
                                         "$05, 6, 0,\"Mode\",Fast\r\n");
    EXPECT_TRUE(m_dialogs.messages().empty());

    // Cancelled dialogs do nothing.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(doc()), {});
    trigger("MenuItem2");
    m_dialogs.queueQuestionAnswer("Discard"); // the typed values are not written
    trigger("MenuItem3");
    EXPECT_EQ(m_dialogs.fileRequests().size(), 3u);
    EXPECT_EQ(m_dialogs.fileRequests()[2].kind, Request::Kind::Open);
    EXPECT_EQ(m_dialogs.fileRequests()[2].filter, kFilter);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(doc()), {}), filesBefore);
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(ConfigurationFilesTest, LoadPutsTheValuesIntoTheWidgetsAndLaysTheFormOutAgain) {
    // Values typed or loaded before go without the question before a load.
    m_dialogs.answerEvery("Load", "Discard");
    type(view().edit(SayHi), QStringLiteral("99"));
    saveSnapshotAs(doc() + "board.fmc");
    type(view().edit(Speed), QStringLiteral("5"));
    type(view().edit(SayHi), QStringLiteral("6"));
    view().check(Flag)->click();
    view().list(Mode)->setCurrentIndex(0);
    ASSERT_EQ(value(Mode).selected, 0);

    // A file of another format file: block 5, byte 1 matches, block 9 matches nothing. Then a
    // checked "Expert" shows its group, whose "Alt speed" took the value as well.
    writeFile(doc() + "other.fmc", "$05, 1, 0,\"Flow\",77\r\n"
                                   "$09, 2, 0,\"Pressure\",3\r\n"
                                   "$05, 4, 0,\"Expert\",TRUE\r\n"
                                   "\r\n");
    m_dialogs.queueQuestionAnswer("Load by place"); // "Flow" names another setting
    loadSnapshot(doc() + "other.fmc");
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(view().edit(Speed)->text(), "77");
    EXPECT_EQ(view().edit(AltSpeed)->text(), "77");
    EXPECT_EQ(view().edit(SayHi)->text(), "6");
    EXPECT_FALSE(view().box(kExpertGroup)->isHidden());

    loadSnapshot(doc() + "board.fmc");
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(view().edit(Speed)->text(), "1200");
    EXPECT_EQ(view().edit(SayHi)->text(), "99");
    EXPECT_TRUE(view().check(Flag)->isChecked());
    EXPECT_EQ(view().list(Mode)->currentText(), "Fast");
    EXPECT_TRUE(view().box(kExpertGroup)->isHidden());
    EXPECT_EQ(m_dialogs.fileRequests().back().folder, doc());
}

// Two lines for one field: the load goes through with the later line's value, and a box names
// both lines, so that the user checks the field before writing.
TEST_F(ConfigurationFilesTest, LoadSaysWhichLinesGiveOneFieldTwoValues) {
    writeFile(doc() + "twice.fmc", "$05, 1, 0,\"Speed, max\",1100\r\n"
                                   "$05, 3, 0,\"Say\",8\r\n"
                                   "$05, 1, 0,\"Speed, max\",1300\r\n"
                                   "$05, 3, 0,\"Say\",8\r\n");
    m_dialogs.queueQuestionAnswer("Load by place"); // "Say" names another setting
    loadSnapshot(doc() + "twice.fmc");
    EXPECT_EQ(view().edit(Speed)->text(), "1300");
    EXPECT_EQ(view().edit(SayHi)->text(), "8");
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    const Message& box = m_dialogs.messages()[0];
    EXPECT_EQ(box.title, "Load");
    EXPECT_NE(box.text.find(doc() + "twice.fmc gives some fields more than one value"),
              std::string::npos)
        << box.text;
    // The same value twice is no conflict; "Alt speed" shares the place, in a hidden group.
    EXPECT_NE(box.text.find("\nlines 1 and 3 both give \"Speed, max\" (block $05, byte 1) a "
                            "value: 1100, then 1300; line 3's stands\n"),
              std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("\nlines 1 and 3 both give \"Alt speed\""), std::string::npos)
        << box.text;
    EXPECT_EQ(box.text.find("Say"), std::string::npos) << box.text;
}

TEST_F(ConfigurationFilesTest, FailuresAreShownAndLoseNothing) {
    // Values typed or loaded before go without the question before a load.
    m_dialogs.answerEvery("Load", "Discard");
    // A bad line stops the load there; the line before it stays loaded.
    writeFile(doc() + "bad.fmc", "$05, 3, 0,\"Say hi\",42\r\n"
                                 "$05, 4, 2,\"Flag\",yes\r\n"
                                 "$05, 1, 0,\"Speed, max\",3\r\n");
    m_dialogs.queueQuestionAnswer("Load by place"); // "Say hi" names another setting
    loadSnapshot(doc() + "bad.fmc");
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{
                  {doc() + "bad.fmc: Line 2: \"yes\" is not a valid boolean", "Error"}}));
    EXPECT_EQ(view().edit(SayHi)->text(), "42");
    EXPECT_EQ(view().edit(Speed)->text(), "1200");

    // A file that cannot be read: the box names it.
    m_dialogs.clear();
    loadSnapshot(doc() + "missing.fmc");
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_NE(m_dialogs.messages()[0].text.find(doc() + "missing.fmc"), std::string::npos);

#ifndef _WIN32 // a full disk is made with a file size limit, which Windows lacks
    // A full disk: the previous file stays as it was.
    m_dialogs.clear();
    writeFile(doc() + "board.fmc", "previous");
    {
        const test::FileSizeLimit limit(16);
        saveSnapshotAs(doc() + "board.fmc");
    }
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_NE(m_dialogs.messages()[0].text.find(doc() + "board.fmc"), std::string::npos);
    EXPECT_EQ(readFile(doc() + "board.fmc"), "previous");
#endif
}

constexpr const char* kEditedFormat = "@Edited\n[Pump]\n>7\nFlow:val1:1:0:9:3";

TEST_F(ConfigurationFilesTest, EditorSaveKeepsTheOldVersionAndRebuildsTheForm) {
    writeFile(doc() + "format.old", "older");
    edit([&](TF_Form_Edit& editor) {
        EXPECT_EQ(editor.FORMNAME, doc() + "format.vkf");
        EXPECT_EQ(editor.memo()->toPlainText().toStdString() + "\n", kFormat);
        replaceText(editor, QString::fromLatin1(kEditedFormat));
        press(editor, "MenuItem1");
    });
    EXPECT_EQ(readFile(doc() + "format.old"), kFormat);
    EXPECT_EQ(readFile(doc() + "format.vkf"), "@Edited\r\n[Pump]\r\n>7\r\nFlow:val1:1:0:9:3\r\n");
    ASSERT_EQ(m_window->formState().items().size(), 1u);
    EXPECT_EQ(m_window->formState().items()[0].label, "Flow");
    EXPECT_FALSE(view().box(0)->isHidden());
    EXPECT_EQ(m_window->windowTitle(), "Edited"); // the header of the file shown
    EXPECT_EQ(entries(), "*format.vkf ");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(ConfigurationFilesTest, TypedNameBecomesANewFormatFileInTheList) {
    formList()->setEditText(QStringLiteral("bench"));
    edit([&](TF_Form_Edit& editor) {
        EXPECT_EQ(formList()->currentText(), "bench.vkf");
        EXPECT_EQ(editor.FORMNAME, doc() + "bench.vkf");
        EXPECT_EQ(editor.memo()->toPlainText(), "Memo1"); // nothing loaded yet
        replaceText(editor, QString::fromLatin1(kEditedFormat));
        press(editor, "MenuItem1");
    });
    EXPECT_EQ(readFile(doc() + "bench.vkf"), "@Edited\r\n[Pump]\r\n>7\r\nFlow:val1:1:0:9:3\r\n");
    EXPECT_FALSE(exists(doc() + "bench.old"));
    EXPECT_EQ(entries(), "*bench.vkf format.vkf ");
    EXPECT_EQ(m_window->formState().items()[0].label, "Flow");

    // A typed name holding ".vkf" gets nothing appended; the memo shows the text last shown.
    formList()->setEditText(QStringLiteral("new.vkf.txt"));
    edit([&](TF_Form_Edit& editor) {
        EXPECT_EQ(editor.FORMNAME, doc() + "new.vkf.txt");
        EXPECT_EQ(editor.memo()->toPlainText(), kEditedFormat);
    });
}

TEST_F(ConfigurationFilesTest, EditorOpensTheChosenFileByTheNameTheFolderGave) {
#ifdef _WIN32
    GTEST_SKIP()
        << "names of files are UTF-16 on Windows: no name there is bytes that are not UTF-8";
#else
    const std::string name = "caf\xE9.vkf"; // Latin-1, no valid UTF-8
    writeFile(doc() + name, kEditedFormat);
    m_window->fill_formlist(name);
    ASSERT_GE(formList()->currentIndex(), 0);
    edit([&](TF_Form_Edit& editor) {
        EXPECT_EQ(editor.FORMNAME, doc() + name);
        EXPECT_EQ(editor.memo()->toPlainText(), kEditedFormat);
        press(editor, "MenuItem1");
    });
    EXPECT_EQ(readFile(doc() + name), "@Edited\r\n[Pump]\r\n>7\r\nFlow:val1:1:0:9:3\r\n");
    EXPECT_EQ(m_window->formState().items()[0].label, "Flow");
    EXPECT_GE(formList()->currentIndex(), 0);
#endif
}

TEST_F(ConfigurationFilesTest, CancelChangesNothingAndRefillsTheList) {
    writeFile(doc() + "pump.vkf", kEditedFormat);
    formList()->setEditText(QStringLiteral("format.vkf")); // typed, equal to an entry
    m_dialogs.queueQuestionAnswer("Yes");                  // throw the change away
    edit([&](TF_Form_Edit& editor) {
        replaceText(editor, QStringLiteral("[Changed]"));
        press(editor, "MenuItem2");
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(m_dialogs.questions().size(), 1u);
    EXPECT_EQ(readFile(doc() + "format.vkf"), kFormat);
    EXPECT_FALSE(exists(doc() + "format.old"));
    EXPECT_EQ(m_window->formState().items().size(), 6u);
    EXPECT_EQ(entries(), "*format.vkf pump.vkf "); // pump.vkf came in with the refill
}

TEST_F(ConfigurationFilesTest, FailedWriteKeepsTheEditorOpenAndThePreviousVersion) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is made with a file size limit, which Windows lacks";
#else
    writeFile(doc() + "format.old", "older");
    edit([&](TF_Form_Edit& editor) {
        editor.memo()->setPlainText(QString(5000, QLatin1Char('x')));
        {
            const test::FileSizeLimit limit(1024);
            press(editor, "MenuItem1");
        }
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.memo()->toPlainText().size(), 5000);
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_EQ(m_dialogs.messages()[0].title, "Save failed");
        const std::string& text = m_dialogs.messages()[0].text;
        EXPECT_EQ(text.rfind("Cannot save format.vkf", 0), 0u) << text;
        EXPECT_NE(text.find(doc() + "format.vkf"), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    });
    EXPECT_EQ(readFile(doc() + "format.vkf"), kFormat);
    EXPECT_EQ(readFile(doc() + "format.old"), "older");
    EXPECT_EQ(m_window->formState().items().size(), 6u);
#endif
}

// The editor window on its own.
class FormatEditorTest : public ::testing::Test {
protected:
    test::TempFolder m_dir;
    RecordingUserDialogs m_dialogs;
    TF_Form_Edit m_editor{m_dialogs};
};

TEST_F(FormatEditorTest, DesignOfTheWindow) {
    m_editor.show();
    EXPECT_EQ(m_editor.windowTitle(), "Edit");
    EXPECT_EQ(m_editor.memo()->toPlainText(), "Memo1");
    const auto* menu = m_editor.findChild<QMenuBar*>("MainMenu1");
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Save", "Cancel"}));
    // The memo and its findings fill the client area below the menu.
    const QRect memo = m_editor.memo()->geometry();
    const QRect findings = m_editor.findingsList()->geometry();
    EXPECT_EQ(memo.top(), menu->geometry().bottom() + 1);
    EXPECT_EQ(QSize(memo.width(), memo.height() + findings.height()), QSize(483, 382));
    EXPECT_EQ(findings.top(), memo.bottom() + 1);
    EXPECT_EQ(m_editor.memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(FormatEditorTest, FindingsFollowTheTextAndLeadToTheirLine) {
    m_editor.memo()->setPlainText(QStringLiteral("[Motor]\n>5\nSpeed:val1:1"));
    m_editor.checkText();
    ASSERT_EQ(m_editor.findingsList()->count(), 1);
    EXPECT_EQ(m_editor.findingsList()->item(0)->text(), TF_Form_Edit::kNoFindingsText);

    // Typing a bad line at line 3 brings its finding once typing stops.
    m_editor.show();
    m_editor.memo()->goToLine(3);
    typeText(m_editor.memo(), QStringLiteral("Mode:text:3\n"));
    ASSERT_TRUE(test::waitFor([&] { return !m_editor.findings().empty(); }, 10000));
    ASSERT_EQ(m_editor.findingsList()->count(), 1);
    QListWidgetItem* finding = m_editor.findingsList()->item(0);
    EXPECT_EQ(finding->text(), "Line 3: unknown item type \"text\"");

    m_editor.memo()->goToLine(1);
    const QRect place = m_editor.findingsList()->visualItemRect(finding);
    QTest::mouseClick(m_editor.findingsList()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(m_editor.findingsList()->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(m_editor.memo()->textCursor().blockNumber(), 2);
    EXPECT_EQ(m_editor.memo()->textCursor().selectedText(), "Mode:text:3");
}

TEST_F(FormatEditorTest, UnreadableFileKeepsTheTextAndOtherBytesSurviveASave) {
    // A folder by the file's name cannot be read: reported, the memo keeps its text.
    std::filesystem::create_directory(m_dir.file("folder.vkf"));
    m_editor.FORMNAME = m_dir.file("folder.vkf");
    m_editor.show();
    EXPECT_EQ(m_editor.memo()->toPlainText(), "Memo1");
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_NE(m_dialogs.messages()[0].text.find(m_editor.FORMNAME), std::string::npos);
    m_editor.hide();

    // A file that is no UTF-8 (a degree sign in Latin-1) is written back byte for byte.
    const std::string latin1 = "[Motor \xB0"
                               "C]\r\n>5\r\nT:val1:1\r\n";
    writeFile(m_dir.file("old.vkf"), latin1);
    m_editor.FORMNAME = m_dir.file("old.vkf");
    m_editor.show();
    EXPECT_EQ(m_editor.memo()->document()->firstBlock().text(), QString::fromUtf8("[Motor °C]"));
    m_editor.MenuItem1Click();
    EXPECT_EQ(readFile(m_dir.file("old.vkf")), latin1);
}

// Every way of closing without saving asks before edited text is lost; unedited text (also
// text edited and typed back) closes at once.
TEST_F(FormatEditorTest, EditedTextIsThrownAwayOnlyWhenTheUserAgrees) {
    writeFile(m_dir.file("motor.vkf"), "[A]\r\n");
    m_editor.FORMNAME = m_dir.file("motor.vkf");
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Cancel", [&] { m_editor.findChild<QAction*>("MenuItem2")->trigger(); }},
        {"Escape", [&] { QTest::keyClick(m_editor.memo(), Qt::Key_Escape); }},
        {"close button", [&] { m_editor.close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        m_dialogs.clear();
        m_editor.show();
        EXPECT_EQ(m_editor.windowTitle(), QString::fromUtf8("Edit \u2014 motor.vkf"));
        m_editor.memo()->moveCursor(QTextCursor::End);
        typeText(m_editor.memo(), QStringLiteral("X"));
        QTest::keyClick(m_editor.memo(), Qt::Key_Backspace);
        close();
        EXPECT_FALSE(m_editor.isVisible());
        EXPECT_TRUE(m_dialogs.questions().empty());

        m_editor.show();
        m_editor.memo()->moveCursor(QTextCursor::End);
        typeText(m_editor.memo(), QStringLiteral("\n>5"));
        close(); // answered No
        EXPECT_TRUE(m_editor.isVisible());
        EXPECT_EQ(m_editor.memo()->toPlainText(), "[A]\n>5");
        ASSERT_EQ(m_dialogs.questions().size(), 1u);
        EXPECT_EQ(m_dialogs.questions()[0].title, TF_Form_Edit::kDiscardTitle);
        EXPECT_NE(m_dialogs.questions()[0].text.find("motor.vkf"), std::string::npos);

        m_dialogs.queueQuestionAnswer("Yes");
        close();
        EXPECT_FALSE(m_editor.isVisible());
        EXPECT_EQ(m_editor.result(), QDialog::Rejected);
        EXPECT_EQ(m_dialogs.questions().size(), 2u);
        EXPECT_EQ(readFile(m_dir.file("motor.vkf")), "[A]\r\n");
    }
    // Saved text counts as unedited; a save that fails keeps the question.
    m_editor.show();
    m_editor.memo()->moveCursor(QTextCursor::End);
    typeText(m_editor.memo(), QStringLiteral("\n"));
#ifndef _WIN32 // a full disk is made with a file size limit, which Windows lacks
    {
        const test::FileSizeLimit limit(4);
        m_editor.MenuItem1Click();
    }
    EXPECT_TRUE(m_editor.isVisible());
    m_editor.reject();
    EXPECT_TRUE(m_editor.isVisible());
#endif
    m_editor.MenuItem1Click();
    EXPECT_FALSE(m_editor.isVisible());
    EXPECT_EQ(readFile(m_dir.file("motor.vkf")), "[A]\r\n\r\n");
    m_dialogs.clear();
    m_editor.show();
    EXPECT_EQ(m_editor.memo()->toPlainText(), "[A]\n");
    m_editor.reject();
    EXPECT_FALSE(m_editor.isVisible());
    EXPECT_TRUE(m_dialogs.questions().empty());
}

// The boxes of the window with Qt: as wide as their titles need, whatever their text; a question
// gives the button pressed.
TEST(QtUserDialogsTest, BoxesShowTheirWholeTitleAndQuestionsTheirAnswer) {
    QtUserDialogs dialogs;
    const std::string title = "Error in format file of the motor controller";
    struct Shown {
        int width = 0;
        int titleWidth = 0;
    };
    const auto answer = [](Shown& shown, QString button) {
        QTimer::singleShot(0, [&shown, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown.width = box->width();
            shown.titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            for (QAbstractButton* each : box->buttons())
                if (each->text().remove(QLatin1Char('&')) == button)
                    each->click();
        });
    };
    Shown message;
    answer(message, QStringLiteral("OK"));
    dialogs.showMessage("Error in line:12", title);
    EXPECT_GT(message.width, message.titleWidth + 100);

    for (const bool yes : {true, false}) {
        Shown question;
        answer(question, yes ? QStringLiteral("Yes") : QStringLiteral("No"));
        EXPECT_EQ(dialogs.askYesNo("Throw it away?", title), yes);
        EXPECT_GT(question.width, question.titleWidth + 100);
    }
}

TEST_F(FormatEditorTest, ReturningFocusKeepsTheTextBeingEdited) {
    writeFile(m_dir.file("a.vkf"), "[A]\r\n");
    m_editor.FORMNAME = m_dir.file("a.vkf");
    m_editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_editor));
    EXPECT_EQ(m_editor.memo()->toPlainText(), "[A]");
    m_editor.memo()->selectAll();
    typeText(m_editor.memo(), QStringLiteral("[B]"));

    QWindow other; // the user looks at another program and comes back
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.hide();
    m_editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_editor));
    EXPECT_EQ(m_editor.memo()->toPlainText(), "[B]");

    // Opened again, the editor shows the file.
    m_editor.hide();
    m_editor.show();
    EXPECT_EQ(m_editor.memo()->toPlainText(), "[A]");
}

} // namespace
} // namespace vk
