// Where each value came from, the values the board last held, the changed marks, Revert and the
// undo history, on the form state alone.
#include "format/ChangeTracker.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

// A read as the window runs it: the form is cleared, the board's values come in, and the items
// flagged in `read` took a value.
void readBoard(FormState& form, ChangeTracker& tracker, const std::string& speed, bool enabled,
               int mode, std::vector<bool> read) {
    {
        const ChangeTracker::ExchangeScope exchange(tracker);
        form.Clear_Fields();
        tracker.formCleared();
        if (read[Speed])
            form.setText(Speed, speed);
        if (read[Enabled])
            form.setChecked(Enabled, enabled);
        if (read[Mode])
            form.setSelected(Mode, mode);
    }
    tracker.readFinished(read);
}

class ChangeTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { test::loadForm(m_form, kFormat); }

    void readBoard(const std::string& speed, bool enabled, int mode, std::vector<bool> read) {
        vk::readBoard(m_form, m_tracker, speed, enabled, mode, std::move(read));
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
    EXPECT_TRUE(changed(Speed)); // typed, and the board never had it
    EXPECT_FALSE(m_tracker.canRevert(Speed));
    m_tracker.beginLoad();
    m_form.setText(Boost, "9");
    m_tracker.endLoad(true); // remembers nothing: loaded values are no board's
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
    EXPECT_TRUE(changed(Mode)); // chosen, and the board never gave it a value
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

TEST_F(ChangeTrackerTest, LoadIsOneStepAndItsValuesAreChangesUntilWritten) {
    readBoard("300", true, 2, {true, true, true, false});
    m_form.setText(Speed, "500");

    m_tracker.beginLoad();
    m_form.setText(Speed, "7");
    m_form.setChecked(Enabled, false);
    m_tracker.endLoad(true);
    EXPECT_TRUE(changed(Speed));
    EXPECT_TRUE(changed(Enabled));
    EXPECT_EQ(m_form.value(Speed).source, ValueSource::Loaded);
    // Revert goes back to the board's values, not to the file's.
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"300"});
    EXPECT_TRUE(m_tracker.canRevertAll());

    // Undo takes back the values.
    ASSERT_TRUE(m_tracker.undo());
    EXPECT_EQ(m_form.value(Speed).text, "500");
    EXPECT_TRUE(m_form.value(Enabled).checked);
    EXPECT_TRUE(changed(Speed));
    EXPECT_FALSE(changed(Enabled));

    // A load that a bad line stopped is a step too; what it put in is loaded all the same.
    m_tracker.beginLoad();
    m_form.setText(Speed, "8");
    m_tracker.endLoad(false);
    EXPECT_TRUE(changed(Speed));
    EXPECT_EQ(m_form.value(Speed).source, ValueSource::Loaded);
    EXPECT_EQ(m_tracker.remembered(Speed), FieldValue{"300"});
    ASSERT_TRUE(m_tracker.undo());
    EXPECT_EQ(m_form.value(Speed).text, "500");
}

// Each value knows where it came from; the changed mark is on every value the board does not
// hold as shown, and Write is told which fields show the format file's defaults.
TEST(ChangeTracker, EachValueKnowsWhereItCameFromAndTheMarksFollow) {
    struct Board {
        Board() { test::loadForm(m_form, kFormat); }
        FormState m_form;
        ChangeTracker m_tracker{m_form};
        void readBoard(const std::string& speed, bool enabled, int mode, std::vector<bool> read) {
            vk::readBoard(m_form, m_tracker, speed, enabled, mode, std::move(read));
        }
    };
    struct Case {
        const char* name;
        std::function<void(Board&)> steps;
        ValueSource source;
        bool changed;
        std::vector<std::string> shownDefaults;
    };
    const auto type = [](const char* text) {
        return [text](Board& t) { t.m_form.setText(Speed, text); };
    };
    const auto read = [](Board& t) { t.readBoard("300", true, 1, {true, true, true, false}); };
    const Case cases[] = {
        {"a new form", [](Board&) {}, ValueSource::Default, false, {"Speed", "Enabled", "Mode"}},
        {"typed before any read", type("7"), ValueSource::Typed, true, {"Enabled", "Mode"}},
        {"loaded",
         [](Board& t) {
             t.m_tracker.beginLoad();
             t.m_form.setText(Speed, "8");
             t.m_tracker.endLoad(true);
         },
         ValueSource::Loaded,
         true,
         {"Enabled", "Mode"}},
        {"read", read, ValueSource::Read, false, {}},
        {"typed after a read",
         [&](Board& t) {
             read(t);
             t.m_form.setText(Speed, "301");
         },
         ValueSource::Typed,
         true,
         {}},
        {"... and typed back",
         [&](Board& t) {
             read(t);
             t.m_form.setText(Speed, "301");
             t.m_form.setText(Speed, "300");
         },
         ValueSource::Read,
         false,
         {}},
        {"typed, then written and confirmed",
         [&](Board& t) {
             read(t);
             t.m_form.setText(Speed, "301");
             t.m_tracker.writeFinished({1});
         },
         ValueSource::Written,
         false,
         {}},
        {"loaded over the defaults, then taken back by Undo",
         [](Board& t) {
             t.m_tracker.beginLoad();
             t.m_form.setText(Speed, "8");
             t.m_tracker.endLoad(true);
             t.m_tracker.undo();
         },
         ValueSource::Default,
         false,
         {"Speed", "Enabled", "Mode"}},
        {"typed twice before any read, the second taken back by Undo",
         [](Board& t) {
             t.m_form.setText(Speed, "7");
             t.m_tracker.endTyping();
             t.m_form.setText(Speed, "9");
             t.m_tracker.undo();
         },
         ValueSource::Typed,
         true,
         {"Enabled", "Mode"}},
        {"typed after a read, then taken back by Undo",
         [&](Board& t) {
             read(t);
             t.m_form.setText(Speed, "301");
             t.m_tracker.undo();
         },
         ValueSource::Read,
         false,
         {}},
        {"typed, then emptied by a read that got no answer",
         [&](Board& t) {
             t.m_form.setText(Speed, "301");
             t.readBoard("", false, 0, {false, false, false, false});
         },
         ValueSource::Cleared,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board t;
        c.steps(t);
        EXPECT_EQ(t.m_form.value(Speed).source, c.source);
        EXPECT_EQ(t.m_form.value(Speed).changed, c.changed);
        EXPECT_EQ(t.m_tracker.hasUnwritten(), c.changed);
        EXPECT_EQ(t.m_tracker.shownDefaults(), c.shownDefaults);
    }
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
    EXPECT_TRUE(changed(Speed)); // typed: a change until written
    EXPECT_FALSE(m_tracker.canRevert(Speed));
    EXPECT_TRUE(m_tracker.canUndo());
}

} // namespace
} // namespace vk
