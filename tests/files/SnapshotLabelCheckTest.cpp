// The label check of a snapshot: each loaded line's label against the settings at its place.
#include "files/SnapshotLabelCheck.h"
#include "files/SettingLabel.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::FormState;

// Block 1: an edit with a display character, an edit, a check box, a list and a list of group
// choices; "Twin" and "Speed" share byte 1 (one in each of two groups a check box chooses).
const char* const kFormat = R"([Drive]
>1
Speed$:val2:1:0:1000:0
Ramp:val1:3:0:50:9
Brake:check:4:2:0
Mode:select:5:Slow;Fast:Slow
View:selgroup:x:Basic;Expert:Basic
{1:CHECK:4:2
[Twin]
>1
Twin:val2:1:0:1000:0
}
)";

FormState shownForm() {
    FormState form;
    form.load(vk::parseFormat(kFormat, {}));
    form.ShowForm();
    return form;
}

TEST(SettingLabel, BlanksAtTheEndsAndLetterCaseDoNotCount) {
    EXPECT_TRUE(vk::sameSettingLabel("Ramp", " rAMP\t"));
    EXPECT_TRUE(vk::sameSettingLabel("Max speed", "MAX SPEED"));
    EXPECT_FALSE(vk::sameSettingLabel("Max speed", "Max  speed"));
    EXPECT_FALSE(vk::sameSettingLabel("Ramp", "Ramp 2"));
    EXPECT_FALSE(vk::sameSettingLabel("Ramp", ""));
}

TEST(SnapshotLabelCheck, LinesWhoseLabelNamesAnotherSettingAreListed) {
    struct Case {
        const char* name;
        std::string line;
        std::string mismatch; // describeLabelMismatch, empty for none
    };
    const Case cases[] = {
        {"same label", "$01, 3, 0,\"Ramp\",5", ""},
        {"letter case and blanks", "$01, 3, 0,\" rAMP \",5", ""},
        {"another label", "$01, 3, 0,\"Limit\",50",
         "line 1: \"Limit\" in the file, \"Ramp\" at block $01 byte 3"},
        {"without its display character", "$01, 1, 0,\"Speed\",5", ""},
        {"two settings at one place, one named", "$01, 1, 0,\"twin\",5", ""},
        {"two settings at one place, none named", "$01, 1, 0,\"Gain\",5",
         "line 1: \"Gain\" in the file, \"Speed\" or \"Twin\" at block $01 byte 1"},
        {"check box", "$01, 4, 2,\"Brake\",-1", ""},
        {"check box, another label", "$01, 4, 2,\"Reverse\",-1",
         "line 1: \"Reverse\" in the file, \"Brake\" at block $01 byte 4 bit 2"},
        {"list", "$01, 5, 0,\"MODE\",Fast", ""},
        {"list, another label", "$01, 5, 0,\"Sensor\",Fast",
         "line 1: \"Sensor\" in the file, \"Mode\" at block $01 byte 5"},
        {"group choice", "$01,-1, 0,\"View\",Expert", ""},
        {"group choice, another label", "$01,-1, 0,\"Level\",Expert",
         "line 1: \"Level\" in the file, \"View\" at block $01 position -1"},
        {"no setting at its place", "$07, 1, 0,\"Other\",1", ""},
        {"another bit of the check box's byte", "$01, 4, 3,\"Other\",-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormState form = shownForm();
        // Before the load, from the text, and after it, from the lines loaded: the same.
        const auto before = vk::labelMismatches(form, c.line);
        const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, c.line);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        const auto after = vk::labelMismatches(form, loaded);
        EXPECT_EQ(before, after);
        if (c.mismatch.empty()) {
            EXPECT_TRUE(after.empty());
            continue;
        }
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(vk::describeLabelMismatch(after[0]), c.mismatch);
    }
}

// Lines are counted as the load counts them, blank lines included; the load itself still goes
// by place.
TEST(SnapshotLabelCheck, NamesEachLineByItsNumberAndLeavesTheLoadByPlace) {
    FormState form = shownForm();
    const std::string text = "$01, 3, 0,\"Ramp\",5\r\n\r\n$01, 3, 0,\"Limit\",40\r\n"
                             "$01, 5, 0,\"Sensor\",Fast\r\n";
    const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, text);
    ASSERT_TRUE(loaded.ok());
    const auto mismatches = vk::labelMismatches(form, loaded);
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_EQ(mismatches[0].line, 3);
    EXPECT_EQ(mismatches[0].fileLabel, "Limit");
    EXPECT_EQ(mismatches[0].formLabels, std::vector<std::string>{"Ramp"});
    EXPECT_EQ(mismatches[1].line, 4);
    EXPECT_EQ(vk::labelMismatches(form, std::string_view(text)), mismatches);
    EXPECT_EQ(form.value(1).text, "40"); // "Ramp" took the value of "Limit"'s line
    EXPECT_EQ(form.value(3).selected, 1);
}

// A text that stops the load at a bad line: the lines that read are checked all the same.
TEST(SnapshotLabelCheck, TextWithABadLineIsCheckedLineByLine) {
    const FormState form = shownForm();
    const auto mismatches =
        vk::labelMismatches(form, "$01, x, 0,\"Ramp\",5\n$01, 3, 0,\"Limit\",1");
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].line, 2);
}

} // namespace
