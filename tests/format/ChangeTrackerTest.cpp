// The values last read or loaded, the changed marks, Revert and the undo history, on the form
// state alone.
#include "format/ChangeTracker.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// Block 1 holds a number, a check box and a selector; the "Boost" group shows while the
// selector is "Fast".
constexpr const char* kFormat = "[Drive]\n"
                                ">1\n"
                                "Speed:val2:1:0:1000:100\n"
                                "Enabled:check:3:0:1\n"
                                "Mode:select:4:Off;Slow;Fast:Slow\n"
                                "{1:SEL:4:FAST\n"
                                "[Boost]\n"
                                ">3\n"
                                "Boost:val1:1:0:50:5\n"
                                "}\n";
enum Item : size_t { Speed, Enabled, Mode, Boost };

class ChangeTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { test::loadForm(m_form, kFormat); }

    // A read as the window runs it: the form is cleared, the board's values come in, and the
    // items flagged in `read` took a value.
    void readBoard(const std::string& speed, bool enabled, int mode, std::vector<bool> read) {
        {
            const ChangeTracker::ExchangeScope exchange(m_tracker);
            m_form.Clear_Fields();
            m_tracker.formCleared();
            if (read[Speed])
                m_form.setText(Speed, speed);
            if (read[Enabled])
                m_form.setChecked(Enabled, enabled);
            if (read[Mode])
                m_form.setSelected(Mode, mode);
        }
        m_tracker.readFinished(read);
    }
    bool changed(Item item) const { return m_form.value(item).changed; }
    bool boostShown() const { return m_form.inVisibleGroup(Boost); }

    FormState m_form;
    ChangeTracker m_tracker{m_form};
};

TEST_F(ChangeTrackerTest, TypingInOneFieldIsOneStepUntilTheFocusMoves) {
    for (const char* text : {"1", "12", "123"})
        m_form.setText(Speed, text);
    EXPECT_EQ(m_tracker.undoSteps(), 1u);
    m_tracker.endTyping();
    m_form.setText(Speed, "1234");
    m_form.setChecked(Enabled, false);
    m_form.setText(Speed, "12345"); // after another item: a step of its own
    EXPECT_EQ(m_tracker.undoSteps(), 4u);

    const std::vector<std::string> texts = {"1234", "1234", "123", "100"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(m_tracker.undo());
        EXPECT_EQ(m_form.value(Speed).text, text);
    }
    EXPECT_TRUE(m_form.value(Enabled).checked);
    EXPECT_FALSE(m_tracker.undo());

    // Typed back to where it started: no step is left.
    m_form.setText(Speed, "1009");
    m_form.setText(Speed, "100");
    EXPECT_FALSE(m_tracker.canUndo());
}

TEST_F(ChangeTrackerTest, UndoReachesBackTwoHundredStepsAndDropsOlderOnes) {
    constexpr int kChanges = 250;
    for (int n = 1; n <= kChanges; ++n) {
        m_form.setText(Speed, std::to_string(n));
        m_tracker.endTyping();
    }
    ASSERT_EQ(m_tracker.undoSteps(), UndoHistory::kDefaultLimit);
    while (m_tracker.undo()) {
    }
    EXPECT_EQ(m_form.value(Speed).text, std::to_string(kChanges - 200));
}

TEST_F(ChangeTrackerTest, ReadRemembersTheItemsThatTookAValue) {
    EXPECT_FALSE(m_tracker.canRevertAll()); // nothing read yet
    m_form.setText(Speed, "7");
    EXPECT_FALSE(changed(Speed));
    m_tracker.beginLoad();
    m_tracker.endLoad(true); // remembers every item, Boost too
    // The read clears the form and drops the history; Mode's block gave no value.
    readBoard("300", false, 0, {true, true, false, false});
    EXPECT_FALSE(m_tracker.canUndo());
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"300"});
    EXPECT_FALSE(m_tracker.remembered(Mode).has_value());
    // Boost's group was hidden: a read does not ask for it, and what a load remembered of it
    // is no value of this board.
    EXPECT_FALSE(m_tracker.remembered(Boost).has_value());

    m_form.setText(Speed, "301");
    m_form.setChecked(Enabled, true);
    m_form.setSelected(Mode, 1);
    EXPECT_TRUE(changed(Speed));
    EXPECT_TRUE(changed(Enabled));
    EXPECT_FALSE(changed(Mode));
    EXPECT_FALSE(m_tracker.canRevert(Mode));

    m_tracker.revertField(Speed);
    EXPECT_EQ(m_form.value(Speed).text, "300");
    EXPECT_FALSE(changed(Speed));
    EXPECT_TRUE(changed(Enabled));
    m_tracker.revertAll();
    EXPECT_FALSE(m_form.value(Enabled).checked);
    EXPECT_EQ(m_form.value(Mode).selected, 1); // nothing to revert to
    EXPECT_FALSE(m_tracker.canRevertAll());

    // Typing the read value again is no change either.
    m_form.setText(Speed, "30");
    EXPECT_TRUE(changed(Speed));
    m_form.setText(Speed, "300");
    EXPECT_FALSE(changed(Speed));
}

TEST_F(ChangeTrackerTest, RevertAndUndoOfASelectorShowAndHideItsGroup) {
    readBoard("300", true, 2, {true, true, true, false});
    ASSERT_TRUE(boostShown());
    m_form.setText(Speed, "5");
    m_form.setSelected(Mode, 1);
    EXPECT_FALSE(boostShown());

    m_tracker.revertAll(); // one step for both items
    EXPECT_TRUE(boostShown());
    EXPECT_EQ(m_form.value(Speed).text, "300");
    EXPECT_FALSE(m_tracker.canRevertAll());

    ASSERT_TRUE(m_tracker.undo());
    EXPECT_FALSE(boostShown());
    EXPECT_EQ(m_form.value(Speed).text, "5");
    EXPECT_TRUE(changed(Mode));
    EXPECT_TRUE(changed(Speed));
}

TEST_F(ChangeTrackerTest, LoadIsOneStepAndSetsTheValuesToRevertTo) {
    readBoard("300", true, 2, {true, true, true, false});
    m_form.setText(Speed, "500");

    m_tracker.beginLoad();
    m_form.setText(Speed, "7");
    m_form.setChecked(Enabled, false);
    m_tracker.endLoad(true);
    EXPECT_FALSE(m_tracker.canRevertAll());
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"7"});
    EXPECT_EQ(m_tracker.remembered(Boost), FieldValue{"5"}); // every item, as loaded

    // Undo takes back the values and what the load remembered.
    ASSERT_TRUE(m_tracker.undo());
    EXPECT_EQ(m_form.value(Speed).text, "500");
    EXPECT_TRUE(m_form.value(Enabled).checked);
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"300"});
    EXPECT_TRUE(changed(Speed));
    EXPECT_FALSE(changed(Enabled));

    // A load that a bad line stopped is a step too, but remembers nothing new.
    m_tracker.beginLoad();
    m_form.setText(Speed, "8");
    m_tracker.endLoad(false);
    EXPECT_TRUE(changed(Speed));
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"300"});
    ASSERT_TRUE(m_tracker.undo());
    EXPECT_EQ(m_form.value(Speed).text, "500");
}

TEST_F(ChangeTrackerTest, WriteRemembersTheBlocksTheBoardConfirmed) {
    readBoard("300", true, 2, {true, true, true, true});
    m_form.setText(Speed, "5");
    m_form.setText(Boost, "9");
    m_tracker.writeFinished({1}); // block 3 was not confirmed
    EXPECT_FALSE(changed(Speed));
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"5"});
    EXPECT_TRUE(changed(Boost));
    EXPECT_TRUE(m_tracker.canUndo()); // a write changes no value
}

TEST_F(ChangeTrackerTest, ChangesByTheExchangeDropTheHistoryAndANewFormForgetsAll) {
    readBoard("300", true, 2, {true, true, true, false});
    m_form.setText(Speed, "5");
    {
        const ChangeTracker::ExchangeScope exchange(m_tracker);
        m_form.setText(Boost, "9");
    }
    EXPECT_FALSE(m_tracker.canUndo());
    EXPECT_TRUE(changed(Speed));

    test::loadForm(m_form, kFormat);
    EXPECT_FALSE(m_tracker.remembered(Speed).has_value());
    EXPECT_FALSE(m_tracker.canRevertAll());
    m_form.setText(Speed, "1");
    EXPECT_FALSE(changed(Speed));
    EXPECT_TRUE(m_tracker.canUndo());
}

} // namespace
} // namespace vk
