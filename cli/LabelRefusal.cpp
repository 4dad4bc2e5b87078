#include "cli/LabelRefusal.h"

namespace vk {

bool sayLabelRefusal(const std::string& prefix, const std::string& path,
                     const std::vector<LabelMismatch>& mismatches, const std::string& notDone,
                     std::ostream& err) {
    if (mismatches.empty())
        return true;
    for (const LabelMismatch& mismatch : mismatches)
        err << prefix << path << ": " << describeLabelMismatch(mismatch) << "\n";
    err << prefix << "nothing was " << notDone
        << ": these lines name other settings than the format file has at their places (was "
           "the file saved with another format file? --ignore-labels takes the lines by place "
           "all the same)\n";
    return false;
}

} // namespace vk
