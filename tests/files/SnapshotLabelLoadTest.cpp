// A snapshot loaded by label: each line's value into the setting of its label, wherever it
// stands in the form, and the lines whose value goes nowhere listed with the reason.
#include "files/SnapshotLabelLoad.h"
#include "files/FormComparison.h"
#include "files/Snapshot.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using vk::FormState;

// The new format file of a firmware that moved "Limit" from block 1 byte 3 to block 2 and put
// "Ramp" in its place; "Gain" stands for two settings.
const char* const kFormat = R"([Drive]
>$01
Speed rpm:val2:1:0:3000:1500
Ramp:val1:3:0:50:9
Mode:select:5:Slow;Fast;Turbo:Slow
Brake:check:6:0:0
>$02
Limit:val1:1:0:40:20
Wide:val1:3:0:1000:5
[A]
>$03
Gain:val1:1:0:100:1
[B]
>$04
Gain:val1:1:0:100:2
)";

// Builds a form from kFormat and shows it. Each case and test takes a fresh one, so values loaded
// in one case never carry into the next.
FormState shownForm() {
    FormState form;
    form.load(vk::parseFormat(kFormat, {}));
    form.ShowForm();
    return form;
}

// Returns the index of the first item at this block and byte, or nullopt when none stands there.
// In kFormat no two settings share a place, not even the two "Gain" settings (block 3 and block
// 4), so the first match is the only one.
std::optional<size_t> itemAt(const FormState& form, int block, int pos) {
    for (size_t i = 0; i < form.items().size(); ++i)
        if (form.items()[i].BLOCKNUM == block && form.items()[i].BLOCKPOS == pos)
            return i;
    return std::nullopt;
}

// Each case loads one line by its label and then reads a single setting, which need not be at the
// line's place. For example, "Limit" at block $01 byte 3 lands at block $02 byte 1, while block
// $01 byte 3 ("Ramp") keeps its default 9. "Wide" accepts up to 1000 but has one byte, so 300 is
// listed rather than placed.
TEST(SnapshotLabelLoad, EachLineGoesToTheSettingOfItsLabelOrIsListed) {
    struct Case {
        const char* name;
        std::string line;
        // The place of the setting whose value is checked, which can differ from the place the
        // line names.
        int block, pos;        // the setting looked at
        std::string value;     // its value afterwards, as a snapshot line writes it
        std::string notPlaced; // describeNotPlaced, empty when placed
    };
    const Case cases[] = {
        {"moved setting", "$01, 3, 0,\"Limit\",30", 2, 1, "30", ""},
        {"its old place keeps its value", "$01, 3, 0,\"Limit\",30", 1, 3, "9", ""},
        {"same place", "$01, 1, 0,\"Speed rpm\",1200", 1, 1, "1200", ""},
        {"letter case and blanks", "$07, 7, 0,\" LIMIT \",33", 2, 1, "33", ""},
        {"bytes as the field reads them", "$01, 3, 0,\"Limit\",$1E", 2, 1, "$1E", ""},
        {"label the form lacks", "$01, 4, 0,\"Old gain\",7", 2, 1, "20",
         "line 1: \"Old gain\" = 7: no setting of the form has this label"},
        {"outside the range", "$01, 3, 0,\"Limit\",50", 2, 1, "20",
         "line 1: \"Limit\" = 50: outside the range 0 to 40"},
        {"too big for its bytes", "$02, 3, 0,\"Wide\",300", 2, 3, "5",
         "line 1: \"Wide\" = 300: its 1 byte cannot carry it"},
        {"no number", "$01, 3, 0,\"Limit\",abc", 2, 1, "20",
         "line 1: \"Limit\" = abc: not a number"},
        {"list entry by its text", "$01, 5, 0,\"Mode\",fast", 1, 5, "Fast", ""},
        {"list entry the form lacks", "$01, 5, 0,\"Mode\",Eco", 1, 5, "Slow",
         "line 1: \"Mode\" = Eco: the entries are Slow, Fast, Turbo"},
        {"check box state", "$01, 2, 3,\"Brake\",-1", 1, 6, "-1", ""},
        {"no check box state", "$01, 6, 0,\"Brake\",maybe", 1, 6, "0",
         "line 1: \"Brake\" = maybe: not a check box state"},
        {"label of two settings, one at the line's place", "$04, 1, 0,\"Gain\",7", 4, 1, "7", ""},
        {"the other one keeps its value", "$04, 1, 0,\"Gain\",7", 3, 1, "1", ""},
        {"label of two settings, none at the line's place", "$05, 1, 0,\"Gain\",7", 3, 1, "1",
         "line 1: \"Gain\" = 7: the label stands for 2 settings of the form, none at the "
         "line's place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormState form = shownForm();
        // Each line gets the "\r\n" ending that every snapshot text in these tests uses.
        const vk::SnapshotLabelLoad loaded = vk::loadSnapshotByLabel(form, c.line + "\r\n");
        // The load as a whole succeeds even when its one line goes nowhere: such a line appears in
        // notPlaced, not as an error.
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        const std::optional<size_t> item = itemAt(form, c.block, c.pos);
        ASSERT_TRUE(item);
        EXPECT_EQ(vk::snapshotValueText(form, *item), c.value);
        // With one line per case, exactly one of placed and notPlaced holds it.
        if (c.notPlaced.empty()) {
            EXPECT_TRUE(loaded.notPlaced.empty());
            EXPECT_EQ(loaded.placed.size(), 1u);
        } else {
            ASSERT_EQ(loaded.notPlaced.size(), 1u);
            EXPECT_EQ(vk::describeNotPlaced(loaded.notPlaced.front()), c.notPlaced);
            EXPECT_TRUE(loaded.placed.empty());
        }
    }
}

TEST(SnapshotLabelLoad, ABadLineLeavesTheFormAsItWas) {
    FormState form = shownForm();
    const std::string before = vk::saveSnapshot(form);
    const vk::SnapshotLabelLoad loaded =
        vk::loadSnapshotByLabel(form, "$01, 3, 0,\"Limit\",30\r\n\r\n$01, x\r\n");
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.line, 3);
    EXPECT_EQ(vk::saveSnapshot(form), before);
}

// Both lines name "Limit" from different places, so both are placed, and the second value, 31, is
// the one left in the setting.
TEST(SnapshotLabelLoad, TheLaterOfTwoLinesForOneSettingStands) {
    FormState form = shownForm();
    const vk::SnapshotLabelLoad loaded =
        vk::loadSnapshotByLabel(form, "$01, 3, 0,\"Limit\",30\r\n$02, 1, 0,\"Limit\",31\r\n");
    EXPECT_EQ(loaded.placed.size(), 2u);
    EXPECT_EQ(vk::snapshotValueText(form, *itemAt(form, 2, 1)), "31");
}

// The file's value of the setting of `label` in a comparison; none where the file gives none.
std::optional<std::string> fileValueOf(const vk::FormComparison& comparison,
                                       const std::string& label) {
    // Returns the first difference carrying this label. "(equal)" marks a label with no
    // difference, kept apart from nullopt, which means the file gives no value.
    for (const vk::FieldDifference& d : comparison.differences())
        if (d.label == label)
            return d.first;
    return "(equal)";
}

// The old file has "Limit" at block $01 byte 3, where the new format now has "Ramp". By label, 30
// reaches "Limit" (default 20), "Ramp" gets nothing from the file, and "Speed rpm" 1500 equals its
// default.
TEST(SnapshotLabelLoad, AComparisonByLabelFindsTheMovedSetting) {
    FormState form = shownForm();
    const std::string old = "$01, 3, 0,\"Limit\",30\r\n$01, 1, 0,\"Speed rpm\",1500\r\n";
    // The model builds a form from the old text by label; the shown form is compared against it.
    const vk::FormComparison byLabel(form, vk::formFromSnapshotByLabel(form.model(), old));
    ASSERT_TRUE(byLabel.ok()) << byLabel.error();
    EXPECT_EQ(fileValueOf(byLabel, "Limit"), "30");
    EXPECT_EQ(fileValueOf(byLabel, "Ramp"), std::nullopt);
    EXPECT_EQ(fileValueOf(byLabel, "Speed rpm"), "(equal)");
    // By place the old line lands in "Ramp".
    const vk::FormComparison byPlace(form, old);
    ASSERT_TRUE(byPlace.ok());
    EXPECT_EQ(fileValueOf(byPlace, "Limit"), std::nullopt);
    EXPECT_EQ(fileValueOf(byPlace, "Ramp"), "30");
}

} // namespace
