// What a write checks before it sends anything: where each value comes from, whether
// it fits its item, and what it says about a write that stopped part-way.
#include "exchange/WriteChecks.h"
#include "exchange/WriteValueCheck.h"
#include "files/Snapshot.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

namespace {

const char* const kFormat = R"([Main]
>5
Speed:val2:1:0:1000:300
Brake:check:3:0:1
Invert:check:3:3:0
Mode:select:4:Slow;Fast;Turbo:Fast
View:selgroup:x:Basic;Expert:Basic
{5:SEL:4:TURBO
[Turbo]
>6
Boost:val1:1:0:100:42
}
>7
)";

vk::FormState shownForm() {
    vk::FormState form;
    form.load(vk::parseFormat(kFormat, {}));
    form.ShowForm();
    return form;
}

TEST(WriteChecks, EveryValueSentNeedsALineAndEveryLineAShownItem) {
    struct Case {
        std::string snapshot;
        std::vector<std::string> problems;
    };
    const std::string speed = "$05, 1, 0,\"Speed\",5\r\n";
    const std::string brake = "$05, 3, 0,\"Brake\",-1\r\n";
    const std::string invert = "$05, 3, 3,\"Invert\",0\r\n";
    const std::string mode = "$05, 4, 0,\"Mode\",Fast\r\n";
    const Case cases[] = {
        {speed + brake + invert + mode, {}},
        // The group choice is not written: it needs no line.
        {speed + brake + invert + mode + "$05,-1, 0,\"View\",Expert\r\n", {}},
        {"",
         {"\"Speed\" (block $05, byte 1) has no line in the file",
          "\"Brake\" (block $05, byte 3, bit 0) has no line in the file",
          "\"Invert\" (block $05, byte 3, bit 3) has no line in the file",
          "\"Mode\" (block $05, byte 4) has no line in the file"}},
        // Another board's line, a bit that no check box has, an item the form does not show.
        {speed + brake + invert + mode + "$50, 1, 0,\"Other\",1\r\n$05, 3, 5,\"Bit5\",0\r\n" +
             "$06, 1, 0,\"Boost\",7\r\n",
         {"line 5 names no item of the format file", "line 6 names no item of the format file",
          "line 7 names only items that the form does not show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        vk::FormState form = shownForm();
        const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, c.snapshot);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(vk::snapshotSourceProblems(form, loaded), c.problems);
    }
    // With the board's values for what the file leaves out, only the lines count.
    vk::FormState form = shownForm();
    const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, speed);
    std::vector<bool> fromBoard(form.items().size(), true);
    EXPECT_TRUE(vk::snapshotSourceProblems(form, loaded, &fromBoard).empty());
    fromBoard[1] = false;
    EXPECT_EQ(vk::snapshotSourceProblems(form, loaded, &fromBoard),
              std::vector<std::string>{"\"Brake\" (block $05, byte 3, bit 0) has no line in the "
                                       "file and no value read from the board"});
}

TEST(WriteChecks, ValuesOutsideTheirRangeOrBytesAreNamed) {
    struct Case {
        const char* line; // item line of a format file
        const char* text;
        const char* problem; // part of the problem, or "" for none
    };
    const Case cases[] = {
        {"Pole pairs:val1:3:1:32:4", "40", "lies outside its range 1 to 32"},
        // Beyond its bytes and outside its range: beyond its bytes, everywhere.
        {"Pole pairs:val1:3:1:32:4", "200",
         "does not fit its 1 byte: it would reach the board as -56"},
        {"Pole pairs:val1:3:1:32:4", "32", ""},
        {"Rated current:val2:4:100:30000", "4294969796", "would reach the board as 2500"},
        {"Any:val1:1", "200", "does not fit its 1 byte: it would reach the board as -56"},
        {"Any:val1:1", "-128", ""},
        {"Any:val2:1", "-32769", "would reach the board as 32767"},
        {"Any:val3:1", "-1", "would reach the board as 16777215"},
        {"Any:val3:1", "16777215", ""},
        {"Any:val4:1", "4294967295", "would reach the board as -1"},
        {"Any:val4:1", "-2147483647", ""},
        // A hexadecimal or binary field takes the unsigned value of its bytes, and the 32-bit
        // pattern that a read of a negative byte shows.
        {"Hex$:val1:1", "$FF", ""},
        {"Hex$:val1:1", "$FFFFFFFF", ""},
        {"Hex$:val1:1", "$1FF", "would reach the board as -1"},
        {"Hex$:val4:1", "$FFFFFFFF", ""},
        {"Hex$:val4:1", "$1FFFFFFFF", "does not fit"},
        {"Bits%:val1:1", "%11111111", ""},
        // The pattern of a "$" or "%" field's bytes is in range when the bytes are, read with
        // or without sign: what a read shows is written back whatever the range's sign.
        {"Hex$:val1:1:0:255", "$FF", ""},
        {"Hex$:val1:1:0:255", "$FFFFFFFF", ""}, // as a read of the byte $FF once showed it
        {"Hex$:val1:1:-128:127", "$FF", ""},
        {"Hex$:val1:1:-128:127", "$FFFFFFFF", ""},
        {"Bits%:val1:1:-128:127", "%11111110", ""},
        {"Bits%:val1:1:0:255", "%11111110", ""},
        {"Hex$:val2:1:-32768:32767", "$8000", ""},
        {"Hex$:val2:1:0:65535", "$FFFF", ""},
        {"Hex$:val1:1:0:100", "$FF", "is 255, or -1 signed, which lies outside its range 0 to 100"},
        {"Hex$:val1:1:-128:127", "$00FF", "lies outside its range -128 to 127"},
        // A decimal field says how it takes a pattern, and what its bytes can hold.
        {"Level:val1:1:0:255", "$FFFFFFFF",
         "is -1 here, which lies outside its range 0 to 255 (its 1 byte holds -128 to 127)"},
        {"Level:val1:1", "$FFFFFFFF", ""},
        {"Level:val1:1", "$FF", ""}, // the byte $FF, which this field reads as -1
        {"Level:val1:1:0:255", "$FF",
         "is -1 here, which lies outside its range 0 to 255 (its 1 byte holds -128 to 127)"},
        {"Level:val1:1", "$0FF", "does not fit its 1 byte: it would reach the board as -1"},
        {"Any:val4:1", "18446744073709551615", "does not fit"},
        {"Any:val1:1", "abc", ""}, // no number: the completeness check's business
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.text);
        const vk::FormModel model = vk::parseFormat(std::string("[G]\n>1\n") + c.line, {});
        ASSERT_EQ(model.items.size(), 1u);
        const std::string problem = vk::writeValueProblem(model.items[0], c.text);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// Of the values a write must not send as they stand, those the bytes cannot carry are told from
// those that only lie outside their range: the first never go, the second may with the user's
// yes. A value beyond its bytes counts as such even where its range would let it in, or where
// it lies outside its range too.
TEST(WriteChecks, ValuesBeyondTheirBytesAreToldFromValuesOutsideTheirRange) {
    using Fault = vk::WriteValueFault;
    struct Case {
        const char* line;
        const char* text;
        Fault fault;
    };
    const Case cases[] = {
        {"Delay:val2:1:100:30000", "150", Fault::None},
        {"Delay:val2:1:100:30000", "50", Fault::OutOfRange},
        {"Delay:val2:1:100:30000", "40000", Fault::BeyondBytes},
        {"Wide:val2:1:0:100000", "70000", Fault::BeyondBytes},
        {"Level:val1:1:0:100", "$FF", Fault::OutOfRange}, // the byte $FF, -1 here
        {"Level:val1:1:0:100", "$1FF", Fault::BeyondBytes},
        {"Any:val1:1", "abc", Fault::None},
        {"On:check:1:0", "1", Fault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.text);
        const vk::FormModel model = vk::parseFormat(std::string("[G]\n>1\n") + c.line, {});
        ASSERT_EQ(model.items.size(), 1u);
        EXPECT_EQ(vk::writeValueFault(model.items[0], c.text), c.fault);
        EXPECT_EQ(vk::writeValueProblem(model.items[0], c.text).empty(), c.fault == Fault::None);
    }
    EXPECT_EQ(vk::bytesHoldText(vk::parseFormat("[G]\n>1\nDelay:val2:1\n", {}).items[0]),
              "its 2 bytes hold -32768 to 32767");
}

TEST(WriteChecks, TwoLinesForOneFieldAreNamed) {
    vk::FormState form = shownForm();
    const std::string text = "$05, 1, 0,\"Speed\",5\r\n"
                             "$05, 3, 0,\"Brake\",-1\r\n"
                             "$05, 3, 3,\"Invert\",0\r\n"
                             "$05, 4, 0,\"Mode\",Fast\r\n"
                             "$05, 1, 0,\"Speed\",7\r\n"     // another value: named
                             "$05, 3, 0,\"Brake\",TRUE\r\n"  // the same state: not named
                             "$05, 1, 0,\"Speed\",$0007\r\n" // the same bytes: not named
                             "$05, 3, 3,\"Invert\",1\r\n";   // the other bit's box
    const vk::SnapshotLoadResult loaded = vk::loadSnapshot(form, text);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(vk::snapshotConflicts(form, loaded),
              (std::vector<std::string>{
                  "lines 1 and 5 both give \"Speed\" (block $05, byte 1) a value: 5, then 7; "
                  "line 5's stands",
                  "lines 3 and 8 both give \"Invert\" (block $05, byte 3, bit 3) a value: 0, "
                  "then 1; line 8's stands"}));
    EXPECT_EQ(form.value(0).text, "$0007");
    EXPECT_TRUE(form.value(2).checked);
    // Without a second line for a field there is nothing to name.
    vk::FormState plain = shownForm();
    EXPECT_TRUE(vk::snapshotConflicts(plain, vk::loadSnapshot(plain, text.substr(0, 88))).empty());
}

TEST(WriteChecks, UnfinishedWriteSaysWhatTheBoardHolds) {
    vk::FormState form = shownForm();
    // Block 6 stands in a hidden group and block 7 has no item: neither is ever sent.
    EXPECT_EQ(vk::unfinishedWriteLines(form, {5}, {}),
              std::vector<std::string>{"blocks sent without confirmation: $05"});
    form.setSelected(3, 2); // Turbo shows block 6
    EXPECT_EQ(
        vk::unfinishedWriteLines(form, {5}, {5}),
        (std::vector<std::string>{"blocks confirmed by the board: $05", "blocks never sent: $06"}));
}

} // namespace
