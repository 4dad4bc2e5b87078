/*
 * Runs format texts through parseFormat and checks the FormModel that comes back: its items with
 * their fields and layout rectangles, groups, blocks, selectors, settings, and the issues listed
 * by line and severity. The helpers parse with either a default or a carried FormatSettings, put a
 * single item line under group "[G]" and block 5, and count only error-severity issues. Some tests
 * pass in settings from an earlier parse to check which of them survive and which are reset. The
 * last test checks that a file that cannot be read raises IoError.
 */
#include "format/FormatParser.h"
#include "base/IoError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using vk::FormModel;
using vk::ParseIssue;
using vk::ValueControl;

// When carried is left out, the parse starts from a value-initialised FormatSettings, and those
// defaults are what the settings tests compare against.
FormModel parse(const std::string& text, const vk::FormatSettings& carried = {}) {
    return vk::parseFormat(text, carried);
}

// One item line inside a group and a block.
FormModel parseItem(const std::string& line) {
    return parse("[G]\n>5\n" + line + "\n");
}

// Warnings are not counted, so a skipped line that only raises a warning still gives 0 here.
int errorCount(const FormModel& m) {
    int n = 0;
    for (const auto& i : m.issues)
        n += i.severity == ParseIssue::Severity::Error;
    return n;
}

// One expected item per line: pos is compared with BLOCKPOS and bit with BYTEPOS, and def and
// valtype are compared as strings.
struct ItemCase {
    const char* line;
    const char* label;
    ValueControl control;
    int size, pos, bit, min, max;
    const char* def;
    const char* valtype;
    bool hidden;
};

// These are the range bounds an item gets when its line supplies none. kMin is -2147483647, not
// INT32_MIN.
constexpr int kMin = -2147483647;
constexpr int kMax = 2147483647;

// The rows show several rules: "$10" and "x20" are read as hex bounds 16 and 32; the default " 7 "
// keeps its blanks; a "$" or "%" at the end of a label moves into VALTYPE; a leading "=" sets
// HIDDEN; selgroup gets BLOCKPOS -1; and the unreadable position "z" gives 0.
TEST(FormatParser, ItemLineFields) {
    const ItemCase cases[] = {
        {"Speed:val2:3:0:100:50", "Speed", ValueControl::Edit, 2, 3, 0, 0, 100, "50", "", false},
        {"Speed:val2:3:0:100", "Speed", ValueControl::Edit, 2, 3, 0, 0, 100, "", "", false},
        {"Speed:val2:3", "Speed", ValueControl::Edit, 2, 3, 0, kMin, kMax, "", "", false},
        {"Speed:val2:3:", "Speed", ValueControl::Edit, 2, 3, 0, kMin, kMax, "", "", false},
        {"Speed:val2:3:5", "Speed", ValueControl::Edit, 2, 3, 0, kMin, kMax, "5", "", false},
        {"Speed:val2:3:50", "Speed", ValueControl::Edit, 2, 3, 0, kMin, 50, "", "", false},
        {"Speed:val2:3::100", "Speed", ValueControl::Edit, 2, 3, 0, kMin, 100, "", "", false},
        {"Speed$:val1:2:0:255:0", "Speed", ValueControl::Edit, 1, 2, 0, 0, 255, "0", "$", false},
        {"Bits%:val1:2", "Bits", ValueControl::Edit, 1, 2, 0, kMin, kMax, "", "%", false},
        {"=Speed:val2:3:0:100", "Speed", ValueControl::Edit, 2, 3, 0, 0, 100, "", "", true},
        {"Gain:val2:3:$10:x20: 7 ", "Gain", ValueControl::Edit, 2, 3, 0, 16, 32, " 7 ", "", false},
        {"Enable:check:3:2:1", "Enable", ValueControl::Check, 0, 3, 2, kMin, kMax, "1", "", false},
        {"Enable:check:3:2:0", "Enable", ValueControl::Check, 0, 3, 2, kMin, kMax, "0", "", false},
        {"Enable:check:3:q", "Enable", ValueControl::Check, 0, 3, 0, kMin, kMax, "", "", false},
        {"Mode:select:4:Off;Slow;Fast:Slow", "Mode", ValueControl::List, 0, 4, 0, kMin, kMax,
         "Slow", "", false},
        {"Mode:selgroup:0:A;B:A", "Mode", ValueControl::List, 0, -1, 0, kMin, kMax, "A", "", false},
        {"Pos:val1:z:1:2", "Pos", ValueControl::Edit, 1, 0, 0, 1, 2, "", "", false},
    };
    // Every row has to produce exactly one item with no error, whether or not a warning is also
    // raised.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const FormModel m = parseItem(c.line);
        ASSERT_EQ(m.items.size(), 1u);
        EXPECT_EQ(errorCount(m), 0);
        const vk::TItem& it = m.items[0];
        EXPECT_EQ(it.label, c.label);
        EXPECT_EQ(it.control, c.control);
        EXPECT_EQ(it.SIZE, c.size);
        EXPECT_EQ(it.BLOCKPOS, c.pos);
        EXPECT_EQ(it.BYTEPOS, c.bit);
        EXPECT_EQ(it.RANGE.MIN, c.min);
        EXPECT_EQ(it.RANGE.MAX, c.max);
        EXPECT_EQ(it.DEF_VAL, c.def);
        EXPECT_EQ(it.VALTYPE, c.valtype);
        EXPECT_EQ(it.HIDDEN, c.hidden);
        EXPECT_EQ(it.BLOCKNUM, 5);
        EXPECT_EQ(it.group, 0);
        EXPECT_EQ(it.line, 3);
    }
}

// Entries are split on ';'. An empty entry in the middle is kept, but a trailing ';' adds nothing.
TEST(FormatParser, EntryLists) {
    EXPECT_EQ(parseItem("M:select:4:Off;Slow;Fast").items[0].entries,
              (std::vector<std::string>{"Off", "Slow", "Fast"}));
    EXPECT_EQ(parseItem("M:select:4:A;;B").items[0].entries,
              (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(parseItem("M:select:4:A;B;").items[0].entries, (std::vector<std::string>{"A", "B"}));
}

// Lines here fall into two kinds: those dropped with only a warning, and those reported as errors.
TEST(FormatParser, LinesSkippedOrReported) {
    // Skipped with a warning (the check's table of dropped lines): no effect, no error.
    for (const char* line : {"Speed:val", "Speed:valq:1", "NoColon", "   ", ":val2:1"}) {
        const FormModel m = parseItem(line);
        EXPECT_TRUE(m.items.empty()) << line;
        EXPECT_EQ(errorCount(m), 0) << line;
    }
    // Reported with their line number; unknown types leave nothing in the form.
    for (const char* line : {"Speed:text:1", "Speed:Val2:1", "X:", "X::1"}) {
        const FormModel m = parseItem(line);
        EXPECT_TRUE(m.items.empty()) << line;
        ASSERT_EQ(errorCount(m), 1) << line;
        EXPECT_EQ(m.issues[0].line, 3) << line;
    }
    // A type beginning with "sel" still gets an (empty) list, and is reported.
    const FormModel sel = parseItem("Mode:selx:4:A;B");
    ASSERT_EQ(sel.items.size(), 1u);
    EXPECT_TRUE(sel.items[0].entries.empty());
    EXPECT_EQ(errorCount(sel), 1);
}

// A control character inside a setting or block line (a NUL, say) is an error naming the line,
// and the line is skipped whole: "!T1\0" sets no interval, ">$1\0 2" starts no block.
TEST(FormatParser, ControlCharacterInASettingOrBlockLineIsAnError) {
    // line is a std::string so that the NUL survives; the cases build it with an explicit length.
    struct Case {
        std::string line;
        const char* message;
    };
    // Characters are counted from 1: in ">$1\0 2" the NUL is character 4.
    const Case cases[] = {
        {std::string(">$1\0 2", 6), "control character \\x00 at character 4 of a block line; the "
                                    "line is skipped, and the items after it stay in block $05"},
        {std::string("!T1\0", 4), "control character \\x00 at character 4 of a setting line"},
        {"!C2\x1b", "control character \\x1B at character 4 of a setting line"},
        {"<12\x7f", "control character \\x7F at character 4 of a read offset line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const FormModel m = parse("[G]\n>5\nA:val1:1\n" + c.line + "\nB:val1:2\n");
        ASSERT_EQ(errorCount(m), 1);
        EXPECT_EQ(m.issues[0].line, 4);
        EXPECT_EQ(m.issues[0].message.rfind(c.message, 0), 0u) << m.issues[0].message;
        // Only block 5 exists and the settings keep their defaults of 100, 20 and 128, which shows
        // the bad line had no effect.
        EXPECT_EQ(m.blocks, (std::vector<int32_t>{5}));
        EXPECT_EQ(m.settings.timerInterval, 100);
        EXPECT_EQ(m.settings.REC_REPEAT, 20);
        EXPECT_EQ(m.settings.READOFFSET, 128);
    }
    // A tab is a blank, as before.
    for (const ParseIssue& issue : parse("!T50\t\n[G]\n>5\t\nA:val1:1\n").issues)
        EXPECT_EQ(issue.message.find("control character"), std::string::npos) << issue.message;
}

TEST(FormatParser, ItemsNeedAGroupAndABlock) {
    const FormModel m = parse("A:val1:1\n[G]\nB:val1:1\n>3\nC:val1:1\n&item\n");
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].label, "C");
    ASSERT_EQ(errorCount(m), 2);
    EXPECT_EQ(m.issues[0].line, 1);
    EXPECT_EQ(m.issues[1].line, 3);
    EXPECT_EQ(errorCount(parse("&item\n")), 1);
}

TEST(FormatParser, ItemsOutsideTheMessageAreWarnedAbout) {
    const FormModel m = parse("[G]\n>1\nA:val2:6\nB:val4:3\nC:check:0:1\nD:select:7:x\nE:val4:3\n");
    std::vector<int> warned;
    for (const auto& i : m.issues) {
        EXPECT_EQ(i.severity, ParseIssue::Severity::Warning);
        warned.push_back(i.line);
    }
    EXPECT_EQ(warned, (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(m.items.size(), 5u); // kept in the form, skipped by the exchange
}

// "!v" in lower case sets VELMARKODEV from hex, "!D7" leaves READ_ON_CONNECT false, "<0" sets
// READOFFSET to 0, and the header after "@" keeps its blanks.
TEST(FormatParser, SettingLines) {
    const FormModel m = parse("!v$04D8\n!P1240\n!R30\n!T50\n!C5\n!D7\n!X9\n<0\n@ Motor board \n");
    EXPECT_EQ(m.settings.VELMARKODEV, 0x04D8);
    EXPECT_EQ(m.settings.VELMARKOPROD, 1240);
    EXPECT_EQ(m.settings.REPEAT_TIME, 30);
    EXPECT_FALSE(m.settings.READ_ON_CONNECT);
    EXPECT_EQ(m.settings.timerInterval, 50);
    EXPECT_EQ(m.settings.REC_REPEAT, 5);
    EXPECT_EQ(m.settings.READOFFSET, 0);
    EXPECT_EQ(m.settings.HEADERSTR, " Motor board ");

    // "!RC" sets READ_ON_CONNECT with REPEAT_TIME 0. "!V" and "!V12 " are not numbers, so
    // VELMARKODEV stays 0. "<x" keeps READOFFSET at 128, and ">y" starts no block.
    const FormModel rc = parse("!RC\n!V\n!V12 \n<x\n>y\n");
    EXPECT_TRUE(rc.settings.READ_ON_CONNECT);
    EXPECT_EQ(rc.settings.REPEAT_TIME, 0);
    EXPECT_EQ(rc.settings.VELMARKODEV, 0);
    EXPECT_EQ(rc.settings.READOFFSET, 128);
    EXPECT_TRUE(rc.blocks.empty());
}

// The device and product numbers, the header, the read offset and the selector key carry over from
// the earlier parse, and the key becomes the first group's GROUPID. The repeat, timer and
// read-on-connect settings reset to 20, 100, 0 and false.
TEST(FormatParser, WhatAParseCarriesOverAndWhatItResets) {
    vk::FormatSettings carried;
    carried.VELMARKODEV = 1;
    carried.VELMARKOPROD = 2;
    carried.HEADERSTR = "old";
    carried.READOFFSET = 64;
    carried.selectorKey = "FAST";
    carried.REC_REPEAT = 3;
    carried.timerInterval = 7;
    carried.REPEAT_TIME = 9;
    carried.READ_ON_CONNECT = true;
    const FormModel m = parse("[G]\n", carried);
    EXPECT_EQ(m.settings.VELMARKODEV, 1);
    EXPECT_EQ(m.settings.VELMARKOPROD, 2);
    EXPECT_EQ(m.settings.HEADERSTR, "old");
    EXPECT_EQ(m.settings.READOFFSET, 64);
    EXPECT_EQ(m.groups[0].GROUPID, "FAST");
    EXPECT_EQ(m.settings.REC_REPEAT, 20);
    EXPECT_EQ(m.settings.timerInterval, 100);
    EXPECT_EQ(m.settings.REPEAT_TIME, 0);
    EXPECT_FALSE(m.settings.READ_ON_CONNECT);
}

// "[Moto" without its closing bracket loses its last character and becomes "Mot". Lines starting
// with a blank, "  &Group " and " [x]", are neither layout nor group lines, so only 3 groups are
// made. The repeated ">1" is kept twice.
TEST(FormatParser, GroupsBlocksAndLayoutLines) {
    const FormModel m = parse("[Motor]\n>1\n>1\n[Moto\n  &Group \n[Second]\n&column\n [x]\n");
    ASSERT_EQ(m.groups.size(), 3u);
    EXPECT_EQ(m.groups[0].caption, "Motor");
    EXPECT_EQ(m.groups[1].caption, "Mot");
    EXPECT_EQ(m.groups[0].COL, 0);
    EXPECT_EQ(m.groups[2].COL, 0); // "  &Group" starts with a blank: an item line, ignored
    EXPECT_EQ(m.blocks, (std::vector<int32_t>{1, 1}));
    // "&Group " after [A] puts the next group, [B], into column 1.
    const FormModel cols = parse("[A]\n&Group \n[B]\n& item\n");
    EXPECT_EQ(cols.groups[1].COL, 1);
}

// "FAST}" keeps its brace. A lone "}" clears the key for [B]. "{5:CHECK:3:2" gives [C] the key "
// 532-1". The "other" kind leaves SLOW in place. Lines with a bad field record no selector, which
// leaves 3, their kinds in upper case.
TEST(FormatParser, SelectorLinesAndScopes) {
    const FormModel m = parse("{5:SEL:3:FAST}\n[A]\n}\n[B]\n{5:check:3:2}\n{5:CHECK:3:2\n[C]\n"
                              "{5:SEL:3:SLOW\n[D]\n{6:other:1:X\n[E]\n{x:SEL:1:Y\n{5:SEL\n");
    ASSERT_EQ(m.groups.size(), 5u);
    EXPECT_EQ(m.groups[0].GROUPID, "FAST}");
    EXPECT_EQ(m.groups[1].GROUPID, "");
    EXPECT_EQ(m.groups[2].GROUPID, " 532-1");
    EXPECT_EQ(m.groups[3].GROUPID, "SLOW");
    EXPECT_EQ(m.groups[4].GROUPID, "SLOW"); // another kind leaves the key
    ASSERT_EQ(m.selectors.size(), 3u);
    EXPECT_EQ(m.selectors[0].SELTYPE, "SEL");
    EXPECT_EQ(m.selectors[1].SELTYPE, "CHECK");
    EXPECT_EQ(m.selectors[1].BITNUM, 2);
    EXPECT_EQ(m.selectors[2].SELTYPE, "OTHER");
    // The check key is the block in hex padded to two characters with a blank, then the byte and
    // the bit, then "-1" or "0" according to the flag.
    EXPECT_EQ(vk::checkKey(5, 3, 0, true), " 530-1");
    EXPECT_EQ(vk::checkKey(5, 3, 0, false), " 5300");
    EXPECT_EQ(vk::checkKey(0x1A, 3, 0, false), "1A300");
}

TEST(FormatParser, BlockNumberTextIsDollarAndAtLeastTwoUpperCaseHexDigits) {
    // Negative numbers are shown as their 32-bit two's complement, so -1 becomes "$FFFFFFFF".
    EXPECT_EQ(vk::blockNumberText(0), "$00");
    EXPECT_EQ(vk::blockNumberText(5), "$05");
    EXPECT_EQ(vk::blockNumberText(0x1a), "$1A");
    EXPECT_EQ(vk::blockNumberText(0x100), "$100");
    EXPECT_EQ(vk::blockNumberText(-1), "$FFFFFFFF");
}

TEST(FormatParser, LineEndsAndLineCount) {
    const FormModel m = parse("[G]\r\n>1\r\rA:text:1\nB:text:1");
    ASSERT_EQ(m.issues.size(), 2u);
    EXPECT_EQ(m.issues[0].line, 4);
    EXPECT_EQ(m.issues[1].line, 5);
}

// Rect is {left, top, width, height}. Rows step by 29 (0, 29) except after a hidden item, which
// gives up its row. The check control is 20 wide and 19 high. "&item" starts a second column at
// 205.
TEST(FormatParser, LayoutOfItemsAndBoxes) {
    // Label height 15 with the default metrics.
    const FormModel m = parse("[G]\n>1\nA:val1:1\n=H:val1:2\nB:check:3:0\nC:select:4:x\n&item\n"
                              "D$:val2:5\n[Empty]\n");
    ASSERT_EQ(m.items.size(), 5u);
    EXPECT_EQ(m.items[0].labelRect, (vk::Rect{5, 2, 0, 15}));
    EXPECT_EQ(m.items[0].controlRect, (vk::Rect{105, 0, 60, 23}));
    EXPECT_EQ(m.items[1].labelRect.top, 29); // hidden: the next item takes its row
    EXPECT_EQ(m.items[2].labelRect.top, 29);
    EXPECT_EQ(m.items[2].controlRect, (vk::Rect{105, 29, 20, 2 + 17}));
    EXPECT_EQ(m.items[3].labelRect.top, 56);
    EXPECT_EQ(m.items[4].labelRect, (vk::Rect{205, 2, 0, 15})); // &item: box width 210 - 5
    EXPECT_EQ(m.items[4].controlRect.width, 42);
    EXPECT_EQ(m.groups[0].box.width, 362); // 305 + 42 + 15
    EXPECT_EQ(m.groups[0].box.height, 56 + 15 + 35);
    // The second, empty group's box sits below the first one, at top 109 + 106.
    EXPECT_EQ(m.groups[1].box, (vk::Rect{32, 109 + 106, 100, 50}));
    EXPECT_EQ(m.clientWidth, 397);
    EXPECT_EQ(m.clientHeight, 109 + 106 + 35);
}

// The first box without items has width 0, while the later box holding X gets 180. An empty text
// still yields a client area of 397 by 129.
TEST(FormatParser, FirstBoxWithoutItemsShrinksToZero) {
    const FormModel m = parse("[A]\n[B]\n>1\nX:val1:1\n");
    EXPECT_EQ(m.groups[0].box.width, 0);
    EXPECT_EQ(m.groups[1].box.width, 180);
    const FormModel narrow = parse("");
    EXPECT_EQ(narrow.clientWidth, 397);
    EXPECT_EQ(narrow.clientHeight, 129);
}

TEST(FormatParser, HostileInputNeverCrashes) {
    // The noise is the top byte of a linear congruential state, 20000 bytes in all. For it and for
    // the huge label the test only needs the parse to finish.
    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 24);
    }
    parse(noise);
    parse("[G]\n>1\n" + std::string(100000, 'A') + ":val2:1:0:99999999999999999999999:5\n");
    const FormModel big = parseItem("A:val2:1:0:99999999999999999999999");
    // The bound is longer than 64 bits can hold, so it is not read as a number and the maximum
    // stays at kMax.
    EXPECT_EQ(big.items[0].RANGE.MAX, kMax); // not a number: the bound stays
}

// The IoError message has to contain the path, and a directory such as "/" is also refused with
// IoError.
TEST(FormatParser, UnreadableFileIsAnIoErrorNamingIt) {
    try {
        vk::loadFormatFile("/nonexistent/dir/format.vkf", {});
        FAIL();
    } catch (const vk::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/format.vkf"), std::string::npos);
    }
    EXPECT_THROW(vk::loadFormatFile("/", {}), vk::IoError);
}

} // namespace
