/*
 * Shows one box per error, in the order of `issues`, titled kFormatErrorTitle and reading like
 * "Error in line:12: reason"; warnings and an empty list show no box.
 */
#include "app/FormatErrorBoxes.h"

#include "app/UserDialogs.h"

#include <string>

namespace vk {

void showFormatErrors(UserDialogs& dialogs, const std::vector<ParseIssue>& issues) {
    for (const ParseIssue& issue : issues)
        if (issue.severity == ParseIssue::Severity::Error)
            dialogs.showMessage("Error in line:" + std::to_string(issue.line) + ": " +
                                    issue.message,
                                kFormatErrorTitle);
}

} // namespace vk
