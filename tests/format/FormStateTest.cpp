#include "format/FormState.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vk::test::itemIndex;

using vk::FormState;
using vk::Mark;

FormState loaded(const std::string& text) {
    FormState state;
    state.load(vk::parseFormat(text, {}));
    state.ShowForm();
    return state;
}

size_t groupIndex(const FormState& state, const std::string& caption) {
    const auto& groups = state.model().groups;
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].caption == caption)
            return g;
    ADD_FAILURE() << "no group " << caption;
    return 0;
}

struct MarkCase {
    const char* range; // min:max as written in the item line
    const char* text;
    bool red;
};

TEST(FormState, EditOnChangeMarksOutOfRangeValuesRed) {
    const MarkCase cases[] = {
        {"0:100", "150", true},  {"0:100", "100", false}, {"0:100", "0", false},
        {"0:100", "-", false},   {"0:100", "", false},    {"0:100", "abc", false},
        {"0:100", "$64", false}, {"0:100", "$65", true},  {"10:20", "abc", true},
        {"10:20", "+", false},   {"10:20", "", false},    {"-5:5", "-5", false},
        {"-5:5", "+5", false},   {"-5:5", " 3", false},   {"-5:5", "6", true},
        {"-5:5", "-6", true},    {"-5:5", "%101", false}, {"-5:5", "%110", true},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " \"" + c.text + "\"");
        FormState state = loaded(std::string("[G]\n>1\nV:val2:1:") + c.range + "\n");
        state.setText(0, c.text);
        EXPECT_EQ(state.value(0).mark, c.red ? Mark::Red : Mark::None);
    }
}

// A field judges the pattern of its bytes by what they hold ("$" and "%" fields read with or
// without sign, decimal ones signed): the text a read shows is never red when the board's
// bytes lie in range.
TEST(FormState, EditOnChangeTakesTheBytesOfAPatternField) {
    struct Case {
        const char* line; // item line
        const char* text;
        bool red;
    };
    const Case cases[] = {
        {"H$:val1:1:0:255", "$FF", false},
        {"H$:val1:1:0:255", "$FFFFFFFF", false},
        {"H$:val1:1:-128:127", "$FF", false},
        {"H$:val1:1:-128:127", "$80", false},
        {"H$:val1:1:0:100", "$FF", true},
        {"H$:val1:1:-128:127", "$0FF", true},
        {"B%:val1:1:-128:127", "%11111110", false},
        {"B%:val2:1:-32768:32767", "%1000000000000000", false},
        {"D:val1:1:-128:127", "$FF", false},
        {"D:val1:1:0:255", "$FF", true},
        {"D:val1:1:0:255", "$FFFFFFFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " \"" + c.text + "\"");
        FormState state = loaded(std::string("[G]\n>1\n") + c.line + "\n");
        state.setText(0, c.text);
        EXPECT_EQ(state.value(0).mark, c.red ? Mark::Red : Mark::None);
    }
}

TEST(FormState, DefaultsOutOfRangeAreMarkedWhenLoaded) {
    const FormState state = loaded("[G]\n>1\nA:val1:1:0:10:11\nB:val1:2:0:10:10\n");
    EXPECT_EQ(state.value(0).mark, Mark::Red);
    EXPECT_EQ(state.value(1).mark, Mark::None);
}

// A form with a hidden item, a group behind a CHECK scope and a group behind a SEL scope
// that is not chosen.
const char* const kClearForm = "[Main]\n>1\n"
                               "Speed:val2:1:0:100:50\n"
                               "=Secret:val2:3:0:100:7\n"
                               "Brake:check:5:0:1\n"
                               "Mode:select:6:A;B:B\n"
                               "{1:CHECK:5:0\n[Braked]\n>2\nDelay:val2:1:0:100:9\n}\n"
                               "{1:SEL:6:A\n[OnlyA]\n>3\nX:val2:1:0:100:3\n}\n";

TEST(FormState, ClearFieldsEmptiesShownItemsOnly) {
    FormState state = loaded(kClearForm);
    ASSERT_TRUE(state.placement(groupIndex(state, "Braked")).visible);
    ASSERT_FALSE(state.placement(groupIndex(state, "OnlyA")).visible);

    state.Clear_Fields();
    EXPECT_EQ(state.value(itemIndex(state, "Speed")).text, "");
    EXPECT_EQ(state.value(itemIndex(state, "Speed")).mark, Mark::None);
    EXPECT_EQ(state.value(itemIndex(state, "Secret")).text, "7"); // hidden item
    EXPECT_FALSE(state.value(itemIndex(state, "Brake")).checked);
    EXPECT_EQ(state.value(itemIndex(state, "Mode")).selected, -1);
    // Unchecking Brake hid its scope at once, before Delay's turn came.
    EXPECT_FALSE(state.placement(groupIndex(state, "Braked")).visible);
    EXPECT_EQ(state.value(itemIndex(state, "Delay")).text, "9");
    EXPECT_EQ(state.value(itemIndex(state, "X")).text, "3"); // hidden group
}

TEST(FormState, ClearErrorsTakesEveryMarkOff) {
    FormState state = loaded(kClearForm);
    for (size_t i = 0; i < state.items().size(); ++i)
        state.setMark(i, i % 2 ? Mark::Yellow : Mark::SkyBlue);
    state.Clear_Errors();
    for (size_t i = 0; i < state.items().size(); ++i)
        EXPECT_EQ(state.value(i).mark, Mark::None) << state.items()[i].label;
}

// A comparison with a snapshot file marks an item until its value changes or the marks are
// cleared; a fault mark (out of range, not received) stays in sight and keeps its colour.
TEST(FormState, ComparisonMarkLastsUntilTheValueChangesOrTheMarksAreCleared) {
    const std::string form = "[G]\n>1\nA:val1:1:0:100:9\nB:val1:2:0:100:1\nC:check:3:0:1\n"
                             "D:select:4:x;y:y\n";
    const vk::FileValue file{true, "50"};
    struct Case {
        const char* name;
        void (*after)(FormState&);
        size_t item; // the item looked at
        bool marked; // the comparison still marks it
    };
    const Case cases[] = {
        {"nothing", [](FormState&) {}, 0, true},
        {"another item changes", [](FormState& s) { s.setText(1, "2"); }, 0, true},
        {"the same text again", [](FormState& s) { s.setText(0, "9"); }, 0, true},
        {"edit", [](FormState& s) { s.setText(0, "10"); }, 0, false},
        {"check", [](FormState& s) { s.setChecked(2, false); }, 2, false},
        {"list", [](FormState& s) { s.setSelected(3, 0); }, 3, false},
        {"Clear_Errors", [](FormState& s) { s.Clear_Errors(); }, 0, false},
        {"clearComparison", [](FormState& s) { s.clearComparison(); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormState state = loaded(form);
        for (const size_t item : {0u, 2u, 3u})
            state.markDiffers(item, file);
        c.after(state);
        EXPECT_EQ(state.value(c.item).mark, c.marked ? Mark::Differs : Mark::None);
        EXPECT_EQ(state.value(c.item).fileValue.has_value(), c.marked);
    }

    FormState state = loaded(form);
    state.setText(0, "150");
    state.setMark(1, Mark::Yellow);
    state.markDiffers(0, file);
    state.markDiffers(1, vk::FileValue{false, ""});
    EXPECT_EQ(state.value(0).mark, Mark::Red);
    EXPECT_EQ(state.value(1).mark, Mark::Yellow);
    EXPECT_EQ(state.value(0).fileValue, file);
    state.setText(0, "60"); // back in range, and no longer the value compared
    EXPECT_EQ(state.value(0).mark, Mark::None);
    EXPECT_FALSE(state.value(0).fileValue);
    state.clearComparison();
    EXPECT_EQ(state.value(1).mark, Mark::Yellow);
    EXPECT_FALSE(state.value(1).fileValue);
}

TEST(FormState, ExamplesParseCleanly) {
    for (const char* name : {"motor.vkf", "minimal.vkf"}) {
        SCOPED_TRACE(name);
        const vk::FormModel model =
            vk::loadFormatFile(std::string(VK_EXAMPLES) + "/" + name, vk::FormatSettings{});
        for (const vk::ParseIssue& issue : model.issues)
            ADD_FAILURE() << "line " << issue.line << ": " << issue.message;
        EXPECT_EQ(model.settings.VELMARKODEV, 0x04D8);
        FormState state;
        state.load(model);
        state.ShowForm();
        for (size_t i = 0; i < state.items().size(); ++i)
            EXPECT_EQ(state.value(i).mark, Mark::None) << state.items()[i].label;
    }
}

TEST(FormState, MotorExampleSelectorsShowTheirGroups) {
    FormState state;
    state.load(vk::loadFormatFile(std::string(VK_EXAMPLES) + "/motor.vkf", {}));
    state.ShowForm();
    EXPECT_GE(state.items().size(), 55u);
    auto shown = [&](const char* caption) {
        return state.placement(groupIndex(state, caption)).visible;
    };
    EXPECT_TRUE(shown("Drive"));
    EXPECT_TRUE(shown("Speed loop"));
    EXPECT_FALSE(shown("Torque loop"));
    EXPECT_FALSE(shown("Position loop"));
    EXPECT_TRUE(shown("Brake"));
    EXPECT_FALSE(shown("Diagnostics"));
    EXPECT_GT(state.placement(groupIndex(state, "Limits")).left, 10); // second column

    state.setSelected(itemIndex(state, "Control mode"), 2);
    EXPECT_FALSE(shown("Speed loop"));
    EXPECT_TRUE(shown("Position loop"));
    state.setChecked(itemIndex(state, "Brake installed"), false);
    EXPECT_FALSE(shown("Brake"));
    state.setSelected(itemIndex(state, "View"), 1);
    EXPECT_TRUE(shown("Diagnostics"));

    // With "Expert" the last box of the second column is narrower than "Limits" above it: the
    // window still reaches past every shown box by the margin.
    for (size_t g = 0; g < state.model().groups.size(); ++g) {
        if (!state.placement(g).visible)
            continue;
        const int right = state.placement(g).left + state.model().groups[g].box.width;
        EXPECT_LE(right + 20, state.windowWidth()) << state.model().groups[g].caption;
    }
}

} // namespace

namespace {

// A box takes the width its title needs, and every box after it at least as much, as boxes take
// the width of the widest items before them; items keep their places, and the next column
// starts right of the widened boxes.
TEST(FormState, TitleRoomWidensTheBoxesFromTheTitleOn) {
    FormState state;
    state.load(vk::parseFormat("[A]\n>1\nX:val1:1\n[B]\nY:val1:2\n&group\n[C]\nZ:val1:3\n", {}));
    const std::vector<vk::TGroup>& groups = state.model().groups;
    ASSERT_EQ(groups.size(), 3u);
    const vk::Rect item = state.items()[0].controlRect;
    const int designWidth = groups[0].box.width;
    state.reserveTitleRoom({designWidth + 40, 10}); // C's title: no width given
    EXPECT_EQ(groups[0].box.width, designWidth + 40);
    EXPECT_EQ(groups[1].box.width, designWidth + 40); // B's own title is short
    EXPECT_EQ(groups[2].box.width, designWidth + 40);
    EXPECT_EQ(state.items()[0].controlRect, item);
    state.ShowForm();
    EXPECT_GE(state.placement(2).left, state.placement(0).left + designWidth + 40);
    EXPECT_GE(state.windowWidth(), state.placement(2).left + designWidth + 40);

    state.reserveTitleRoom({1, 1, 1}); // wide enough already: nothing narrows
    EXPECT_EQ(groups[0].box.width, designWidth + 40);
}

} // namespace
