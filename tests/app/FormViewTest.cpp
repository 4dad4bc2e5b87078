/*
 * Lays out parsed formats with FormView on a bare host widget and checks pixel places, visibility,
 * colours and the lifetime of the widgets it makes. Each test parses a format text into a
 * FormState, has the view build its widgets, and then shows the form. The view reports the size it
 * needs through layoutApplied, which the fixture records and applies to the host as a window
 * would. Values, marks, errors and enabling are set on the FormState and read back from the
 * widgets, while keyboard and mouse input goes through the widgets and is read back from the
 * state.
 */
#include "app/FormView.h"
#include "format/FormatParser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vk::FormState;
using vk::FormView;
using vk::Mark;

// A value of -1 means no layoutApplied signal has arrived since the fixture was built.
struct Applied {
    int windowWidth = -1;
    int clientHeight = -1;
    int versionTop = -1;
};

class FormViewTest : public ::testing::Test {
protected:
    // One QApplication serves the whole suite and is made only if none exists yet. Its argc and
    // argv are static because the application keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "format_view_tests";
        static char* argv[] = {arg0, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    // The connection is made before any load, so the first layout of every test is both recorded
    // and applied to the host.
    FormViewTest() {
        // The host plays the window's client area: it takes the size the layout gives it.
        QObject::connect(&view, &FormView::layoutApplied, [this](int w, int h, int top) {
            applied = {w, h, top};
            host.resize(w, h);
        });
        host.show();
    }

    // The widgets for the newly loaded items are built before ShowForm places them.
    void load(const std::string& text) {
        state.load(vk::parseFormat(text, {}, metrics));
        view.rebuild();
        state.ShowForm();
    }

    // Height of one label row as the toolkit gives it.
    int labelHeight() const { return metrics.labelHeight; }
    int editHeight() const { return metrics.editHeight; }
    QColor normalBase(QWidget* w) const { return QApplication::palette(w).color(QPalette::Base); }

    // Members are set up in declaration order: the metrics are taken from the host and the view is
    // parented to it, so host must come first.
    QWidget host;
    vk::LayoutMetrics metrics = FormView::toolkitMetrics(&host);
    FormState state;
    FormView view{state, &host};
    Applied applied;
};

TEST_F(FormViewTest, OneGroupOneValItem) {
#ifdef _WIN32
    GTEST_SKIP() << "the pixel heights here are the Linux build's fonts'; the offscreen platform's "
                    "font engine on Windows makes a group's caption a pixel taller";
#else
    // Worked numbers: the box sits at (10,104) and is 180 wide and 2+h+35 tall. The label is at
    // (5,2) in the box's client area, and the 60-wide field is at x 105, y 0.
    load("[Motor]\n>1\nSpeed:val1:1:0:100:5\n");
    const int h = labelHeight();
    QLabel* label = view.label(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Speed");
    EXPECT_EQ(label->pos(), QPoint(5, 2));
    EXPECT_EQ(label->height(), h);
    EXPECT_EQ(view.edit(0)->geometry(), QRect(105, 0, 60, editHeight()));
    EXPECT_EQ(view.edit(0)->text(), "5");
    QGroupBox* box = view.box(0);
    EXPECT_EQ(box->parentWidget(), &host);
    EXPECT_EQ(box->title(), "Motor");
    EXPECT_EQ(box->geometry(), QRect(10, 104, 180, 2 + h + 35));
    EXPECT_TRUE(box->isVisible());
    // Item coordinates count from the box's client area, below its caption.
    EXPECT_EQ(label->parentWidget()->parentWidget(), box);
    EXPECT_EQ(label->parentWidget()->geometry(), box->contentsRect());
    // The version line starts 5+10 below the bottom of the box, and the client area ends 15+2
    // below the version line.
    const int versionTop = 104 + (2 + h + 35) + 5 + 10;
    EXPECT_EQ(applied.windowWidth, 397);
    EXPECT_EQ(applied.versionTop, versionTop);
    EXPECT_EQ(applied.clientHeight, versionTop + 15 + 2);
#endif
}

TEST_F(FormViewTest, HiddenItemTakesNoRow) {
    // The "=" before B hides it, so C moves up into the second row, at y 2+(h+12), one row pitch
    // below A.
    load("[G]\n>1\nA:val1:1\n=B:val1:2\nC:check:3:0\n");
    const int h = labelHeight();
    EXPECT_EQ(view.label(2)->pos(), QPoint(5, 2 + h + 12));
    // A check box sits on a 20-wide panel that is 2 taller than the check box, with the check box
    // at (4,2) on it.
    EXPECT_EQ(view.panel(2)->geometry(), QRect(105, 2 + h + 12, 20, 2 + metrics.checkBoxHeight));
    EXPECT_EQ(view.check(2)->parentWidget(), view.panel(2));
    EXPECT_EQ(view.check(2)->pos(), QPoint(4, 2));
    // The panel holds the whole check box: nothing of it is clipped.
    EXPECT_TRUE(view.panel(2)->rect().contains(view.check(2)->geometry()))
        << view.check(2)->geometry().bottom() << " below " << view.panel(2)->height();
    // The box holds two shown rows: 2 + (h+12) + h + 35.
    EXPECT_EQ(view.box(0)->size(), QSize(180, 2 + h + 12 + h + 35));
    ASSERT_NE(view.edit(1), nullptr);        // the hidden item's controls exist ...
    EXPECT_FALSE(view.edit(1)->isVisible()); // ... but are never shown
    EXPECT_FALSE(view.label(1)->isVisible());
    EXPECT_TRUE(view.edit(0)->isVisible());
    EXPECT_TRUE(view.check(2)->isVisible());
}

TEST_F(FormViewTest, SecondItemColumn) {
    // "&item" starts a second item column 200 to the right: its label is at x 205 and its field at
    // x 305.
    load("[G]\n>1\nA:val1:1\nB:val1:2\nM:select:3:X;Y\n&item\nD:val1:4\n");
    const int h = labelHeight();
    // The third row's list is 90 wide and sits 2 above the row's label top.
    EXPECT_EQ(view.list(2)->geometry(), QRect(105, 2 + 2 * (h + 12) - 2, 90, editHeight()));
    EXPECT_EQ(view.label(3)->pos(), QPoint(205, 2));
    EXPECT_EQ(view.edit(3)->geometry(), QRect(305, 0, 60, editHeight()));
    // The box ends 15 past the second column's field, which makes it 380 wide. The window is then
    // 410.
    EXPECT_EQ(view.box(0)->width(), 205 + 100 + 60 + 15);
    EXPECT_EQ(applied.windowWidth, 10 + 10 + 380 + 10);
}

TEST_F(FormViewTest, TwoColumnsAndAGroupWithoutItems) {
#ifdef _WIN32
    GTEST_SKIP() << "the pixel heights here are the Linux build's fonts'; the offscreen platform's "
                    "font engine on Windows makes a group's caption a pixel taller";
#else
    // "&group" starts a second box column at x 200, 5 lower (y 109) than the first column's y 104.
    load("[A]\n>1\nX:val1:1\n&group\n[B]\nY:val1:2\n[Empty]\n");
    const int boxHeight = 2 + labelHeight() + 35;
    EXPECT_EQ(view.box(0)->geometry(), QRect(10, 104, 180, boxHeight));
    EXPECT_EQ(view.box(1)->geometry(), QRect(200, 109, 180, boxHeight));
    // A group with no items still gets a visible 100x50 box, below B with a 5 gap.
    EXPECT_EQ(view.box(2)->geometry(), QRect(200, 109 + boxHeight + 5, 100, 50));
    EXPECT_TRUE(view.box(2)->isVisible());
    // 200 + 10 + 100 + 10 for the last box is narrower than the buttons, but the wider box
    // above it reaches 380: the window reaches past it by the margin.
    EXPECT_EQ(applied.windowWidth, 380 + 20);
#endif
}

TEST_F(FormViewTest, NoVisibleGroup) {
    // The only group is hidden by its scope, so nothing is shown between the top of the client
    // area and the version line.
    load("{1:SEL:1:FAST\n[Fast]\n>1\nX:val1:1\n}\n");
    EXPECT_FALSE(view.box(0)->isVisible());
    EXPECT_EQ(applied.windowWidth, 397);
    // With no box shown, the version line falls to 10. The client height is 10+15+2 = 27, and the
    // width stays at the least width, 397.
    EXPECT_EQ(applied.versionTop, 10);
    EXPECT_EQ(applied.clientHeight, 27);
}

TEST_F(FormViewTest, BinaryFieldWidth) {
    load("[G]\n>1\nBits%:val1:1\nWord$:val2:2\n");
    // The "%" is not part of the label text, and both fields differ from the 60 width of a plain
    // val field.
    EXPECT_EQ(view.label(0)->text(), "Bits");
    EXPECT_EQ(view.edit(0)->width(), 74);
    EXPECT_EQ(view.edit(1)->width(), 42);
}

// The upper-case scope keys SPEED and TORQUE show their groups when the list entries Speed and
// Torque are chosen.
const char* const kModeForm = "[Main]\n>1\nMode:select:1:Speed;Torque:Speed\n"
                              "{1:SEL:1:SPEED\n[Speed]\nS:val1:2\n}\n"
                              "{1:SEL:1:TORQUE\n[Torque]\nT:val1:3\n}\n";

TEST_F(FormViewTest, ChoosingAnEntryShowsItsScope) {
    load(kModeForm);
    QComboBox* mode = view.list(0);
    EXPECT_EQ(mode->currentText(), "Speed");
    EXPECT_TRUE(view.box(1)->isVisible());
    EXPECT_FALSE(view.box(2)->isVisible());
    const QPoint scopePlace = view.box(1)->pos();

    // Key Down moves the list to entry 1, "Torque", which the state stores as selected index 1.
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(state.value(0).selected, 1);
    EXPECT_FALSE(view.box(1)->isVisible());
    EXPECT_TRUE(view.box(2)->isVisible());
    // The shown scope takes the place of the hidden one, so the two never need room at once.
    EXPECT_EQ(view.box(2)->pos(), scopePlace);

    QTest::keyClick(mode, Qt::Key_Up);
    EXPECT_TRUE(view.box(1)->isVisible());
    EXPECT_FALSE(view.box(2)->isVisible());
}

TEST_F(FormViewTest, ClickingTheCheckBoxShowsItsScope) {
    load("[Main]\n>1\nBrake:check:1:0\n{1:CHECK:1:0\n[Brake]\nD:val1:2\n}\n");
    QCheckBox* brake = view.check(0);
    EXPECT_FALSE(view.box(1)->isVisible());
    QTest::mouseClick(brake, Qt::LeftButton);
    EXPECT_TRUE(state.value(0).checked);
    EXPECT_TRUE(view.box(1)->isVisible());
    QTest::mouseClick(brake, Qt::LeftButton);
    EXPECT_FALSE(state.value(0).checked);
    EXPECT_FALSE(view.box(1)->isVisible());
}

TEST_F(FormViewTest, LowerCaseSelKeyNeverMatches) {
    // The entry text is exactly "fast", yet the lower-case key shows the group neither at load nor
    // after the choice is made again.
    load("[Main]\n>1\nMode:select:1:fast;slow:fast\n{1:SEL:1:fast\n[Fast]\nS:val1:2\n}\n");
    EXPECT_EQ(view.list(0)->currentText(), "fast");
    EXPECT_FALSE(view.box(1)->isVisible());
    QTest::keyClick(view.list(0), Qt::Key_Down);
    QTest::keyClick(view.list(0), Qt::Key_Up);
    EXPECT_FALSE(view.box(1)->isVisible());
}

TEST_F(FormViewTest, GroupOfALaterPassGoesBelowTheLastPlacedBox) {
    // The second selector's scope is placed in the second pass, after the right column.
    load("[Main]\n>1\nA:select:1:X;Y:X\nB:select:2:ON;OFF:ON\n"
         "{1:SEL:1:NEVER\n[Never]\n}\n"
         "{1:SEL:2:ON\n[Late]\nL:val1:3\n}\n"
         "&group\n[Right]\nR:val1:4\n");
    QGroupBox* right = view.box(3);
    QGroupBox* late = view.box(2);
    EXPECT_EQ(right->pos(), QPoint(10 + view.box(0)->width() + 10, 109));
    ASSERT_TRUE(late->isVisible());
    // Late goes below Right, at Right's x, with the same 5 gap as between boxes in a column.
    EXPECT_EQ(late->pos(), QPoint(right->x(), 109 + right->height() + 5));
}

TEST_F(FormViewTest, TypingOutOfRangeMarksTheFieldRed) {
    load("[G]\n>1\nV:val1:1:0:100\n");
    QLineEdit* edit = view.edit(0);
    // 150 lies outside 0..100, so the field base turns pure red. Backspace leaves 15, which is in
    // range, and typing 0 makes 150 again.
    QTest::keyClicks(edit, "150");
    EXPECT_EQ(state.value(0).text, "150");
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->palette().color(QPalette::Base), normalBase(edit));
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));

    // Clearing the errors restores the normal colour but keeps the typed text.
    state.Clear_Errors();
    EXPECT_EQ(edit->palette().color(QPalette::Base), normalBase(edit));
    EXPECT_EQ(edit->text(), "150");
}

TEST_F(FormViewTest, MarksOnPanelAndListAndEnabledFlags) {
    load("[G]\n>1\nC:check:1:0\nM:select:2:X;Y\nV:val1:3\n");
    // Yellow is (255,255,0) and SkyBlue is (166,202,240). A check box shows its mark on its panel,
    // which only then fills its background.
    state.setMark(0, Mark::Yellow);
    state.setMark(1, Mark::SkyBlue);
    QWidget* panel = view.panel(0);
    EXPECT_TRUE(panel->autoFillBackground());
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(view.list(1)->palette().color(QPalette::Button), QColor(166, 202, 240));
    EXPECT_EQ(view.list(1)->palette().color(QPalette::Base), QColor(166, 202, 240));

    state.Clear_Errors();
    EXPECT_FALSE(panel->autoFillBackground());
    EXPECT_EQ(view.list(1)->palette().color(QPalette::Base), normalBase(view.list(1)));

    // Disabling affects the controls only: labels stay enabled.
    state.disp_enable(false);
    EXPECT_FALSE(view.check(0)->isEnabled());
    EXPECT_FALSE(view.list(1)->isEnabled());
    EXPECT_FALSE(view.edit(2)->isEnabled());
    EXPECT_TRUE(view.label(2)->isEnabled());
    state.disp_enable(true);
    EXPECT_TRUE(view.edit(2)->isEnabled());
}

TEST_F(FormViewTest, ValuesFromTheStateReachTheWidgets) {
    // The defaults reach the widgets: 1 checks C, and "Y" selects index 1.
    load("[G]\n>1\nC:check:1:0:1\nM:select:2:X;Y:Y\nV:val1:3:0:100:7\n");
    EXPECT_TRUE(view.check(0)->isChecked());
    EXPECT_EQ(view.list(1)->currentIndex(), 1);
    state.setChecked(0, false);
    // -1 leaves the list with no entry chosen.
    state.setSelected(1, -1);
    state.setText(2, "120");
    EXPECT_FALSE(view.check(0)->isChecked());
    EXPECT_EQ(view.list(1)->currentIndex(), -1);
    EXPECT_EQ(view.edit(2)->text(), "120");
    // Text set from the state is range-checked like typed text: 120 is past 100.
    EXPECT_EQ(view.edit(2)->palette().color(QPalette::Base), QColor(255, 0, 0));
}

// A label longer than its room ends in "…" before its value control and shows its whole text
// as its tooltip; a label that fits keeps its text and has no tooltip. A group box is wide
// enough for its title, and the next column starts right of it.
TEST_F(FormViewTest, LongLabelsEndInAnEllipsisAndTitlesShowWhole) {
    load("[Temperature compensation error counter]\n>1\nSpeed:val1:1\n"
         "Filter time constant ms:val2:2\nOvertemperature action:select:4:Warn;Stop\n"
         "Release brake on start:check:5:0\n&group\n[Right]\nX:val1:6\n");
    // Item 0 ("Speed") fits its room. Items 1 to 3 are too long and must be cut.
    for (int item : {0, 1, 2, 3}) {
        SCOPED_TRACE(item);
        const std::string full = state.items()[static_cast<size_t>(item)].label;
        QLabel* label = view.label(item);
        QWidget* control = view.edit(item)   ? static_cast<QWidget*>(view.edit(item))
                           : view.list(item) ? static_cast<QWidget*>(view.list(item))
                                             : view.panel(item);
        EXPECT_LT(label->geometry().right(), control->x()); // not under its control
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        if (item == 0) {
            EXPECT_EQ(label->text().toStdString(), full);
            EXPECT_TRUE(label->toolTip().isEmpty());
        } else {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            // chopped(1) drops the ellipsis, and what is left must be the start of the full label.
            EXPECT_TRUE(full.starts_with(label->text().chopped(1).toStdString()));
            EXPECT_EQ(label->toolTip().toStdString(), full);
        }
    }
    QGroupBox* titled = view.box(0);
    EXPECT_GE(titled->width(), titled->minimumSizeHint().width());
    // The first box is widened to its title, and the second box column starts right of it.
    EXPECT_GT(view.box(1)->x(), titled->geometry().right());
    EXPECT_GE(applied.windowWidth, view.box(1)->geometry().right());
    // Items keep their places.
    EXPECT_EQ(view.edit(0)->geometry(), QRect(105, 0, 60, editHeight()));
}

TEST_F(FormViewTest, RebuildReleasesTheOldWidgets) {
    const std::string motor = vk::readTextFile(std::string(VK_EXAMPLES) + "/motor.vkf");
    load(motor);
    // Motor.vkf makes more than 120 objects under the host, so a leak on rebuild would show in the
    // count.
    const qsizetype once = host.findChildren<QObject*>().size();
    EXPECT_GT(once, qsizetype(2 * 60));
    load(motor);
    EXPECT_EQ(host.findChildren<QObject*>().size(), once);
    // An empty format leaves the host with no children at all.
    load("");
    EXPECT_EQ(host.findChildren<QObject*>().size(), 0);

    // A view that goes releases what it made.
    QWidget otherHost;
    FormState otherState;
    otherState.load(vk::parseFormat(motor, {}, metrics));
    auto other = std::make_unique<FormView>(otherState, &otherHost);
    other->rebuild();
    EXPECT_EQ(otherHost.findChildren<QObject*>().size(), once);
    // Destroying the view deletes every widget it made, even though the host they were parented to
    // still lives.
    other.reset();
    EXPECT_EQ(otherHost.findChildren<QObject*>().size(), 0);
}

} // namespace
