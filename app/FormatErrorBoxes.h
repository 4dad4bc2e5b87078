#pragma once
// The boxes that show a parsed format file's errors, one per error with its line and its reason
// as "velmarko check" gives them. Warnings are for the command-line check; the window shows
// errors only.
#include "format/ItemModel.h"

#include <vector>

namespace vk {

class UserDialogs;

inline constexpr const char* kFormatErrorTitle = "Error in format file ";

void showFormatErrors(UserDialogs& dialogs, const std::vector<ParseIssue>& issues);

} // namespace vk
