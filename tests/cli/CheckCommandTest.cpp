#include "cli/CheckCommand.h"
#include "base/TextFile.h"
#include "base/JsonString.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <string>
#include <sys/stat.h>

namespace {

struct CheckRun {
    int status;
    std::string out, err;
};

CheckRun check(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = vk::runCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

const std::string kFixture = std::string(VK_TEST_DATA) + "/check/bad_lines.vkf";

TEST(CheckCommand, ReportsErrorsAndWarningsLikeACompiler) {
    const CheckRun r = check({kFixture});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kFixture + ":6: unknown item type \"text\"\n" + kFixture +
                         ":7: warning: item \"Wide\" lies outside bytes 1 to 6 of its block's "
                         "message; it is never read or written\n");
}

TEST(CheckCommand, JsonHoldsTheModel) {
    const CheckRun r = check({"--json", kFixture});
    EXPECT_EQ(r.status, 1);
    for (const char* part :
         {"\"vendor_id\": 1240", "\"header\": \"Check fixture\"", "\"read_offset\": 128",
          "\"blocks\": [5]", "{\"caption\": \"Motor\", \"groupid\": \"\", \"col\": 0",
          "{\"label\": \"Speed\", \"type\": \"val2\", \"hidden\": false, \"valtype\": \"\", "
          "\"block\": 5, \"size\": 2, \"pos\": 1, \"bit\": 0, \"min\": 0, \"max\": 100, "
          "\"default\": \"50\"",
          "\"errors\": [\n    {\"line\": 6, \"message\": \"unknown item type \\\"text\\\"\"}"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST(CheckCommand, UnreadableFileAndBadUsage) {
    const CheckRun missing = check({"/nonexistent/x.vkf"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/nonexistent/x.vkf"), std::string::npos);
    EXPECT_EQ(check({}).status, 2);
    EXPECT_EQ(check({"--bogus", kFixture}).status, 2);
}

TEST(CheckCommand, JsonStringsAreAlwaysValidUtf8) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"\xC0\xAF", R"("\ufffd\ufffd")"},                            // overlong "/"
        {"\xE0\x97\x9F", R"("\ufffd\ufffd\ufffd")"},                  // overlong three-byte form
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},                  // encoded surrogate
        {"\xF0\x8F\xBF\xBF", R"("\ufffd\ufffd\ufffd\ufffd")"},        // overlong four-byte form
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},        // beyond U+10FFFF
        {"\xED\x9F\xBF\xEE\x80\x80", "\"\xED\x9F\xBF\xEE\x80\x80\""}, // around the surrogates
        {"a\xE2\x82", R"("a\ufffd\ufffd")"},                          // cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(vk::jsonString(c.text), c.json) << c.json;
}

TEST(CheckCommand, FilesFromOutside) {
    vk::test::TempFolder tmp;
    // A byte-order mark does not hide the first group line.
    vk::test::writeFile(tmp.file("bom.vkf"), "\xEF\xBB\xBF[Motor]\n>5\nSpeed:val2:1\n");
    const CheckRun bom = check({"--json", tmp.file("bom.vkf")});
    EXPECT_EQ(bom.status, 0) << bom.out;
    EXPECT_NE(bom.out.find("{\"caption\": \"Motor\""), std::string::npos) << bom.out;

    // A FIFO would block the read for ever, a device would never end: refused before reading.
    vk::test::writeFile(tmp.file("huge.vkf"), "");
    std::filesystem::resize_file(tmp.file("huge.vkf"), vk::kMaxTextFileSize + 1);
#ifdef _WIN32 // no FIFOs in a folder and no /dev/zero there
    for (const std::string& path : {tmp.file("huge.vkf")}) {
#else
    ASSERT_EQ(::mkfifo(tmp.file("fifo.vkf").c_str(), 0600), 0);
    for (const std::string& path :
         {tmp.file("fifo.vkf"), std::string("/dev/zero"), tmp.file("huge.vkf")}) {
#endif
        const CheckRun refused = check({path});
        EXPECT_EQ(refused.status, 2) << path;
        EXPECT_NE(refused.err.find(path), std::string::npos) << refused.err;
    }
}

// Lines the parser passes over are warnings: named with their reason, exit 0 without errors.
TEST(CheckCommand, NamesTheLinesItSkips) {
    vk::test::TempFolder tmp;
    vk::test::writeFile(tmp.file("s.vkf"), "[G]\n>5\nSpeed:valx:1\nRamp:val2:x:0:9\n");
    const CheckRun r = check({tmp.file("s.vkf")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tmp.file("s.vkf") +
                         ":3: warning: type \"valx\" has no size digit; the line is skipped\n" +
                         tmp.file("s.vkf") +
                         ":4: warning: item \"Ramp\": position \"x\" is not a number; position 0 "
                         "is taken\n" +
                         tmp.file("s.vkf") +
                         ":4: warning: item \"Ramp\" lies outside bytes 1 to 6 of its block's "
                         "message; it is never read or written\n");
}

TEST(CheckCommand, WarnsAboutBlocksWhoseAnswersAreDropped) {
    vk::test::TempFolder tmp;
    vk::test::writeFile(tmp.file("b.vkf"), "[G]\n>$55\nA:val1:1\n>$D5\nB:val1:1\n>$54\n");
    const CheckRun r = check({tmp.file("b.vkf")});
    // $D5 lies outside 0 to 127 as well: its read request would write block $55.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, tmp.file("b.vkf") +
                         ":2: warning: block $55 can never be written: its answers carry $55 in "
                         "byte 7, which the exchange drops\n" +
                         tmp.file("b.vkf") +
                         ":4: warning: block $D5 can never be read: its answers carry "
                         "$55 in byte 7, which the exchange drops\n" +
                         tmp.file("b.vkf") +
                         ":4: block $D5 lies outside 0 to 127: its read request carries $55 in "
                         "byte 7, without the read flag, and would write zeros to block $55; its "
                         "write request would read block $55\n");
}

} // namespace
