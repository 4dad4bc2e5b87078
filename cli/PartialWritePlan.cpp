/*
 * Prepares and checks a partial write. makePartialWritePlan marks the items the loaded snapshot
 * named and lists blocks of written items that the board read did not return.
 * partialWriteValueProblems then checks the values of named, written items only, since every other
 * item keeps the board's bytes.
 */
#include "cli/PartialWritePlan.h"

#include "cli/WriteChecks.h"
#include "exchange/WriteValueCheck.h"
#include "format/ItemModel.h"

#include <algorithm>

namespace vk {

PartialWritePlan makePartialWritePlan(const FormState& form, const SnapshotLoadResult& loaded,
                                      const std::map<int32_t, THidData>& boardBytes) {
    PartialWritePlan plan;
    plan.write.boardBytes = boardBytes;
    // named has one flag per form item; indices from the snapshot beyond the form are ignored.
    plan.write.named.assign(form.items().size(), false);
    for (const SnapshotLoadResult::LineUse& use : loaded.lines)
        for (const size_t item : use.items)
            if (item < plan.write.named.size())
                plan.write.named[item] = true;
    std::vector<int32_t> missing;
    for (size_t i = 0; i < form.items().size(); ++i) {
        const int32_t block = form.items()[i].BLOCKNUM;
        // missing holds each block only once. Example: written items 4 and 7 both in block 12,
        // with no bytes read for 12, give one problem, not two.
        if (isWrittenItem(form, i) && boardBytes.count(block) == 0 &&
            std::find(missing.begin(), missing.end(), block) == missing.end()) {
            missing.push_back(block);
            plan.problems.push_back("block " + blockNumberText(block) +
                                    " was not read from the board (no shown group held it "
                                    "during the read), so a partial write cannot keep its "
                                    "other bytes; write the selector that shows it first");
        }
    }
    return plan;
}

std::vector<std::string> partialWriteValueProblems(const FormState& form,
                                                   const PartialWrite& write) {
    std::vector<std::string> problems;
    for (size_t i = 0; i < form.items().size(); ++i) {
        // An item the snapshot left out keeps the board's value, so its text is not checked.
        if (!write.isNamed(i) || !isWrittenItem(form, i))
            continue;
        const std::string& text = form.value(i).text;
        const std::string problem = writeValueProblem(form.items()[i], text);
        if (!problem.empty())
            problems.push_back(describeItem(form.items()[i]) + " " + text + " " + problem);
    }
    return problems;
}

} // namespace vk
