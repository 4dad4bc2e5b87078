#pragma once
// The findings of a format text as the command-line check reports them: the parser's errors and
// warnings with their line numbers. The format editor shows them while the user types.
#include "format/ItemModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Parses `text` from a fresh start (no values carried over from an earlier parse, as
// `velmarko check` does) and returns its errors and warnings ordered by line; findings of one
// line keep the parser's order. Never fails.
std::vector<ParseIssue> checkFormatText(std::string_view text);

// One finding as one line of text: "Line 12: message", a warning as "Line 12: warning: message".
std::string findingText(const ParseIssue& issue);

} // namespace vk
