/*
 * Reports on an interrupted read from one list of blocks. shownStoredBlocks picks, from the
 * model's block list, the blocks that hold a written item, each once. readCount and
 * unfinishedReadLines then split that list by whether the block appears among the answered blocks.
 */
#include "exchange/UnfinishedRead.h"

#include "exchange/WriteChecks.h"
#include "format/ItemModel.h"

#include <algorithm>

namespace vk {
namespace {

bool contains(const std::vector<int32_t>& blocks, int32_t block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// The blocks that hold a shown item the board stores, each once in the order of the file.
std::vector<int32_t> shownStoredBlocks(const FormState& form) {
    std::vector<int32_t> blocks;
    // The contains check skips blocks repeated in the model's list, so each block is counted and
    // named only once.
    for (const int32_t block : form.model().blocks) {
        if (contains(blocks, block))
            continue;
        bool shown = false;
        for (size_t i = 0; i < form.items().size() && !shown; ++i)
            shown = form.items()[i].BLOCKNUM == block && isWrittenItem(form, i);
        if (shown)
            blocks.push_back(block);
    }
    return blocks;
}

} // namespace

ReadCount readCount(const FormState& form, const std::vector<int32_t>& answered) {
    ReadCount count;
    for (const int32_t block : shownStoredBlocks(form)) {
        ++count.all;
        count.read += contains(answered, block) ? 1 : 0;
    }
    return count;
}

std::vector<std::string> unfinishedReadLines(const FormState& form,
                                             const std::vector<int32_t>& answered) {
    std::string read, notRead;
    for (const int32_t block : shownStoredBlocks(form)) {
        std::string& list = contains(answered, block) ? read : notRead;
        // Blocks are joined by single spaces, and no space comes before the first one, giving
        // lines such as "$10 $11".
        list += (list.empty() ? "" : " ") + blockNumberText(block);
    }
    std::vector<std::string> lines;
    if (!read.empty())
        lines.push_back("blocks read: " + read);
    if (!notRead.empty())
        lines.push_back("blocks not read: " + notRead);
    return lines;
}

} // namespace vk
