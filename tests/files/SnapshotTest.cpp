// Saving and loading the form's values as snapshot text and files.
#include "files/Snapshot.h"
#include "base/IoError.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

using vk::test::itemIndex;

using vk::test::readFile;
using vk::test::writeFile;

using vk::FormState;

// Counts layoutChanged calls, so a test can check that a load stopped by a bad line never lays the
// form out again. Item changes are ignored.
class LayoutCounter : public vk::FormObserver {
public:
    void itemChanged(int) override {}
    void layoutChanged() override { ++layouts; }
    int layouts = 0;
};

// Block 5: an edit, a hidden edit, two check boxes of one byte and a list; block 18: a list,
// and an edit in a group hidden by the "Expert" box, which shares its place with "Speed".
const char* const kForm = R"([Motor]
>5
Max speed:val2:1:0:2000:1200
=Secret:val1:6:0:100:7
Flag:check:3:2:1
Other:check:3:4:0
Expert:check:4:0:0
>18
Mode:select:4:Slow;Fast;Normal mode:Fast
{5:CHECK:4:0
[Expert]
>5
Alt speed:val2:1:0:2000:9
}
)";

// Parses the format with default settings. It then shows the form so that group visibility is
// settled before any snapshot is saved or a placement is read.
void loadForm(FormState& form, const char* format = kForm) {
    form.load(vk::parseFormat(format, {}));
    form.ShowForm();
}

TEST(Snapshot, SaveWritesTheItemsOfShownGroups) {
    FormState form;
    loadForm(form);
    // Block 18 is written in hex as "$12". Check boxes carry their bit and save a set box as -1.
    // The hidden edit "Secret" is saved too. "Alt speed" is absent because the unchecked "Expert"
    // box hides its group. A list is saved by the text of its chosen entry.
    EXPECT_EQ(vk::saveSnapshot(form), "$05, 1, 0,\"Max speed\",1200\r\n"
                                      "$05, 6, 0,\"Secret\",7\r\n"
                                      "$05, 3, 2,\"Flag\",-1\r\n"
                                      "$05, 3, 4,\"Other\",0\r\n"
                                      "$05, 4, 0,\"Expert\",0\r\n"
                                      "$12, 4, 0,\"Mode\",Fast\r\n");
    // With no entry chosen, the list saves an empty value. Checking "Expert" shows the group, so
    // "Alt speed" is written with its own value 9 at the same block and position as "Max speed".
    form.setSelected(itemIndex(form, "Mode"), -1);
    form.setChecked(itemIndex(form, "Expert"), true);
    const std::string text = vk::saveSnapshot(form);
    EXPECT_NE(text.find("$12, 4, 0,\"Mode\",\r\n"), std::string::npos);
    EXPECT_NE(text.find("$05, 1, 0,\"Alt speed\",9\r\n"), std::string::npos);
}

TEST(Snapshot, LoadPutsValuesByBlockAndPosition) {
    FormState form;
    loadForm(form);
    // Lines are matched by block, position and bit, not by label, so "renamed" still fills "Max
    // speed". Blank and whitespace-only lines are skipped. "TRUE" counts as true. The quoted list
    // text matches "Normal mode" despite its case. Block $63 matches no item and is no error. The
    // last line has no line end, and "abc" loads though it is no number.
    const auto result = vk::loadSnapshot(form, "$05, 1, 0,\"renamed\",1500\n"
                                               "\r\n"
                                               "  \t\n"
                                               "$05, 3, 2,\"Flag\",0\r\n"
                                               "$05, 3, 4,\"Other\",TRUE\r\n"
                                               "$12, 4, 0,\"Mode\",\"normal MODE\"\r\n"
                                               "$63, 1, 0,\"Nowhere\",5\r\n"
                                               "$05, 6, 0,\"Secret\",abc");
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(form.value(itemIndex(form, "Max speed")).text, "1500");
    EXPECT_EQ(form.value(itemIndex(form, "Alt speed")).text, "1500"); // hidden group too
    EXPECT_FALSE(form.value(itemIndex(form, "Flag")).checked);
    EXPECT_TRUE(form.value(itemIndex(form, "Other")).checked);
    // "normal MODE" has no exact match, so letter case is ignored and it gives entry 2, "Normal
    // mode".
    EXPECT_EQ(form.value(itemIndex(form, "Mode")).selected, 2);
    EXPECT_EQ(form.value(itemIndex(form, "Secret")).text, "abc");

    // Only the box of the line's bit. A value that names no entry leaves the list's choice as it
    // was and gives it no value: the line is listed, and loads no field.
    const auto noEntry =
        vk::loadSnapshot(form, "$05, 3, 2,\"Flag\",-1\r\n$12, 4, 0,\"Mode\",Medium\r\n");
    // Only Flag, the box at bit 2, takes the -1. Other, at bit 4 of the same byte, stays checked.
    EXPECT_TRUE(form.value(itemIndex(form, "Flag")).checked);
    EXPECT_TRUE(form.value(itemIndex(form, "Other")).checked);
    EXPECT_EQ(form.value(itemIndex(form, "Mode")).selected, 2);
    // The "Mode" line, the second, is the one whose value named no entry.
    EXPECT_EQ(noEntry.noSuchEntry, std::vector<int>{2});
    ASSERT_EQ(noEntry.lines.size(), 2u);
    EXPECT_TRUE(noEntry.lines[1].items.empty());
    // An empty value is a list saved with no entry chosen: the choice goes.
    vk::loadSnapshot(form, "$12, 4, 0,\"Mode\",\r\n");
    EXPECT_EQ(form.value(itemIndex(form, "Mode")).selected, -1);
}

// A list whose entries differ only in letter case, or repeat, comes back as the entry it was
// saved from: the exact text first, and among entries of one text the one shown.
TEST(Snapshot, ListEntryComesBackAsSaved) {
    // Speed's three entries differ only in letter case, and Power repeats "Off" at entries 0 and
    // 2, so matching by text alone could return the wrong entry.
    const char* const format = "[G]\n>5\nSpeed:select:1:Fast;FAST;fast:Fast\n"
                               "Power:select:2:Off;On;Off:On\n";
    FormState form;
    loadForm(form, format);
    for (int entry = 0; entry < 3; ++entry) {
        for (int power = 0; power < 3; ++power) {
            SCOPED_TRACE(std::to_string(entry) + " " + std::to_string(power));
            form.setSelected(0, entry);
            form.setSelected(1, power);
            const std::string saved = vk::saveSnapshot(form);
            // The copy keeps the chosen entries, so each load picks among entries of one text with
            // the saved one shown.
            FormState back = form;
            ASSERT_TRUE(vk::loadSnapshot(back, saved).ok());
            EXPECT_EQ(back.value(0).selected, entry);
            EXPECT_EQ(back.value(1).selected, power);
        }
    }
    // With no exact match, letter case is ignored; entries of one text, none of them shown,
    // give the first.
    EXPECT_EQ(vk::chooseListEntry({"Fast", "FAST"}, "fAsT", -1), 0);
    // The exact text at entry 1 wins over entry 0, which is shown.
    EXPECT_EQ(vk::chooseListEntry({"Fast", "FAST"}, "FAST", 0), 1);
    // Entries 0 and 2 are both "Off" and entry 1 is shown, so the first of them, 0, is taken.
    EXPECT_EQ(vk::chooseListEntry({"Off", "On", "Off"}, "Off", 1), 0);
    // No exact match; ignoring case, entries 0 and 2 match, and the shown entry 2 is kept.
    EXPECT_EQ(vk::chooseListEntry({"Off", "On", "Off"}, "OFF", 2), 2);
    EXPECT_EQ(vk::chooseListEntry({"Off", "On"}, "Medium", 1), -1);
}

TEST(Snapshot, LoadShowsTheFormAtTheEnd) {
    FormState form;
    loadForm(form);
    // This is the group hidden by the "Expert" box, taken from the group of the item inside it.
    const size_t expertBox = static_cast<size_t>(form.items()[itemIndex(form, "Alt speed")].group);
    ASSERT_FALSE(form.placement(expertBox).visible);
    // The load checks "Expert", and the form is shown again once the load ends, so the group
    // becomes visible.
    EXPECT_TRUE(vk::loadSnapshot(form, "$05, 4, 0,\"Expert\",1\r\n").ok());
    EXPECT_TRUE(form.placement(expertBox).visible);
}

TEST(Snapshot, BadLineStopsTheLoadThere) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A line with too few comma-separated fields reports the field index it looked for, 4 or 3. A
    // "$" number with a non-hex digit, a word where a number belongs and a check value that is not
    // boolean each give their own message, prefixed by the line number.
    const Case cases[] = {
        {"$05, 1, 0,\"Max speed\"", "Line 2: List index (4) out of bounds"},
        {"$05, 1, 0", "Line 2: List index (3) out of bounds"},
        {"$0G, 1, 0,\"Max speed\",5", "Line 2: \"$0G\" is an invalid integer"},
        {"$05, one, 0,\"Max speed\",5", "Line 2: \"one\" is an invalid integer"},
        {"$05, 3, 2,\"Flag\",yes", "Line 2: \"yes\" is not a valid boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FormState form;
        loadForm(form);
        LayoutCounter counter;
        form.setObserver(&counter);
        // The first line loads before the bad second line. The third line would set "Max speed" to
        // 3 but is never reached.
        const auto result = vk::loadSnapshot(form, std::string("$05, 6, 0,\"Secret\",42\r\n") +
                                                       c.line + "\r\n$05, 1, 0,\"x\",3\r\n");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.line, 2);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(form.value(itemIndex(form, "Secret")).text, "42");
        EXPECT_EQ(form.value(itemIndex(form, "Max speed")).text, "1200");
        // A load stopped by an error does not show the form again, so no layout change is
        // reported.
        EXPECT_EQ(counter.layouts, 0);
        form.setObserver(nullptr);
    }
}

TEST(Snapshot, EveryShownValueSurvivesAFile) {
    // Labels, values and list entries hold commas, quotes, tabs, leading blanks and an empty text,
    // all of which must survive quoting in the file.
    const char* const format = R"([Values]
>1
Speed, max:val2:1
Say "hi":val1:3
Note:val1:4
Empty:val1:5
On:check:6:7:1
Mode:select:2:Normal mode;A,B;"quoted";  lead
)";
    FormState form;
    loadForm(form, format);
    form.setText(itemIndex(form, "Speed, max"), "12 34");
    form.setText(itemIndex(form, "Say \"hi\""), "a,b \"c\"");
    form.setText(itemIndex(form, "Note"), "\"quoted\", with blanks\t");
    form.setText(itemIndex(form, "Empty"), "");
    const size_t mode = itemIndex(form, "Mode");
    const vk::test::TempFolder dir;
    const std::string path = dir.file("board.fmc");
    for (int entry = 0; entry < static_cast<int>(form.items()[mode].entries.size()); ++entry) {
        SCOPED_TRACE(entry);
        form.setSelected(mode, entry);
        // The file holds exactly the saved snapshot text, with nothing added.
        vk::saveSnapshotFile(form, path);
        EXPECT_EQ(readFile(path), vk::saveSnapshot(form));

        FormState other;
        loadForm(other, format);
        // The target form starts with values that differ from the source, so any item the load
        // skipped would fail the comparison below.
        other.setText(itemIndex(other, "Empty"), "99");
        other.setChecked(itemIndex(other, "On"), false);
        other.setSelected(mode, -1);
        const auto result = vk::loadSnapshotFile(other, path);
        ASSERT_TRUE(result.ok()) << result.error;
        for (size_t i = 0; i < form.items().size(); ++i) {
            EXPECT_EQ(other.value(i).text, form.value(i).text) << form.items()[i].label;
            EXPECT_EQ(other.value(i).checked, form.value(i).checked) << form.items()[i].label;
            EXPECT_EQ(other.value(i).selected, form.value(i).selected) << form.items()[i].label;
        }
    }
}

TEST(Snapshot, HandEditedFixtureFile) {
    FormState form;
    loadForm(form);
    // The fixture stops at its fifth line. Values from earlier lines are kept, and "Secret" keeps
    // its default 7.
    const auto result = vk::loadSnapshotFile(form, VK_TEST_DATA "/snapshot/hand-edited.fmc");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.line, 5);
    EXPECT_EQ(form.value(itemIndex(form, "Max speed")).text, "800");
    EXPECT_FALSE(form.value(itemIndex(form, "Flag")).checked);
    EXPECT_EQ(form.value(itemIndex(form, "Mode")).selected, 0);
    EXPECT_EQ(form.value(itemIndex(form, "Secret")).text, "7"); // after the bad line
}

TEST(Snapshot, FileErrorsNameTheFile) {
    FormState form;
    loadForm(form);
    const vk::test::TempFolder dir;
    const std::string missing = dir.file("missing.fmc");
    // Both a missing file on load and a missing folder on save raise IoError, and the message
    // holds the path.
    try {
        vk::loadSnapshotFile(form, missing);
        FAIL() << "no error";
    } catch (const vk::IoError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos);
    }
    const std::string noFolder = dir.file("no-folder/x.fmc");
    try {
        vk::saveSnapshotFile(form, noFolder);
        FAIL() << "no error";
    } catch (const vk::IoError& error) {
        EXPECT_NE(std::string(error.what()).find(noFolder), std::string::npos);
    }
    // The failed load changed no value.
    EXPECT_EQ(form.value(itemIndex(form, "Max speed")).text, "1200");
}

} // namespace
