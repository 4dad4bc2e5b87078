#include "exchange/UnfinishedRead.h"

#include "exchange/WriteChecks.h"
#include "format/ItemModel.h"

#include <algorithm>

namespace vk {
namespace {

bool contains(const std::vector<int32_t>& blocks, int32_t block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

} // namespace

std::vector<std::string> unfinishedReadLines(const FormState& form,
                                             const std::vector<int32_t>& answered) {
    std::string read, notRead;
    std::vector<int32_t> seen;
    for (const int32_t block : form.model().blocks) {
        if (contains(seen, block))
            continue;
        seen.push_back(block);
        bool shown = false;
        for (size_t i = 0; i < form.items().size() && !shown; ++i)
            shown = form.items()[i].BLOCKNUM == block && isWrittenItem(form, i);
        if (!shown)
            continue;
        std::string& list = contains(answered, block) ? read : notRead;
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
