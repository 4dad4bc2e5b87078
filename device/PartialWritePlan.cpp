/*
 * Builds a partial write from the board's bytes, read beforehand, and the snapshot loaded over
 * them. namedItems marks the items that a snapshot line set. blocksWithoutBoardBytes finds written
 * blocks the board sent nothing for, and makePartialWritePlan turns each of them into a problem.
 * takeUnnamedBoardValues fills every other written item from the board's bytes.
 */
#include "device/PartialWritePlan.h"

#include "exchange/WriteChecks.h"
#include "format/ItemModel.h"

#include <algorithm>

namespace vk {
namespace {

std::vector<bool> namedItems(const FormState& form, const SnapshotLoadResult& loaded) {
    std::vector<bool> named(form.items().size(), false);
    // Item indices beyond the form's items are ignored, not marked.
    for (const SnapshotLoadResult::LineUse& use : loaded.lines)
        for (const size_t item : use.items)
            if (item < named.size())
                named[item] = true;
    return named;
}

} // namespace

std::vector<int32_t> blocksWithoutBoardBytes(const FormState& form,
                                             const std::map<int32_t, THidData>& boardBytes) {
    std::vector<int32_t> blocks;
    for (size_t i = 0; i < form.items().size(); ++i) {
        const int32_t block = form.items()[i].BLOCKNUM;
        if (isWrittenItem(form, i) && boardBytes.count(block) == 0 &&
            std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    }
    return blocks;
}

std::vector<bool> takeUnnamedBoardValues(FormState& form, const SnapshotLoadResult& loaded,
                                         std::vector<bool> itemsRead,
                                         const std::map<int32_t, THidData>& boardBytes) {
    const std::vector<bool> named = namedItems(form, loaded);
    // Items past the end of the given vector start out as not read.
    itemsRead.resize(form.items().size(), false);
    // A value put in may show a group whose items come before it: go round until none is left.
    for (bool took = true; took;) {
        took = false;
        for (size_t i = 0; i < form.items().size(); ++i) {
            const auto bytes = boardBytes.find(form.items()[i].BLOCKNUM);
            if (named[i] || itemsRead[i] || !isWrittenItem(form, i) || bytes == boardBytes.end())
                continue;
            takeItemValue(form, i, bytes->second);
            itemsRead[i] = true;
            took = true;
        }
    }
    return itemsRead;
}

PartialWritePlan makePartialWritePlan(const FormState& form, const SnapshotLoadResult& loaded,
                                      const std::map<int32_t, THidData>& boardBytes) {
    PartialWritePlan plan;
    plan.write.boardBytes = boardBytes;
    plan.write.named = namedItems(form, loaded);
    // One problem per block, in item order.
    for (const int32_t block : blocksWithoutBoardBytes(form, boardBytes))
        plan.problems.push_back("block " + blockNumberText(block) +
                                " could not be read from the board, so a partial write cannot "
                                "keep its other bytes");
    return plan;
}

} // namespace vk
