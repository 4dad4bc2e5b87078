/*
 * Checks the text form of one snapshot line, a five-field comma list of block, position, bit,
 * label and value. The writer puts the block in hex after "$", pads position and bit to two
 * characters, always quotes the label, and quotes the value only when it holds a blank, comma,
 * quote, tab or DEL. The splitter cuts a line into trimmed fields. The parser turns those fields
 * into a SnapshotEntry or a message that stops the load. Check box texts are read apart, and a
 * final test runs every byte value through write, split and parse.
 */
#include "files/SnapshotLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// One expected write: the entry's parts and the exact line that should come out.
struct FormatCase {
    int32_t block, pos, bit;
    std::string label, value, line;
};

// The table shows the writer's rules. Block 300 becomes "$12C" and 10 becomes "$0A", with at least
// two hex digits. Position -1 fills its two characters, giving "$0A,-1". An empty value leaves the
// line ending in a comma. A quote inside a label or value is doubled. Bytes above 0x7F, as in the
// UTF-8 umlaut, are written without quotes, while a tab or DEL forces them.
TEST(SnapshotLine, FormatTable) {
    const FormatCase cases[] = {
        {5, 1, 0, "Max speed", "1200", "$05, 1, 0,\"Max speed\",1200"},
        {5, 3, 3, "Invert", "-1", "$05, 3, 3,\"Invert\",-1"},
        {18, 4, 0, "Mode", "Fast", "$12, 4, 0,\"Mode\",Fast"},
        {10, -1, 0, "Group", "B", "$0A,-1, 0,\"Group\",B"},
        {300, 12, 7, "Speed, max", "$00FF", "$12C,12, 7,\"Speed, max\",$00FF"},
        {5, 1, 0, "Size 5\" wheel", "7", "$05, 1, 0,\"Size 5\"\" wheel\",7"},
        {5, 1, 0, "Empty", "", "$05, 1, 0,\"Empty\","},
        {5, 1, 0, "Blank", "12 34", "$05, 1, 0,\"Blank\",\"12 34\""},
        {5, 1, 0, "Comma", "1,2", "$05, 1, 0,\"Comma\",\"1,2\""},
        {5, 1, 0, "Quote", "say \"hi\"", "$05, 1, 0,\"Quote\",\"say \"\"hi\"\"\""},
        {5, 1, 0, "Tab", "a\tb", "$05, 1, 0,\"Tab\",\"a\tb\""},
        {5, 1, 0, "Del", "a\x7F", "$05, 1, 0,\"Del\",\"a\x7F\""},
        {5, 1, 0, "Umlaut",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "$05, 1, 0,\"Umlaut\",Gr\xC3\xB6\xC3\x9F"
         "e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::formatSnapshotLine(c.block, c.pos, c.bit, c.label, c.value), c.line);
}

// Fields split at commas, with blanks and control characters around them dropped. Outside quotes,
// a blank run or control byte inside text also splits: "12 34" gives two fields, "a\x01b" gives a
// and b. An empty or all-blank line gives no fields, while a trailing comma gives an empty last
// field. Inside quotes, commas are kept and "" is one quote. Text right after a closing quote
// starts a new field, and an unclosed quote runs to the line's end.
TEST(SnapshotLine, SplitTable) {
    const std::pair<std::string, Fields> cases[] = {
        {"$05, 1, 0,\"Max speed\",1200", {"$05", "1", "0", "Max speed", "1200"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, \t", {"a", ""}},
        {",a", {"", "a"}},
        {"", {}},
        {"   \t ", {}},
        {"12 34", {"12", "34"}},
        {"  a  ,  b  ", {"a", "b"}},
        {"a\x01"
         "b",
         {"a", "b"}},
        {"\"Speed, max\",1", {"Speed, max", "1"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"\"", {""}},
        {"\"\",\"\"", {"", ""}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"open to the end", {"open to the end"}},
        {"\"a\"  ,  b", {"a", "b"}},
        {"Gr\xC3\xB6\xC3\x9F"
         "e,x",
         {"Gr\xC3\xB6\xC3\x9F"
          "e",
          "x"}},
    };
    for (const auto& [line, fields] : cases)
        EXPECT_EQ(vk::splitSnapshotLine(line), fields) << '[' << line << ']';
}

// The hex block is read as a number ($12 is 18, $0A is 10). A trailing "\r" is dropped. A quoted
// value keeps its blank, and an empty fifth field gives an empty value.
TEST(SnapshotLine, ParseExamples) {
    const std::pair<std::string, vk::SnapshotEntry> cases[] = {
        {"$05, 1, 0,\"Max speed\",1200", {5, 1, 0, "Max speed", "1200"}},
        {"$05, 3, 3,\"Invert\",-1", {5, 3, 3, "Invert", "-1"}},
        {"$12, 4, 0,\"Mode\",Fast", {18, 4, 0, "Mode", "Fast"}},
        {"$0A,-1, 0,\"Group\",B", {10, -1, 0, "Group", "B"}},
        {"$05, 1, 0,\"Max speed\",\"12 34\"", {5, 1, 0, "Max speed", "12 34"}},
        {"$05, 1, 0,\"Max speed\",", {5, 1, 0, "Max speed", ""}},
        {"$05, 1, 0,\"Speed, max\",7\r", {5, 1, 0, "Speed, max", "7"}},
    };
    for (const auto& [line, entry] : cases) {
        const auto result = vk::parseSnapshotLine(line);
        ASSERT_TRUE(result.ok()) << line << ": " << result.error;
        EXPECT_EQ(*result.value, entry) << line;
    }
}

// Only the start of each message is compared (rfind at 0). A line short of fields reports the
// index it asked for: 0 for an empty line, 4 when the value is missing. A bad number is quoted as
// written, an empty one as "". Any field after the value is an error, including one the splitter
// makes at a NUL byte; the explicit length 27 keeps "\0 77" in the string. A control byte in the
// extra field is shown as \x01.
TEST(SnapshotLine, ParseErrorsStopTheLoad) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "List index (0) out of bounds"},
        {"$05, 1, 0,\"Max speed\"", "List index (4) out of bounds"},
        {"$0G, 1, 0,\"Max speed\",1", "\"$0G\" is an invalid integer"},
        {"$05, one, 0,\"Max speed\",1", "\"one\" is an invalid integer"},
        {"$05, 1, ,\"Max speed\",1", "\"\" is an invalid integer"},
        // A value is the whole fifth field: nothing after it is dropped.
        {"$05, 1, 0,\"Max speed\",12 34",
         "\"34\" follows the value \"12\": a line holds five fields, and a value with a blank "
         "or a comma goes between double quotes"},
        {"5,1,0,,x,extra", "\"extra\" follows the value \"x\": a line holds five fields, and a "
                           "value with a blank or a comma goes between double quotes"},
        {"$05, 1, 0,\"Max speed\",1,5", "\"5\" follows the value \"1\": a line holds"},
        {std::string("$05, 1, 0,\"Max speed\",7\0 77", 27), "\"77\" follows the value \"7\""},
        {"$05, 1, 0,\"Max speed\",4,\"a\x01"
         "b\"",
         "\"a\\x01b\" follows the value \"4\""},
    };
    for (const auto& [line, error] : cases) {
        const auto result = vk::parseSnapshotLine(line);
        EXPECT_FALSE(result.ok()) << line;
        EXPECT_EQ(result.error.rfind(error, 0), 0u) << line << ": " << result.error;
    }
}

// "-1", "1", "TRUE" and "true" read as checked; "0", "$00" and "False" as unchecked. "yes", an
// empty text and "1.0" give no value. An error text is present exactly when no value is.
TEST(SnapshotLine, CheckBoxValues) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"-1", true},   {"0", false},     {"1", true}, {"$00", false}, {"TRUE", true},
        {"true", true}, {"False", false}, {"yes", {}}, {"", {}},       {"1.0", {}},
    };
    for (const auto& [text, expected] : cases) {
        const auto result = vk::snapshotBool(text);
        EXPECT_EQ(result.value, expected) << text;
        EXPECT_EQ(result.error.empty(), expected.has_value()) << text;
    }
    EXPECT_EQ(vk::snapshotBool("yes").error, "\"yes\" is not a valid boolean");
}

// Every label and every value written comes back from the line, whatever characters it holds.
TEST(SnapshotLine, EveryValueAndLabelSurvivesWriteAndRead) {
    // Hand-picked edge texts: leading and trailing blanks, lone and doubled quotes, commas, tabs,
    // DEL, a control byte, all-blank text and multi-byte UTF-8.
    std::vector<std::string> texts = {"",
                                      "1200",
                                      "-1",
                                      "$00FF",
                                      "%0101",
                                      "Fast",
                                      "12 34",
                                      " lead",
                                      "trail ",
                                      "a,b",
                                      ",",
                                      "\"",
                                      "\"\"",
                                      "x\"y",
                                      "\"q\"",
                                      "\t",
                                      "a\tb",
                                      "\x7F",
                                      "a\x01z",
                                      "  ",
                                      "Normal mode",
                                      "\xC3\xA4\xC3\xB6"};
    // Adds all 256 single bytes, and each byte again between "a" and a quote plus a trailing
    // comma. This puts the byte next to characters the writer must quote.
    for (int c = 0; c < 256; ++c) {
        texts.push_back(std::string(1, static_cast<char>(c)));
        texts.push_back("a" + std::string(1, static_cast<char>(c)) + "\"b,");
    }
    // Each text serves as both label and value at fixed block 0x2A, position 6, bit 7. The split
    // must yield exactly five fields, the label must come back unchanged, and the full parse must
    // equal the entry that was written.
    for (const std::string& text : texts) {
        const std::string line = vk::formatSnapshotLine(0x2A, 6, 7, text, text);
        const Fields fields = vk::splitSnapshotLine(line);
        ASSERT_EQ(fields.size(), 5u) << line;
        EXPECT_EQ(fields[3], text) << line;
        const auto result = vk::parseSnapshotLine(line);
        ASSERT_TRUE(result.ok()) << line;
        EXPECT_EQ(*result.value, (vk::SnapshotEntry{0x2A, 6, 7, text, text})) << line;
    }
}

} // namespace
