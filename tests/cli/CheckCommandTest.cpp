#include "cli/CheckCommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

} // namespace
