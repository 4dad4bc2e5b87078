// Finding a setting and the wire view of the main window, on real widgets on the offscreen
// platform, with the board simulator over loopback TCP.
#include "WindowOnTcpBoard.h"
#include "app/FindPopup.h"
#include "app/FormView.h"
#include "app/ItemHighlight.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "app/WirePanel.h"
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vk {
namespace {

// "Boost" (block 3) shows while "Mode" is "Fast"; "Brake" (block 4) while "Enabled" is checked.
constexpr const char* kFormat = "@Find board\n"
                                "!T10\n"
                                "[Drive]\n"
                                ">1\n"
                                "Speed$:val2:1:0:1000:$0064\n"
                                "Enabled:check:3:2:0\n"
                                "Mode:select:4:Off;Slow;Fast:Slow\n"
                                ">2\n"
                                "Limit:val1:1:0:100:10\n"
                                "{1:SEL:4:FAST\n"
                                "[Boost]\n"
                                ">3\n"
                                "Boost speed:val1:1:0:50:5\n"
                                "}\n"
                                "{1:CHECK:3:2\n"
                                "[Brake]\n"
                                ">4\n"
                                "Brake speed:val1:1:0:50:5\n"
                                "}\n";
// The order follows the item lines of kFormat, so each enumerator is that item's index in the form
// view, the form state and the wire panel.
enum Item { Speed, Enabled, Mode, Limit, BoostSpeed, BrakeSpeed };

class FindAndWireViewTest : public test::WindowOnTcpBoard {
protected:
    void SetUp() override {
        // These are block 1's bytes as the read row later shows them after its leading F0: bytes
        // 1-2 are $012C (300) for Speed, byte 3 is $04 so bit 2 (Enabled) is set, and byte 4 is 2,
        // the third entry "Fast" of Mode.
        prepare(kFormat, {{1, {0x01, 0x2C, 0x04, 0x02, 0, 0}}}); // $012C, on, "Fast"
    }

    FindPopup& find() const { return m_window->findPopup(); }
    QAction* action(const char* name) const {
        auto* a = m_window->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The three group boxes in format order (Drive, Boost, Brake). Comparing these rectangles
    // before and after an action shows that the find popup and the wire panel leave the form where
    // it was.
    std::vector<QRect> boxGeometries() const {
        std::vector<QRect> boxes;
        for (int g = 0; g < 3; ++g)
            boxes.push_back(m_window->formView().box(g)->geometry());
        return boxes;
    }
    // Rows of the hit list in list order, which is the order the tests expect the matches in.
    std::vector<std::string> hitTexts() const {
        std::vector<std::string> texts;
        for (int row = 0; row < find().hitList()->count(); ++row)
            texts.push_back(find().hitList()->item(row)->text().toStdString());
        return texts;
    }
    // The first ItemHighlight below the window, or null before any has been made. The scrolling
    // test deletes it after each pass so that the next lookup finds the new frame and not the old
    // one.
    ItemHighlight* highlight() const { return m_window->findChild<ItemHighlight*>(); }
    std::string wireText() const { return m_window->wirePanel().plainText().toStdString(); }
    // The fatal-failure check ends the helper when connecting fails, so Read is never clicked
    // without a connection. The wait ends once the exchange cycle has stopped, which means the
    // read is finished.
    void readBoard() {
        ASSERT_NO_FATAL_FAILURE(connectToBoard());
        button("B_read")->click();
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    }
};

// Nothing has been read from the board yet, so Mode keeps its default "Slow" and Enabled is
// unchecked: Boost and Brake are hidden, and their items must still be listed.
TEST_F(FindAndWireViewTest, FindListsEveryMatchAndGoesToAShownItem) {
    start();
    const std::vector<QRect> boxes = boxGeometries();
    const QSize windowSize = m_window->size();
    EXPECT_FALSE(find().isVisible());

    QStringList menus;
    for (const QAction* menu : m_window->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus.mid(0, 3), (QStringList{"File", "Edit", "View"}));
    // Ctrl+F opens the popup over the window and puts the focus in its text field.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), find().textField());
    EXPECT_EQ(find().hitList()->count(), 0); // nothing for the empty text
    // The upper-case text finds all three labels that hold "speed". A hit in a hidden group also
    // names that group and the selector state that would show it.
    QTest::keyClicks(find().textField(), QStringLiteral("SPEED"));
    EXPECT_EQ(hitTexts(),
              (std::vector<std::string>{
                  "Speed \u2014 Drive", "Boost speed \u2014 Boost \u2014 shown when Mode is Fast",
                  "Brake speed \u2014 Brake \u2014 shown when Enabled is checked"}));
    // The form has not moved.
    EXPECT_EQ(boxGeometries(), boxes);
    EXPECT_EQ(m_window->size(), windowSize);

    // Speed's group is shown, so Return on the first hit closes the popup, focuses the field and
    // puts a frame around label and field, in the same parent as the field.
    QTest::keyClick(find().textField(), Qt::Key_Return); // the first hit
    EXPECT_FALSE(find().isVisible());
    QLineEdit* speed = m_window->formView().edit(Speed);
    EXPECT_EQ(QApplication::focusWidget(), speed);
    ASSERT_NE(highlight(), nullptr);
    EXPECT_EQ(highlight()->parentWidget(), speed->parentWidget());
    EXPECT_TRUE(highlight()->geometry().contains(speed->geometry()));
    EXPECT_TRUE(highlight()->geometry().contains(m_window->formView().label(Speed)->geometry()));
    EXPECT_EQ(boxGeometries(), boxes);
}

// In a window smaller than its form, the chosen setting (label, control and the frame around
// them) is scrolled whole into view, not left under a scroll bar; the frame lies inside the
// group box, even around the box's first row.
TEST_F(FindAndWireViewTest, FindShowsTheWholeSettingInsideItsBox) {
    start();
    auto* scroll = m_window->findChild<QScrollArea*>(QStringLiteral("FormScrollArea"));
    ASSERT_NE(scroll, nullptr);
    // "limit" comes again after "speed", so the form must scroll back down to a row it had already
    // left.
    for (const auto& [text, item] : {std::pair{"limit", Limit}, std::pair{"mode", Mode},
                                     std::pair{"speed", Speed}, std::pair{"limit", Limit}}) {
        SCOPED_TRACE(text);
        // 250x170 is smaller than the form in both directions, and the wait below holds until both
        // scroll bars are up.
        m_window->resize(250, 170);
        ASSERT_TRUE(waitFor([&] {
            return scroll->verticalScrollBar()->isVisible() &&
                   scroll->horizontalScrollBar()->isVisible();
        }));
        action("FindAction")->trigger();
        QTest::keyClicks(find().textField(), QLatin1String(text));
        QTest::keyClick(find().textField(), Qt::Key_Return);
        ASSERT_NE(highlight(), nullptr);
        FormView& view = m_window->formView();
        // The label's parent is the box's client area, which holds the row's label and control.
        QWidget* items = view.label(item)->parentWidget();
        // Mode is a select item, so it has no line edit and its control is the list.
        QWidget* control = view.edit(item) ? static_cast<QWidget*>(view.edit(item))
                                           : static_cast<QWidget*>(view.list(item));
        const QRect setting = view.label(item)->geometry().united(control->geometry());
        // The rectangle is moved into viewport coordinates so that it can be tested against what
        // is on screen.
        const QRect inViewport(items->mapTo(scroll->viewport(), setting.topLeft()), setting.size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
            << "at " << inViewport.x() << "," << inViewport.y() << " size " << inViewport.width()
            << "x" << inViewport.height() << " in a viewport of " << scroll->viewport()->width()
            << "x" << scroll->viewport()->height();
        EXPECT_EQ(highlight()->parentWidget(), items);
        // The frame must fit inside the client area even for the box's first row, where it would
        // otherwise reach up past the top.
        EXPECT_TRUE(items->rect().contains(highlight()->geometry()));
        EXPECT_TRUE(highlight()->geometry().contains(control->geometry()));
        // Deleting the frame makes sure the next pass checks a freshly made one.
        delete highlight();
    }
}

// A hidden item's group is shown through the selector's own change rules: a list entry in a
// SEL scope, a check box in a CHECK scope.
TEST_F(FindAndWireViewTest, FindOffersTheSelectorChangeThatShowsAHiddenItem) {
    struct Case {
        const char* text;
        Item item;
        const char* explanation;
        const char* button;
    };
    const Case cases[] = {
        {"boost", BoostSpeed, "\"Boost speed\" is in the group \"Boost\", shown when Mode is Fast.",
         "Set \"Mode\" to \"Fast\""},
        {"brake", BrakeSpeed,
         "\"Brake speed\" is in the group \"Brake\", shown when Enabled is checked.",
         "Check \"Enabled\""},
    };
    // Every case starts a fresh window, which is dropped at the end of the pass, so the first
    // case's change cannot show the second case's group.
    for (const Case& c : cases) {
        start();
        m_window->findChild<QAction*>(QStringLiteral("FindAction"))->trigger();
        QTest::keyClicks(find().textField(), QLatin1String(c.text));
        ASSERT_EQ(find().hitList()->count(), 1);
        QTest::keyClick(find().textField(), Qt::Key_Return);
        // Return on an item whose group is hidden leaves the popup open. The popup explains the
        // condition and offers the selector change in place of a jump.
        EXPECT_TRUE(find().isVisible());
        EXPECT_EQ(find().explanation()->text().toStdString(), c.explanation);
        EXPECT_EQ(find().changeButton()->text().toStdString(), c.button);
        EXPECT_FALSE(m_window->formState().inVisibleGroup(c.item));

        QTest::mouseClick(find().changeButton(), Qt::LeftButton);
        EXPECT_FALSE(find().isVisible());
        EXPECT_TRUE(m_window->formState().inVisibleGroup(c.item));
        QLineEdit* field = m_window->formView().edit(c.item);
        EXPECT_TRUE(field->isVisibleTo(m_window.get()));
        EXPECT_EQ(QApplication::focusWidget(), field);
        // The view shows the selector as the form state has it.
        EXPECT_EQ(m_window->formView().list(Mode)->currentIndex(), c.item == BoostSpeed ? 2 : 1);
        EXPECT_EQ(m_window->formView().check(Enabled)->isChecked(), c.item == BrakeSpeed);
        // The change is made without any message box.
        EXPECT_TRUE(m_dialogs.messages().empty());
        m_window.reset();
    }
}

// The panel comes beside the form: the window widens by it, the form stays where it was.
TEST_F(FindAndWireViewTest, WireViewWidensTheWindowAndFollowsTheFocusedItem) {
    start();
    const std::vector<QRect> boxes = boxGeometries();
    const QSize client = m_window->clientArea()->size();
    const int width = m_window->width();
    WirePanel& panel = m_window->wirePanel();
    EXPECT_TRUE(panel.isHidden());

    m_window->findChild<QAction*>(QStringLiteral("WireViewAction"))->trigger();
    ASSERT_TRUE(panel.isVisible());
    // The panel widens the window by exactly its own width, while the client area keeps its size
    // and stays at the left edge.
    EXPECT_EQ(m_window->width(), width + panel.width());
    EXPECT_EQ(m_window->clientArea()->size(), client);
    EXPECT_EQ(m_window->clientArea()->mapTo(m_window.get(), QPoint(0, 0)).x(), 0);
    EXPECT_EQ(boxGeometries(), boxes);
    EXPECT_GE(panel.x(), client.width());

    QLineEdit* speed = m_window->formView().edit(Speed);
    speed->setFocus();
    // The panel follows keyboard focus, and it names the focused item by its index.
    ASSERT_TRUE(waitFor([&] { return panel.item() == std::optional<std::size_t>(Speed); }));
    // No read has happened yet, so the form row holds the format default $0064 (100) in the two
    // bracketed bytes, from first byte 1.
    EXPECT_EQ(wireText(), "Speed\n"
                          "block $01 (1), first byte 1, 2 bytes, $ hexadecimal, range 0 to 1000\n"
                          "form     F0 [00 64] 00 01 00 00 01\n"
                          "read     not read yet\n"
                          "written  not written yet\n");
    // Typing shows at once; a value out of range has no bytes in the form row.
    speed->selectAll();
    // Select-all then typing replaces the text, so the field reads 2000, which is past the range
    // of 0 to 1000.
    QTest::keyClicks(speed, QStringLiteral("2000"));
    ASSERT_TRUE(waitFor([&] { return wireText().find("out of range") != std::string::npos; }));
    EXPECT_NE(wireText().find("form     out of range: 2000 lies outside its range 0 to 1000\n"),
              std::string::npos)
        << wireText();

    // The check box: its bit is picked out, and the block as read from the board follows.
    m_dialogs.queueQuestionAnswer("Discard"); // the read asks about the value typed
    readBoard();
    m_window->formView().check(Enabled)->setFocus();
    ASSERT_TRUE(waitFor([&] { return panel.item() == std::optional<std::size_t>(Enabled); }));
    // The panel fills in the read row only after the read has finished, so the test waits for it
    // before comparing the whole text.
    ASSERT_TRUE(waitFor([&] { return wireText().find("read     F0") != std::string::npos; }));
    // After the read, the form row holds the board's bytes 01 2C, and the typed 2000 is gone. Byte
    // 3 ($04) is bracketed, and bit 2 of it is 1.
    EXPECT_EQ(wireText(), "Enabled\n"
                          "block $01 (1), first byte 3, bit 2 of byte 3\n"
                          "form     F0 01 2C [04] 02 00 00 01  bit 2 = 1\n"
                          "read     F0 01 2C [04] 02 00 00 81  bit 2 = 1\n"
                          "written  not written yet\n"
                          "> F0 00 00 00 00 00 00 81 1\n"
                          "received: F0,01,2C,04,02,00,00,81\n");

    // Hiding the panel gives the window its width back (the read has shown more groups).
    const std::vector<QRect> shownBoxes = boxGeometries();
    m_window->findChild<QAction*>(QStringLiteral("WireViewAction"))->trigger();
    EXPECT_TRUE(panel.isHidden());
    // With the panel hidden, the window is again exactly as wide as its client area.
    EXPECT_EQ(m_window->width(), m_window->clientArea()->width());
    EXPECT_EQ(boxGeometries(), shownBoxes);
}

} // namespace
} // namespace vk
