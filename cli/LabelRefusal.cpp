/*
 * Writes each line from labelRefusalLines behind the prefix on err, and answers whether every
 * label matched.
 */
#include "cli/LabelRefusal.h"

namespace vk {

bool sayLabelRefusal(const std::string& prefix, const std::string& path,
                     const std::vector<LabelMismatch>& mismatches, const std::string& notDone,
                     std::ostream& err) {
    for (const std::string& line :
         labelRefusalLines(path, mismatches, notDone, kIgnoreLabelsRemedy))
        err << prefix << line << "\n";
    return mismatches.empty();
}

} // namespace vk
