/*
 * Runs the parser on a text with default settings and returns its findings in line order. A single
 * finding is rendered as one line, with warnings prefixed so they stand apart from errors.
 */
#include "format/FormatCheck.h"

#include "format/FormatParser.h"

#include <algorithm>

namespace vk {

std::vector<ParseIssue> checkFormatText(std::string_view text) {
    std::vector<ParseIssue> issues = parseFormat(text, FormatSettings{}).issues;
    std::stable_sort(issues.begin(), issues.end(),
                     [](const ParseIssue& a, const ParseIssue& b) { return a.line < b.line; });
    return issues;
}

std::string findingText(const ParseIssue& issue) {
    std::string text = "Line " + std::to_string(issue.line) + ": ";
    if (issue.severity == ParseIssue::Severity::Warning)
        text += "warning: ";
    return text + issue.message;
}

} // namespace vk
