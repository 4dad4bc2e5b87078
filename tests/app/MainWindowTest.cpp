#include "app/MainWindow.h"
#include "AppTestEnvironment.h"
#include "app/FormView.h"
#include "app/RecordingUserDialogs.h"
#include "app/VersionInfo.h"
#include "params/PathSeparator.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace vk {
namespace {

using vk::test::readFile;
using vk::test::writeFile;

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Message = RecordingUserDialogs::Message;

constexpr const char* kMainFormat = "@Main header\n"
                                    "!T250\n"
                                    "[Motor]\n"
                                    ">5\n"
                                    "Speed:val2:3:0:100:50\n"
                                    "Enable:check:1:0:1\n";
constexpr const char* kOtherFormat = "@Other header\n"
                                     "[Pump]\n"
                                     ">7\n"
                                     "Flow:val1:1:0:9:3\n";

EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    };
}

// The client area is as wide as the form and as the legend's texts at its foot. On Windows the
// offscreen platform's font engine (FreeType without fontconfig) makes some of the texts a pixel
// wider than on Linux, and the client area with them.
void expectClientArea(const TForm1& window, const QSize& expected) {
    const QSize got = window.clientArea()->size();
#ifdef _WIN32
    EXPECT_EQ(got.height(), expected.height());
    EXPECT_GE(got.width(), expected.width());
    EXPECT_LE(got.width(), expected.width() + 1);
#else
    EXPECT_EQ(got, expected);
#endif
}

// Whether a switch may begin with "/" as well as "-": on Windows, where "/" starts no path.
#ifdef _WIN32
constexpr bool kSlashStartsASwitch = true;
#else
constexpr bool kSlashStartsASwitch = false;
#endif

// A documents folder, a configuration folder and a current folder (for the master copy) in a
// temporary folder; the window gets them through "-d" and "-i" and an otherwise empty
// environment.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
        for (const char* folder : {"doc", "conf", "exec"})
            fs::create_directory(m_root + folder);
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(m_root + "exec"));
    }
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    std::string doc() const { return m_root + "doc/"; }
    std::string conf() const { return m_root + "conf/"; }
    std::string exec() const { return m_root + "exec/"; }

    std::unique_ptr<TForm1> start(const Args& switches = {},
                                  std::map<std::string, std::string> variables = {}) {
        Args args = {"velmarkoset"};
        if (variables.empty())
            args.insert(args.end(), {"-d" + doc(), "-i" + conf()});
        args.insert(args.end(), switches.begin(), switches.end());
        return std::make_unique<TForm1>(m_dialogs,
                                        StartupEnvironment{args, environment(variables)});
    }

    template <typename Widget = QWidget>
    static Widget* control(const TForm1& window, const char* name) {
        auto* widget = window.findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static std::string comboEntries(const TForm1& window) {
        const auto* list = control<QComboBox>(window, "ComboBox2");
        std::string entries;
        for (int i = 0; i < list->count(); ++i)
            entries +=
                (i == list->currentIndex() ? "*" : "") + list->itemText(i).toStdString() + " ";
        return entries;
    }

    QTemporaryDir m_dir;
    std::string m_root;
    QString m_previousFolder;
    RecordingUserDialogs m_dialogs;
};

TEST_F(MainWindowTest, WithoutWorkingAndMasterCopyStartUpStopsAfterOneBox) {
    auto window = start({"-e"});
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{{"format.vkf is missing from exec path", "Error"}}));
    EXPECT_EQ(window->windowTitle(), "Form1");
    EXPECT_EQ(control<QLabel>(*window, "Version")->text(), "Version 0.0.0 by Quillamor");
    EXPECT_TRUE(window->formState().items().empty());
    // The switches and the form list come after the stop.
    EXPECT_TRUE(control<QComboBox>(*window, "ComboBox2")->isHidden());
    EXPECT_EQ(control<QComboBox>(*window, "ComboBox2")->count(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "ComboBox2")->currentText(), "ComboBox2");

    window->FormActivate(); // an empty form: 397 wide, version line at the top
    expectClientArea(*window, QSize(397, 27));
    EXPECT_EQ(control(*window, "Version")->y(), 10);
    EXPECT_EQ(m_dialogs.messages().size(), 1u);
}

TEST_F(MainWindowTest, FixedControlsHaveTheirDesignGeometryAndTexts) {
    auto window = start();
    struct Fixed {
        const char* name;
        QRect geometry;
        QString text;
        bool hidden;
    };
    const std::vector<Fixed> fixed = {
        {"ComboBox1", {24, 8, 240, 23}, "USB devices", false},
        {"B_connect", {291, 8, 96, 28}, "Connect", false},
        {"B_read", {32, 72, 75, 27}, "Read", false},
        {"B_write", {120, 72, 75, 27}, "Write", false},
        {"B_Edit", {291, 37, 96, 27}, "Edit format", true},
        {"ComboBox2", {24, 36, 240, 23}, "ComboBox2", true},
        {"Edit1", {206, 72, 154, 23}, "Edit1", true},
        {"Version", {8, 224, 155, 15}, "Version 0.0.0 by Quillamor", false},
        {"Shape1", {176, 222, 31, 17}, "", false},
        {"Label1", {208, 224, 0, 15}, "Not received", false}, // width 0: as wide as its text
        {"Shape2", {288, 221, 31, 17}, "", false},
        {"Label2", {320, 224, 0, 15}, "Out of range", false},
    };
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(f.name);
        QWidget* widget = control(*window, f.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), window->clientArea());
        QRect geometry = f.geometry;
        if (geometry.width() == 0)
            geometry.setWidth(widget->sizeHint().width());
        EXPECT_EQ(widget->geometry(), geometry);
        EXPECT_EQ(widget->isHidden(), f.hidden);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), f.text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), f.text);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            EXPECT_EQ(list->currentText(), f.text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->text(), f.text);
        }
    }
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->clientArea()->size(), QSize(406, 245));
    EXPECT_TRUE(control<QPushButton>(*window, "B_write")->isDefault());
    EXPECT_EQ(control(*window, "Shape1")->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(control(*window, "Shape2")->palette().color(QPalette::Window), QColor(Qt::red));

    auto* message = control<QLabel>(*window, "L_Msg");
    EXPECT_EQ(message->text(), "Reading data");
    EXPECT_EQ(message->pos(), QPoint(204, 64));
    EXPECT_EQ(message->height(), 40);
    EXPECT_GE(message->width(), 181);
    EXPECT_GE(message->width(), message->sizeHint().width()); // the text is not cut off
    EXPECT_LE(message->x() + message->width(), 397);          // not even by the window edge
    EXPECT_TRUE(message->font().bold());
    EXPECT_LE(message->font().pixelSize(), 29);
    EXPECT_GE(message->font().pixelSize(), 24);
    EXPECT_EQ(message->palette().color(QPalette::WindowText), QColor(Qt::black));

    for (const auto& [name, interval] : {std::pair{"Timer1", 100}, std::pair{"Timer2", 1000}}) {
        auto* timer = control<QTimer>(*window, name);
        EXPECT_EQ(timer->interval(), interval) << name;
        EXPECT_TRUE(timer->isActive()) << name;
    }

    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_GE(menus.size(), 1); // menus of the tool's own follow "File"
    EXPECT_EQ(menus[0]->text(), "File");
    QStringList entries;
    for (const QAction* entry : menus[0]->menu()->actions())
        entries << entry->text();
    EXPECT_EQ(entries, (QStringList{"Save", "Load", QStringLiteral("Compare…"),
                                    QStringLiteral("Migrate…"), "Exit"}));
    const QMenu* options = window->findChild<QMenu*>(QStringLiteral("OptionsMenu"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->title(), "Options");
    ASSERT_EQ(options->actions().size(), 1);
    const QAction* fast = options->actions()[0];
    EXPECT_EQ(fast->text(), "Fast exchange");
    EXPECT_TRUE(fast->isCheckable());
    EXPECT_FALSE(fast->isChecked()); // off until a user asks
    // The legend of a comparison comes with the first one.
    EXPECT_TRUE(control(*window, "Shape3")->isHidden());
    EXPECT_TRUE(control(*window, "Label3")->isHidden());
}

TEST_F(MainWindowTest, StartUpBuildsTheFormFromTheWorkingCopy) {
    writeFile(doc() + "format.vkf", kMainFormat);
    writeFile(doc() + "other.vkf", kOtherFormat);
    auto window = start();

    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(window->windowTitle(), "Main header");
    EXPECT_EQ(control<QLabel>(*window, "Version")->text().toStdString(),
              versionLabelText(GET_INFO("FileVersion")));
    EXPECT_EQ(comboEntries(*window), "*format.vkf other.vkf ");
    EXPECT_EQ(control<QTimer>(*window, "Timer1")->interval(), 250);
    EXPECT_EQ(window->paths().DOCPATH, doc());
    EXPECT_TRUE(fs::exists(conf() + "velmarko.ini"));
    ASSERT_EQ(window->formState().items().size(), 2u);
    ASSERT_NE(window->formView().box(0), nullptr);
    EXPECT_EQ(window->formView().box(0)->title(), "Motor");
    EXPECT_EQ(window->formView().box(0)->parentWidget(), window->clientArea());
    EXPECT_NE(window->formView().edit(0), nullptr);
    EXPECT_FALSE(window->formState().placement(0).visible); // shown by the first activation

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(window->formState().placement(0).visible);
    EXPECT_TRUE(window->formView().box(0)->isVisible());
    const FormState& state = window->formState();
    expectClientArea(*window, QSize(state.windowWidth(), state.clientHeight()));
    EXPECT_EQ(control(*window, "Version")->y(), state.versionTop());
    EXPECT_EQ(control(*window, "Label2")->y(), state.versionTop());
    EXPECT_EQ(control(*window, "Shape2")->y(), state.clientHeight() - 17 - 2);
    EXPECT_EQ(window->windowTitle(), "Main header");
}

TEST_F(MainWindowTest, EditSwitchOrDoubleClickOnTheVersionShowsTheFormatEditingControls) {
    writeFile(doc() + "format.vkf", kMainFormat);
    for (const auto& [argument, shown] : std::vector<std::pair<std::string, bool>>{
             {"-e", true}, {"-edit", true}, {"-E", false}, {"/e", kSlashStartsASwitch}}) {
        SCOPED_TRACE(argument);
        auto window = start({argument});
        EXPECT_EQ(!control(*window, "B_Edit")->isHidden(), shown);
        EXPECT_EQ(!control(*window, "ComboBox2")->isHidden(), shown);
    }

    auto window = start();
    QTest::mouseDClick(control(*window, "Version"), Qt::LeftButton);
    EXPECT_FALSE(control(*window, "B_Edit")->isHidden());
    EXPECT_FALSE(control(*window, "ComboBox2")->isHidden());
}

TEST_F(MainWindowTest, FormatFileSwitchNamesAFileOfTheDocumentsFolder) {
    struct Case {
        Args switches;
        bool otherExists;
        std::string caption;
        std::string list;
    };
    const std::vector<Case> cases = {
        {{"-fother.vkf"}, true, "Other header", "format.vkf *other.vkf "},
        {{"-fother.vkf"}, false, "Main header", "*format.vkf "},
        {{"-f"}, true, "Main header", "*format.vkf other.vkf "},
        {{"-Fother.vkf"}, true, "Main header", "*format.vkf other.vkf "},
        kSlashStartsASwitch ? Case{{"/fother.vkf"}, true, "Other header", "format.vkf *other.vkf "}
                            : Case{{"/fother.vkf"}, true, "Main header", "*format.vkf other.vkf "},
        {{"-fother.vkf", "-fformat.vkf"}, true, "Main header", "*format.vkf other.vkf "},
    };
    writeFile(doc() + "format.vkf", kMainFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.front() + (c.otherExists ? " (present)" : " (absent)"));
        if (c.otherExists)
            writeFile(doc() + "other.vkf", kOtherFormat);
        else
            fs::remove(doc() + "other.vkf");
        auto window = start(c.switches);
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(comboEntries(*window), c.list);
    }
    EXPECT_TRUE(m_dialogs.messages().empty());
}

TEST_F(MainWindowTest, MasterCopyOfTheCurrentFolderBecomesTheWorkingCopy) {
    writeFile(exec() + "format.vkf", kOtherFormat);
    // The folders from the environment this time, without a trailing separator.
    auto window =
        start({}, {{"velmarkodoc", m_root + "doc"}, {"velmarkoconf", m_root + "conf/site.ini"}});
    EXPECT_TRUE(m_dialogs.messages().empty());
    // The separator added is the system's.
    EXPECT_EQ(window->paths().DOCPATH, m_root + "doc" + kPathSeparator);
    EXPECT_TRUE(fs::exists(conf() + "site.ini"));
    EXPECT_EQ(readFile(doc() + "format.vkf"), kOtherFormat);
    EXPECT_EQ(window->windowTitle(), "Other header");
}

// A newer master copy that cannot be written to a full documents folder: start-up says why and
// goes on with the working copy as it was, with no backup rotated.
TEST_F(MainWindowTest, AMasterCopyThatCannotBeCopiedLeavesTheWorkingCopyAndSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is made with a file size limit, which Windows lacks";
#else
    writeFile(doc() + "format.vkf", kMainFormat);
    fs::last_write_time(doc() + "format.vkf",
                        fs::last_write_time(doc() + "format.vkf") - std::chrono::hours(1));
    writeFile(exec() + "format.vkf", std::string(kOtherFormat) + std::string(20000, ';'));
    std::unique_ptr<TForm1> window;
    {
        test::FileSizeLimit fullDisk(4096);
        window = start();
    }
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
    EXPECT_NE(m_dialogs.messages()[0].text.find("\"" + doc() + "format.vkf\""), std::string::npos)
        << m_dialogs.messages()[0].text;
    EXPECT_EQ(readFile(doc() + "format.vkf"), kMainFormat);
    EXPECT_FALSE(fs::exists(doc() + "format.old"));
    EXPECT_EQ(window->windowTitle(), "Main header");
#endif
}

// Each error with its reason, as velmarko check gives it.
TEST_F(MainWindowTest, ParseErrorsAreShownLineByLineAndWarningsAreNot) {
    writeFile(doc() + "format.vkf", "@H\n"
                                    "[Motor]\n"
                                    ">5\n"
                                    "Speed:val2:3:0:100:50\n"
                                    "Far:val2:6\n" // outside the message: a warning only
                                    "Mode:text:1\n"
                                    "Odd:Val2:1\n");
    auto window = start();
    EXPECT_EQ(m_dialogs.messages(),
              (std::vector<Message>{
                  {"Error in line:6: unknown item type \"text\"", "Error in format file "},
                  {"Error in line:7: unknown item type \"Val2\"", "Error in format file "}}));
    EXPECT_EQ(window->windowTitle(), "H");
    EXPECT_FALSE(window->formState().items().empty());
}

TEST_F(MainWindowTest, TheFormIsLaidOutAgainWhenTheFocusReturnsFromAnotherWindowNotFromABox) {
    // The selector names a val item, so every layout shows one "list select error" box.
    writeFile(doc() + "format.vkf", "[G]\n>5\nSpeed:val1:1\n{5:SEL:1:A\n[Scoped]\nX:val1:2\n}\n");
    auto window = start();
    const auto returnFocusFrom = [&window](QWidget& other) {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hide();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    };
    const std::vector<Message> oneLayout = {{"list select error line 0", "format error"}};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(m_dialogs.messages(), oneLayout);

    QMessageBox box;
    returnFocusFrom(box);
    QFileDialog fileDialog;
    returnFocusFrom(fileDialog);
    EXPECT_EQ(m_dialogs.messages(), oneLayout);

    QWidget editor; // another window of the tool, such as the format editor
    returnFocusFrom(editor);
    EXPECT_EQ(m_dialogs.messages().size(), 2u);
}

TEST_F(MainWindowTest, ChoosingAnotherFormatFileRebuildsTheFormAndTakesItsHeaderAsTitle) {
    writeFile(doc() + "format.vkf", kMainFormat);
    writeFile(doc() + "other.vkf", kOtherFormat);
    auto window = start({"-e"});
    window->FormActivate();
    auto* list = control<QComboBox>(*window, "ComboBox2");
    list->setCurrentIndex(1);
    emit list->activated(1);

    EXPECT_EQ(window->formView().box(0)->title(), "Pump");
    EXPECT_TRUE(window->formState().placement(0).visible);
    EXPECT_EQ(window->formatSettings().HEADERSTR, "Other header");
    EXPECT_EQ(window->windowTitle(), "Other header");
    EXPECT_EQ(control<QTimer>(*window, "Timer1")->interval(), 100); // no "!T" line

    // A file that vanished: the handler's error is shown and the form stays as it was.
    fs::remove(doc() + "format.vkf");
    list->setCurrentIndex(0);
    QMetaObject::invokeMethod(window.get(), "ComboBox2Change", Qt::QueuedConnection);
    test::testApplication().setDialogs(&m_dialogs);
    QCoreApplication::processEvents();
    test::testApplication().setDialogs(nullptr);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
    EXPECT_NE(m_dialogs.messages()[0].text.find("format.vkf"), std::string::npos);
    EXPECT_EQ(window->formView().box(0)->title(), "Pump");
}

// Without a window manager: a new form keeps the window where it is. Its frame moves only as far
// as it must to stay on the available screen, and never for the parse's provisional size, which
// counts every group, hidden or not.
TEST_F(MainWindowTest, ANewFormKeepsTheWindowInPlaceAsFarAsTheScreenAllows) {
    // "Scoped" groups, hidden until "Mode" is "B", make the parse's size far taller than the
    // form shown.
    std::string tall =
        "[Main]\n>1\nMode:select:1:A;B:A\nX:val1:2\nY:val1:3\nZ:val1:4\n{1:SEL:1:B\n";
    for (int g = 0; g < 30; ++g)
        tall += "[Scoped " + std::to_string(g) + "]\nS" + std::to_string(g) + ":val1:5\n";
    tall += "}\n";
    writeFile(doc() + "format.vkf", kOtherFormat);
    writeFile(doc() + "tall.vkf", tall);
    auto window = start({"-e"});
    window->move(40, 60);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = window->screen()->availableGeometry();
    auto* list = control<QComboBox>(*window, "ComboBox2");
    const auto choose = [&](const char* file) {
        const int entry = list->findText(QLatin1String(file));
        ASSERT_GE(entry, 0) << file;
        list->setCurrentIndex(entry);
        emit list->activated(entry);
    };
    choose("tall.vkf");
    ASSERT_GT(window->formState().model().clientHeight, available.height()); // provisional
    const QSize tallSize = window->frameGeometry().size();
    ASSERT_LT(tallSize.height(), available.height() / 2);
    EXPECT_EQ(window->pos(), QPoint(40, 60));
    choose("format.vkf");
    EXPECT_EQ(window->pos(), QPoint(40, 60));

    // Low on the screen: the taller form moves it up just so far that it ends on the screen's
    // last line; left and right it stays.
    const QPoint low(40, available.bottom() + 1 - tallSize.height() + 30);
    window->move(low);
    ASSERT_EQ(window->pos(), low);
    choose("tall.vkf");
    EXPECT_EQ(window->pos(), QPoint(40, available.bottom() + 1 - tallSize.height()));
    EXPECT_EQ(window->frameGeometry().bottom(), available.bottom());
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// A box runs an event loop in which the exchange timer goes on ticking: while a parse error
// of a newly chosen format file is shown, the form's groups are already in place, so that a
// running read does not find every group hidden and skip its blocks.
TEST_F(MainWindowTest, ParseErrorsOfAChosenFileAreShownWithTheFormInPlace) {
    writeFile(doc() + "format.vkf", kMainFormat);
    writeFile(doc() + "other.vkf", std::string(kOtherFormat) + "bad line:text:1\n");
    auto window = start({"-e"});
    window->FormActivate();
    bool groupShownDuringTheBox = false;
    m_dialogs.onMessage = [&](const Message& box) {
        if (box.text == "Error in line:5: unknown item type \"text\"")
            groupShownDuringTheBox = window->formState().placement(0).visible;
    };
    auto* list = control<QComboBox>(*window, "ComboBox2");
    list->setCurrentIndex(1);
    emit list->activated(1);
    m_dialogs.onMessage = nullptr;
    ASSERT_EQ(m_dialogs.messages(),
              (std::vector<Message>{
                  {"Error in line:5: unknown item type \"text\"", "Error in format file "}}));
    EXPECT_TRUE(groupShownDuringTheBox);
}

// Under a window manager that does not focus new windows, or none at all, the window is shown
// but never activated: the form is laid out all the same, once.
TEST_F(MainWindowTest, TheFormIsLaidOutWhenTheWindowIsFirstShownWithoutActivation) {
    writeFile(doc() + "format.vkf", kMainFormat);
    auto window = start();
    QSignalSpy layouts(&window->formView(), &FormView::layoutApplied);
    window->show(); // no event is processed: the platform's activation has not come yet
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_TRUE(window->formView().box(0)->isVisible());
    const FormState& state = window->formState();
    expectClientArea(*window, QSize(state.windowWidth(), state.clientHeight()));
    EXPECT_FALSE(control(*window, "B_read")->isEnabled()); // not connected
    EXPECT_FALSE(control(*window, "B_write")->isEnabled());
    EXPECT_TRUE(control(*window, "L_Msg")->isHidden());

    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(layouts.count(), 1); // the first activation does not lay it out again
}

// A form that fits the screen shows all of it without scroll bars; a larger one gets the size
// of the screen, and the rest of it is reached by scrolling.
TEST_F(MainWindowTest, AFormLargerThanTheScreenScrolls) {
    std::string large = "[First]\n>1\nA:val1:1\n";
    for (int g = 0; g < 150; ++g)
        large += "[Group " + std::to_string(g) + "]\nX" + std::to_string(g) + ":val1:1\n";
    large += "&group\n[Far right]\nZ:val1:2\n";
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "larger than the screen");
        writeFile(doc() + "format.vkf", fits ? kMainFormat : large);
        auto window = start();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const FormState& state = window->formState();
        expectClientArea(*window, QSize(state.windowWidth(), state.clientHeight()));
        auto* scroll = control<QScrollArea>(*window, "FormScrollArea");
        const QSize screen = window->screen()->availableGeometry().size();
        if (fits) {
            EXPECT_EQ(scroll->viewport()->size(), window->clientArea()->size());
            EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            continue;
        }
        EXPECT_GT(state.clientHeight(), screen.height());
        EXPECT_LE(window->height(), screen.height());
        EXPECT_LE(window->width(), screen.width());
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        // The last group of the first column and the group of the second can be scrolled to.
        for (QWidget* box : {window->formView().box(150), window->formView().box(151)}) {
            scroll->ensureWidgetVisible(box, 0, 0);
            const QRect shown(window->clientArea()->mapFrom(scroll->viewport(), QPoint(0, 0)),
                              scroll->viewport()->size());
            EXPECT_TRUE(shown.contains(box->geometry())) << box->geometry().y();
        }
    }
}

// A name that is not valid UTF-8 reaches the open call byte for byte.
TEST_F(MainWindowTest, AFormatFileWhoseNameIsNotUtf8Opens) {
#ifdef _WIN32
    GTEST_SKIP()
        << "names of files are UTF-16 on Windows: no name there is bytes that are not UTF-8";
#else
    writeFile(doc() + "format.vkf", kMainFormat);
    const std::string latin1Name = "caf\xe9.vkf";
    writeFile(doc() + latin1Name, kOtherFormat);
    auto window = start({"-e"});
    window->FormActivate();
    auto* list = control<QComboBox>(*window, "ComboBox2");
    ASSERT_EQ(list->count(), 2);
    const int entry = list->itemText(0).startsWith("caf") ? 0 : 1;
    list->setCurrentIndex(entry);
    emit list->activated(entry);
    EXPECT_TRUE(m_dialogs.messages().empty());
    EXPECT_EQ(window->formView().box(0)->title(), "Pump");
#endif
}

// A parse from the form list starts from what the last parse left: the board's ids, the read
// offset, the header and a selector scope that a file left open.
TEST_F(MainWindowTest, ASecondParseCarriesTheValuesOfTheFirst) {
    writeFile(doc() + "format.vkf", "@Main header\n!V$04D8\n!P$0042\n<16\n[Motor]\n>5\n"
                                    "Mode:select:1:A;B:A\n{5:SEL:1:B\n[Open scope]\nX:val1:2\n");
    writeFile(doc() + "other.vkf", "[Pump]\n>7\nFlow:val1:1:0:9:3\n");
    auto window = start({"-e"});
    window->FormActivate();
    auto* list = control<QComboBox>(*window, "ComboBox2");
    list->setCurrentIndex(1);
    emit list->activated(1);
    ASSERT_EQ(window->formView().box(0)->title(), "Pump");
    const FormatSettings& carried = window->formState().model().settings;
    EXPECT_EQ(carried.VELMARKODEV, 0x04D8);
    EXPECT_EQ(carried.VELMARKOPROD, 0x0042);
    EXPECT_EQ(carried.READOFFSET, 16);
    EXPECT_EQ(carried.HEADERSTR, "Main header");
    EXPECT_EQ(window->formState().model().groups[0].GROUPID, "B");
    EXPECT_FALSE(window->formState().placement(0).visible); // "B" is chosen nowhere
}

TEST_F(MainWindowTest, AnIniFileThatCannotBeCreatedEndsStartUpWithTheStandardErrorBox) {
    writeFile(doc() + "format.vkf", kMainFormat);
    auto window = start({"-i" + conf() + "missing/"});
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_EQ(m_dialogs.messages()[0].title, "Error");
    EXPECT_EQ(window->windowTitle(), "Form1");
    EXPECT_TRUE(window->formState().items().empty());
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndStopsTheExchangeTimer) {
    writeFile(doc() + "format.vkf", kMainFormat);
    auto window = start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    control<QAction>(*window, "MenuItem4")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(control<QTimer>(*window, "Timer1")->isActive());
    EXPECT_TRUE(control<QTimer>(*window, "Timer2")->isActive());
}

} // namespace
} // namespace vk
