// The editor's check of a format text: the same findings as the command-line check of the file.
#include "format/FormatCheck.h"
#include "base/TextFile.h"
#include "format/BlockRequestCheck.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Finding = std::pair<int, std::string>;

std::vector<Finding> texts(const std::vector<vk::ParseIssue>& issues) {
    std::vector<Finding> out;
    for (const vk::ParseIssue& issue : issues)
        out.emplace_back(issue.line, vk::findingText(issue));
    return out;
}

TEST(FormatCheck, FindsWhatTheCheckOfTheFileFinds) {
    for (const std::string path : {VK_TEST_DATA "/check/bad_lines.vkf", VK_EXAMPLES "/motor.vkf"}) {
        SCOPED_TRACE(path);
        const auto fromFile = vk::loadFormatFile(path, vk::FormatSettings{}).issues;
        const auto fromText = vk::checkFormatText(vk::readTextFile(path));
        EXPECT_EQ(texts(fromText), texts(fromFile));
    }
    EXPECT_FALSE(
        vk::checkFormatText(vk::readTextFile(VK_TEST_DATA "/check/bad_lines.vkf")).empty());
}

TEST(FormatCheck, FindingsNameTheirLineInTheEditorsText) {
    // LF, CR LF and a blank line count alike; the item line before any group is line 4.
    const auto findings = vk::checkFormatText("@Header\n"
                                              "\r\n"
                                              ">5\r\n"
                                              "Speed:val1:1\n"
                                              "[Motor]\n"
                                              "Mode:text:3\n");
    EXPECT_EQ(texts(findings), (std::vector<Finding>{
                                   {4, "Line 4: item line before the first group line"},
                                   {6, "Line 6: unknown item type \"text\""},
                               }));
    EXPECT_TRUE(vk::checkFormatText("[Motor]\n>5\nSpeed:val1:1\n").empty());
}

// Every line the parser passes over, or whose field it cannot read, is named with the reason as
// a warning; the form is built as before: the line adds nothing, or its item takes the value
// said.
TEST(FormatCheck, EveryLineTheParserDropsIsNamed) {
    struct Case {
        const char* line;
        const char* finding;
        size_t items; // items of the form, of the one on "[G]\n>5\n" and the line
    };
    const Case cases[] = {
        {"Speed:valx:1", "type \"valx\" has no size digit; the line is skipped", 0},
        {"Speed:val", "type \"val\" has no size digit; the line is skipped", 0},
        {"NoColon", "\"NoColon\" has no \":\" after a label; the line is skipped", 0},
        {"  &Group ", "\"  &Group \" has no \":\" after a label; the line is skipped", 0},
        {":val2:1", "item line without a label; the line is skipped", 0},
        {">y",
         "block number \"y\" is not a number; the line is skipped, and the items after it "
         "stay in block $05",
         0},
        {"<x", "read offset \"x\" is not a number; the line is skipped", 0},
        {"!T100 ", "setting \"!T\": \"100 \" is not a number; the line is skipped", 0},
        {"!V", "setting \"!V\": \"\" is not a number; the line is skipped", 0},
        {"!", "setting line \"!\" names no setting; the line is skipped", 0},
        {"!Q5", "unknown setting \"!Q\"; the line is skipped", 0},
        {"&column",
         "layout line \"&column\" is neither \"&group\" nor \"&item\"; the line is skipped", 0},
        {"{5:SEL",
         "selector line \"{5:SEL\" has fewer than four fields (block:kind:byte:value); "
         "the line is skipped",
         0},
        {"{x:SEL:1:Y", "selector block \"x\" is not a number; the line is skipped", 0},
        {"{5:SEL:y:Y", "selector byte \"y\" is not a number; the line is skipped", 0},
        {"{5:check:3:2}", "selector bit \"2}\" is not a number; the line is skipped", 0},
        {"{6:other:1:X",
         "selector kind \"other\" is neither SEL nor CHECK; the line chooses no groups", 0},
        {"Enable:check:3:q", "item \"Enable\": bit \"q\" is not a number; bit 0 is taken", 1},
        {"Enable:check:3", "item \"Enable\": it has no bit; bit 0 is taken", 1},
        {"Gain:val2:3:lo:100",
         "item \"Gain\": minimum \"lo\" is not a number; the range has no "
         "minimum",
         1},
        {"Speed:val2:3:Fast",
         "item \"Speed\": maximum \"Fast\" is not a number; the range has no "
         "maximum",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("[G]\n>5\n") + c.line + "\n";
        const std::vector<vk::ParseIssue> findings = vk::checkFormatText(text);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].line, 3);
        EXPECT_EQ(findings[0].severity, vk::ParseIssue::Severity::Warning);
        EXPECT_EQ(findings[0].message, c.finding);
        EXPECT_EQ(vk::parseFormat(text, vk::FormatSettings{}).items.size(), c.items);
    }
    // A position that cannot be read is named with the reason, besides the warning of an item
    // outside the message; a list of groups needs no position.
    const std::vector<vk::ParseIssue> pos = vk::checkFormatText("[G]\n>5\nPos:val1:z:1:2\n");
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[0].message, "item \"Pos\": position \"z\" is not a number; position 0 is taken");
    EXPECT_TRUE(vk::checkFormatText("[G]\n>5\nView:selgroup:x:Basic;Expert:Basic\n!D$0042\n"
                                    "!RC\n\n   \n;c\n#c\n&Group\n&item\n{5:SEL:1:A\n}\n")
                    .empty());
}

TEST(FormatCheck, WarningsAreMarkedAsSuch) {
    EXPECT_EQ(vk::findingText({7, "something odd", vk::ParseIssue::Severity::Warning}),
              "Line 7: warning: something odd");
    EXPECT_EQ(vk::findingText({12, "bad", vk::ParseIssue::Severity::Error}), "Line 12: bad");
}

// The errors by line for block lines and read offsets: a block outside 0 to 127, or a read
// offset in force (the last "<" line) other than 128, would make the board write zeros, read
// another block or never answer as asked. The offset is named once, where it was set.
TEST(FormatCheck, BlocksAndReadOffsetsTheBoardWouldMistake) {
    struct Case {
        const char* text;
        std::vector<Finding> errors; // line and what the message begins with
    };
    const Case cases[] = {
        {"[G]\n>0\nA:val1:1\n>127\nB:val1:1\n", {}},
        {"[G]\n>128\nA:val1:1\n",
         {{2, "block $80 lies outside 0 to 127: its read request "
              "carries $00 in byte 7, without the read flag"}}},
        {"[G]\n>$92\nA:val1:1\n",
         {{2, "block $92 lies outside 0 to 127: its read request carries $12 in byte 7, without "
              "the read flag, and would write zeros to block $12; its write request would read "
              "block $12"}}},
        {"[G]\n>$112\nA:val1:1\n",
         {{2, "block $112 lies outside 0 to 127: its read request would read block $12; its "
              "write request would write block $12"}}},
        {"[G]\n>-1\nA:val1:1\n", {{2, "block -1 lies outside 0 to 127"}}},
        {"<128\n[G]\n>5\nA:val1:1\n", {}},
        {"<0\n[G]\n>5\nA:val1:1\n",
         {{1, "read offset 0: block $05: its read request carries $05 in byte 7, without the "
              "read flag, and would write zeros to block $05"}}},
        {"<1\n[G]\n>5\nA:val1:1\n>6\nB:val1:1\n",
         {{1, "read offset 1: block $05: its read request carries $06 in byte 7"}}},
        {"<129\n[G]\n>5\nA:val1:1\n",
         {{1, "read offset 129: block $05: its read request "
              "would read block $06"}}},
        {"<384\n[G]\n>5\nA:val1:1\n",
         {{1, "read offset 384: block $05: its read request reads it, but the answer's byte 7 "
              "$85 never matches 389"}}},
        {"<-128\n[G]\n>5\nA:val1:1\n",
         {{1, "read offset -128: block $05: its read request "
              "reads it, but the answer's byte 7 $85 never "
              "matches -123"}}},
        // The offset in force is that of the last "<" line, before or after the blocks.
        {"<1\n[G]\n>5\nA:val1:1\n<128\n", {}},
        {"[G]\n>5\nA:val1:1\n<128\n<0\n", {{5, "read offset 0: "}}},
        {"<x\n[G]\n>5\nA:val1:1\n", {}},
        // Without blocks no request goes out.
        {"<1\n[G]\n", {}},
        {"<1\n[G]\n>5\nA:val1:1\n>200\nB:val1:1\n",
         {{1, "read offset 1: block $05"}, {5, "block $C8 lies outside 0 to 127"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Finding> errors;
        for (const vk::ParseIssue& issue : vk::checkFormatText(c.text))
            if (issue.severity == vk::ParseIssue::Severity::Error)
                errors.emplace_back(issue.line, issue.message);
        ASSERT_EQ(errors.size(), c.errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].first, c.errors[i].first);
            EXPECT_EQ(errors[i].second.rfind(c.errors[i].second, 0), 0u) << errors[i].second;
        }
        EXPECT_EQ(vk::exchangeRefusal(vk::parseFormat(c.text, {})).has_value(), !c.errors.empty());
    }
}

// The rule itself: a block's requests do as asked exactly for blocks 0 to 127 with the read
// offset 128, whatever the numbers.
TEST(FormatCheck, OnlyBlocks0To127WithTheOffset128DoAsAsked) {
    for (int32_t offset :
         {INT32_MIN, -384, -128, -1, 0, 1, 127, 128, 129, 255, 256, 384, INT32_MAX})
        for (int32_t block : {INT32_MIN, -129, -128, -1, 0, 1, 63, 126, 127, 128, 129, 255, 256,
                              383, 384, INT32_MAX}) {
            const bool sound = block >= 0 && block <= 127 && offset == 128;
            EXPECT_EQ(!vk::blockRequestFault(block, offset).has_value(), sound)
                << "block " << block << ", offset " << offset;
        }
}

// In the window the read offset of an earlier file stays in force: a file without a "<" line
// is judged by it, and the error names the first block line it spoils.
TEST(FormatCheck, ReadOffsetOfAnEarlierFileIsJudgedWhereItSpoilsABlock) {
    vk::FormatSettings carried;
    carried.READOFFSET = 1;
    const vk::FormModel model = vk::parseFormat("[G]\n>5\nA:val1:1\n>6\nB:val1:1\n", carried);
    ASSERT_EQ(model.issues.size(), 1u);
    EXPECT_EQ(model.issues[0].line, 2);
    EXPECT_EQ(model.issues[0].message.rfind("read offset 1 (set by an earlier format file): "
                                            "block $05: its read request carries $06",
                                            0),
              0u)
        << model.issues[0].message;
    const std::optional<std::string> refusal = vk::exchangeRefusal(model);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->substr(0, refusal->find('\n')),
              "Nothing was sent: the board would not do what line 2 of the format file asks.");
    EXPECT_TRUE(vk::checkFormatText("[G]\n>5\nA:val1:1\n").empty()); // the check starts afresh
}

// A snapshot names a list's value by the entry's text and loads it without regard to case:
// entries that differ only in case, or repeat, are warned about with the item and the entries.
TEST(FormatCheck, ListEntriesASnapshotCannotTellApart) {
    struct Case {
        const char* line;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {"Mode:select:1:Off;Slow;Fast:Off", ""},
        {"Mode:select:1:Fast;FAST:Fast",
         "list \"Mode\": a snapshot cannot tell apart the entries \"Fast\" and \"FAST\" (it "
         "names an entry by its text, without regard to case)"},
        {"Mode:select:1:Off;Slow;Off;Fast;off;fast",
         "list \"Mode\": a snapshot cannot tell apart the entries \"Off\", \"Off\" and \"off\"; "
         "\"Fast\" and \"fast\" (it names an entry by its text, without regard to case)"},
        {"View:selgroup:0:Basic;basic:Basic",
         "list \"View\": a snapshot cannot tell apart the entries \"Basic\" and \"basic\" (it "
         "names an entry by its text, without regard to case)"},
        {"Mode:select:1:A;;;B", "list \"Mode\": a snapshot cannot tell apart the entries \"\" and "
                                "\"\" (it names an entry by its text, without regard to case)"},
        {"Mode:select:1:\xC3\x84;\xC3\xA4", ""}, // only a to z compare without case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto findings = vk::checkFormatText(std::string("[G]\n>5\n") + c.line + "\n");
        if (*c.warning == '\0') {
            EXPECT_TRUE(findings.empty());
            continue;
        }
        EXPECT_EQ(texts(findings),
                  (std::vector<Finding>{{3, std::string("Line 3: warning: ") + c.warning}}));
    }
}

} // namespace
