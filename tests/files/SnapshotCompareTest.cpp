// Field-by-field comparison of snapshot texts through one form.
#include "files/SnapshotCompare.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vk::FieldDifference;

// Block 5: an edit, two check boxes of one byte (the second a selector); block 18: a list; the
// group "Expert", shown by the selector, holds an edit of block 6; a list of group choices
// shows the group "Extra" with an edit of block 7.
const char* const kForm = R"([Motor]
>5
Max speed:val2:1:0:2000:1200
Flag:check:3:2:1
Expert:check:4:0:0
>18
Mode:select:4:Slow;Fast;Normal mode:Fast
Panel:selgroup:0:Basic;Extra:Basic
{5:CHECK:4:0
[Expert]
>6
Boost:val1:1:0:100:9
}
{18:SEL:-1:EXTRA
[Extra]
>7
Trim:val1:2:0:100:3
}
)";

const std::string kBase = "$05, 1, 0,\"Max speed\",1200\r\n"
                          "$05, 3, 2,\"Flag\",-1\r\n"
                          "$05, 4, 0,\"Expert\",0\r\n"
                          "$12, 4, 0,\"Mode\",Fast\r\n";

std::vector<FieldDifference> compare(const std::string& a, const std::string& b) {
    const vk::FormModel model = vk::parseFormat(kForm, {});
    const vk::SnapshotForm first = vk::formFromSnapshot(model, a);
    const vk::SnapshotForm second = vk::formFromSnapshot(model, b);
    EXPECT_TRUE(first.load.ok()) << first.load.error;
    EXPECT_TRUE(second.load.ok()) << second.load.error;
    return vk::compareFields({first.form, first.given}, {second.form, second.given});
}

FieldDifference difference(size_t item, int32_t block, int32_t pos, int32_t bit,
                           const std::string& label, std::optional<std::string> first,
                           std::optional<std::string> second) {
    return FieldDifference{item, block, pos, bit, label, std::move(first), std::move(second)};
}

TEST(SnapshotCompare, FindsEachDifferingField) {
    struct Case {
        const char* name;
        std::string second;
        std::vector<FieldDifference> expected;
    };
    const std::vector<Case> cases = {
        {"same lines", kBase, {}},
        {"same number in another notation, lines in another order",
         "$12, 4, 0,\"Mode\",fast\r\n$05, 3, 2,\"Flag\",TRUE\r\n$05, 1, 0,\"x\",$4B0\r\n"
         "$05, 4, 0,\"Expert\",0\r\n",
         {}},
        {"an edit, a check box and a list differ",
         "$05, 1, 0,\"Max speed\",1100\r\n$05, 3, 2,\"Flag\",0\r\n$05, 4, 0,\"Expert\",0\r\n"
         "$12, 4, 0,\"Mode\",Slow\r\n",
         {difference(0, 5, 1, 0, "Max speed", "1200", "1100"),
          difference(1, 5, 3, 2, "Flag", "-1", "0"),
          difference(3, 18, 4, 0, "Mode", "Fast", "Slow")}},
        {"a text that is no number against a number",
         "$05, 1, 0,\"Max speed\",12x\r\n$05, 3, 2,\"Flag\",-1\r\n$05, 4, 0,\"Expert\",0\r\n"
         "$12, 4, 0,\"Mode\",Fast\r\n",
         {difference(0, 5, 1, 0, "Max speed", "1200", "12x")}},
        {"a field the second file does not name, lines of other blocks skipped",
         "$05, 1, 0,\"Max speed\",1200\r\n$05, 3, 2,\"Flag\",-1\r\n$05, 4, 0,\"Expert\",0\r\n"
         "$40, 1, 0,\"Elsewhere\",5\r\n",
         {difference(3, 18, 4, 0, "Mode", "Fast", std::nullopt)}},
        {"a selector that shows a group in the second only",
         "$05, 1, 0,\"Max speed\",1200\r\n$05, 3, 2,\"Flag\",-1\r\n$05, 4, 0,\"Expert\",-1\r\n"
         "$12, 4, 0,\"Mode\",Fast\r\n$06, 1, 0,\"Boost\",9\r\n",
         {difference(2, 5, 4, 0, "Expert", "0", "-1"),
          difference(5, 6, 1, 0, "Boost", std::nullopt, "9")}},
        {"a line for a group the second file's selector hides is not compared",
         kBase + "$06, 1, 0,\"Boost\",50\r\n",
         {}},
        {"a list of group choices is not compared, the group it shows is",
         kBase + "$12,-1, 0,\"Panel\",Extra\r\n$07, 2, 0,\"Trim\",3\r\n",
         {difference(6, 7, 2, 0, "Trim", std::nullopt, "3")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare(kBase, c.second), c.expected) << c.name;
}

// Numbers compare by the bytes a write puts in the message: the texts a read shows, the
// 32-bit patterns older files hold and plain numbers of the same bytes are equal; a number the
// bytes cannot carry is not.
TEST(SnapshotCompare, NumbersCompareByTheirBytes) {
    const vk::FormModel model =
        vk::parseFormat("[G]\n>5\nHex$:val1:1:0:255\nLevel:val1:2:-128:127\n"
                        "Wide%:val2:3:-32768:32767\n",
                        {});
    struct Case {
        const char* hex;
        const char* level;
        const char* wide;
    };
    const auto equal = [&](const Case& a, const Case& b) {
        const auto text = [](const Case& c) {
            return std::string("$05, 1, 0,\"Hex\",") + c.hex + "\r\n$05, 2, 0,\"Level\"," +
                   c.level + "\r\n$05, 3, 0,\"Wide\"," + c.wide + "\r\n";
        };
        const vk::SnapshotForm first = vk::formFromSnapshot(model, text(a));
        const vk::SnapshotForm second = vk::formFromSnapshot(model, text(b));
        return vk::compareFields({first.form, first.given}, {second.form, second.given});
    };
    const Case read{"$FF", "-1", "%1111111111111110"};
    EXPECT_TRUE(equal(read, {"$FFFFFFFF", "$FFFFFFFF", "-2"}).empty());
    EXPECT_TRUE(equal(read, {"255", "-1", "$FFFE"}).empty());
    EXPECT_TRUE(equal(read, {"-1", "-1", "65534"}).empty());
    // 255 in a one-byte decimal field would reach the board as -1: it differs from -1.
    EXPECT_EQ(equal(read, {"$FF", "255", "%1111111111111110"}),
              std::vector<FieldDifference>{difference(1, 5, 2, 0, "Level", "-1", "255")});
    EXPECT_TRUE(equal(read, {"$FF", "$FF", "%1111111111111110"}).empty());
    EXPECT_EQ(equal(read, {"$FE", "$FE", "%1111111111111111"}),
              (std::vector<FieldDifference>{
                  difference(0, 5, 1, 0, "Hex", "$FF", "$FE"),
                  difference(1, 5, 2, 0, "Level", "-1", "$FE"),
                  difference(2, 5, 3, 0, "Wide", "%1111111111111110", "%1111111111111111")}));
}

TEST(SnapshotCompare, ItemsNamedByTheLoadedLinesOnly) {
    const vk::FormModel model = vk::parseFormat(kForm, {});
    // The load stops at the empty-field line: what came before it counts.
    const vk::SnapshotForm side = vk::formFromSnapshot(
        model, "$05, 1, 0,\"Max speed\",7\r\n$05\r\n$12, 4, 0,\"Mode\",Slow\r\n");
    EXPECT_FALSE(side.load.ok());
    EXPECT_EQ(side.given, (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(side.form.value(0).text, "7");
}

} // namespace
