// The editor's check of a format text: the same findings as the command-line check of the file.
#include "format/FormatCheck.h"
#include "base/TextFile.h"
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

TEST(FormatCheck, WarningsAreMarkedAsSuch) {
    EXPECT_EQ(vk::findingText({7, "something odd", vk::ParseIssue::Severity::Warning}),
              "Line 7: warning: something odd");
    EXPECT_EQ(vk::findingText({12, "bad", vk::ParseIssue::Severity::Error}), "Line 12: bad");
}

} // namespace
