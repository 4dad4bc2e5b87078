// Revert, the changed marks and Undo in the main window, with values read from the simulated
// board over loopback TCP and snapshot files in a temporary folder.
#include "WindowOnTcpBoard.h"
#include "WiringFormat.h"
#include "app/ChangedMarker.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/RecordingUserDialogs.h"
#include "sim/BoardServer.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vk {
namespace {

// The "Wiring board" (WiringFormat.h): blocks 1 to 3; the "Boost" group (block 3) is shown while
// "Mode" is "Fast".
enum Item { Speed, Enabled, Mode, Limit, Boost };
enum Group { Drive, BoostGroup };

class TakeBackTest : public test::WindowOnTcpBoard {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(test::wiringFormat().c_str(),
                                        {{1, {0x01, 0x2C, 0x01, 0x02, 0, 0}}, // 300, on, "Fast"
                                         {2, {42, 0, 0, 0, 0, 0}},
                                         {3, {7, 0, 0, 0, 0, 0}}}));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(connectToBoard());
        read();
    }

    QAction* action(const char* name) const {
        return m_window->findChild<QAction*>(QLatin1String(name));
    }
    QLineEdit* edit(Item item) const { return m_window->formView().edit(item); }
    bool marked(Item item) const {
        const QWidget* marker = m_window->formView().changedMarker(item);
        return marker && marker->isVisible();
    }
    bool boostShown() const { return m_window->formView().box(BoostGroup)->isVisible(); }
    void read() {
        button("B_read")->click();
        ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
        ASSERT_EQ(edit(Speed)->text(), "300");
    }
    void typeInto(Item item, const char* text) {
        edit(item)->setFocus();
        edit(item)->selectAll();
        QTest::keyClicks(edit(item), QString::fromLatin1(text));
    }
    void pressUndoIn(Item item) {
        edit(item)->setFocus();
        QTest::keyClick(edit(item), Qt::Key_Z, Qt::ControlModifier);
    }
};

TEST_F(TakeBackTest, TypingMarksTheFieldAndRevertFieldPutsBackWhatWasRead) {
    EXPECT_FALSE(marked(Speed));
    EXPECT_FALSE(action("MenuRevertAll")->isEnabled());
    EXPECT_FALSE(action("MenuUndo")->isEnabled());

    typeInto(Speed, "500");
    EXPECT_TRUE(marked(Speed));
    EXPECT_FALSE(marked(Limit));
    // A corner of its own on the field, drawn in its own colour; the background marks stay.
    QWidget* marker = m_window->formView().changedMarker(Speed);
    EXPECT_TRUE(edit(Speed)->geometry().contains(marker->geometry()));
    EXPECT_EQ(marker->grab().toImage().pixelColor(ChangedMarker::kSize - 1, 0),
              ChangedMarker::colour());
    EXPECT_EQ(m_window->formState().value(Speed).mark, Mark::None);

    ASSERT_TRUE(action("MenuRevertField")->isEnabled());
    action("MenuRevertField")->trigger();
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_FALSE(marked(Speed));
    EXPECT_FALSE(action("MenuRevertField")->isEnabled());
    EXPECT_FALSE(action("MenuRevertAll")->isEnabled());

    // Ctrl+Z in the field is the form's Undo: the revert, then the whole typing at once.
    pressUndoIn(Speed);
    EXPECT_EQ(edit(Speed)->text(), "500");
    pressUndoIn(Speed);
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_FALSE(action("MenuUndo")->isEnabled());
    pressUndoIn(Speed); // nothing left: the field keeps its text
    EXPECT_EQ(edit(Speed)->text(), "300");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

// The legend explains the violet triangle from the first one on, with the shape the fields
// show, and every legend entry says in its tooltip what its mark means.
TEST_F(TakeBackTest, TheLegendExplainsTheChangedMarkAndEachEntryItsMark) {
    QWidget* shape = control("ChangedShape");
    auto* caption = control<QLabel>("ChangedCaption");
    ASSERT_TRUE(shape && caption);
    EXPECT_TRUE(caption->isHidden()); // no field is changed yet
    EXPECT_TRUE(shape->isHidden());
    // A read empties the fields it reads as it starts: that is no change of the user's.
    read();
    EXPECT_TRUE(caption->isHidden());

    typeInto(Speed, "500");
    ASSERT_TRUE(marked(Speed));
    // Shown once the keystroke's turn of the event loop is over.
    ASSERT_TRUE(waitFor([&] { return caption->isVisible(); }));
    EXPECT_TRUE(shape->isVisible());
    EXPECT_EQ(caption->text(), "Changed, not written");
    // After "Out of range", on its line, inside the window.
    EXPECT_LT(control("Label2")->geometry().right(), shape->x());
    EXPECT_LT(shape->geometry().right(), caption->x());
    EXPECT_EQ(shape->y(), control("Shape2")->y());
    EXPECT_EQ(caption->y(), control("Label2")->y());
    EXPECT_LE(caption->geometry().right(), m_window->clientArea()->width());
    // The field's corner: the violet triangle at the top right, the field's face elsewhere.
    const QImage face = shape->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() - 2, 1), ChangedMarker::colour());
    EXPECT_EQ(face.pixelColor(4, face.height() - 4), QColor(Qt::white));

    // Each entry, shape and caption alike, names its mark and says what it means.
    for (const auto& [shapeName, captionName] :
         {std::pair{"Shape1", "Label1"}, std::pair{"Shape2", "Label2"},
          std::pair{"ChangedShape", "ChangedCaption"}, std::pair{"Shape3", "Label3"}}) {
        SCOPED_TRACE(captionName);
        const QString tip = control(captionName)->toolTip();
        EXPECT_TRUE(tip.startsWith(control<QLabel>(captionName)->text() + ": "))
            << tip.toStdString();
        EXPECT_GT(tip.size(), 40);
        EXPECT_EQ(control(shapeName)->toolTip(), tip);
    }
    // The cycle's entry follows its mark: a write's is "Not confirmed".
    button("B_write")->click();
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Not confirmed");
    EXPECT_TRUE(control("Label1")->toolTip().startsWith("Not confirmed:"));
    EXPECT_TRUE(control("Shape1")->toolTip().startsWith("Not confirmed:"));
}

TEST_F(TakeBackTest, RevertAllBringsBackTheGroupThatASelectorChangeHid) {
    ASSERT_TRUE(boostShown());
    m_window->formView().list(Mode)->setCurrentIndex(1); // "Slow"
    EXPECT_FALSE(boostShown());
    EXPECT_TRUE(marked(Mode));

    action("MenuRevertAll")->trigger();
    EXPECT_EQ(m_window->formView().list(Mode)->currentIndex(), 2);
    EXPECT_TRUE(boostShown());
    EXPECT_FALSE(marked(Mode));
    EXPECT_EQ(edit(Boost)->text(), "7");
}

TEST_F(TakeBackTest, WriteClearsTheMarksOfTheBlocksTheBoardConfirmed) {
    typeInto(Speed, "500");
    typeInto(Limit, "55");
    BoardSettings silent;
    silent.failures = {BoardFailure::SilentBlocks};
    silent.silentBlocks = {2};
    m_server.model().setSettings(silent);

    button("B_write")->click();
    ASSERT_TRUE(waitFor([&] { return !m_window->exchangeCycle().running(); }));
    EXPECT_FALSE(marked(Speed));
    EXPECT_TRUE(marked(Limit)); // not confirmed: the board may still hold 42
    EXPECT_EQ(m_window->formState().value(Limit).mark, Mark::SkyBlue);
}

TEST_F(TakeBackTest, ReadClearsTheChangedMarksALoadSetsThemAndUndoTakesBackTheLoad) {
    typeInto(Speed, "500");
    ASSERT_TRUE(marked(Speed));
    m_dialogs.queueQuestionAnswer("Discard"); // the read asks first
    read();
    EXPECT_FALSE(marked(Speed));

    typeInto(Speed, "500");
    typeInto(Limit, "55");
    const std::string snapshot = doc() + "saved.fmc";
    test::writeFile(snapshot, "$01, 1, 0,\"Speed\",123\r\n$02, 1, 0,\"Limit\",9\r\n");
    m_dialogs.queueFileAnswer(snapshot);
    m_dialogs.queueQuestionAnswer("Discard"); // the typed values go
    action("MenuItem3")->trigger();
    EXPECT_EQ(edit(Speed)->text(), "123");
    EXPECT_EQ(edit(Limit)->text(), "9");
    // Loaded values are not on the board until written.
    EXPECT_TRUE(marked(Speed));
    EXPECT_TRUE(marked(Limit));

    // One step takes back the whole load; the fields differ from the read again.
    action("MenuUndo")->trigger();
    EXPECT_EQ(edit(Speed)->text(), "500");
    EXPECT_EQ(edit(Limit)->text(), "55");
    EXPECT_TRUE(marked(Speed));
    EXPECT_TRUE(marked(Limit));
    action("MenuUndo")->trigger();
    EXPECT_EQ(edit(Limit)->text(), "42");
    EXPECT_TRUE(m_dialogs.messages().empty());
}

} // namespace
} // namespace vk
