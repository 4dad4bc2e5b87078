/*
 * Builds the messages a write raises before it sends and after it stops: snapshot lines that reach
 * no shown item, written items with no source value, conflicting snapshot lines, values outside
 * their range or beyond their bytes, and which blocks a stopped write left confirmed, unconfirmed
 * or unsent. Item messages all begin with describeItem, so every front end words them alike. The
 * value checks rest on checkWriteValue and skip items that isWrittenItem rejects. The functions
 * share no state and need no order of calls.
 */
#include "exchange/WriteChecks.h"

#include "base/IntegerConversion.h"
#include "exchange/WriteValueCheck.h"
#include "format/ItemModel.h"

#include <algorithm>

namespace vk {
namespace {

bool contains(const std::vector<int32_t>& blocks, int32_t block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// Joins the blocks' numbers with one space between them and none in front; an empty list gives an
// empty string.
std::string blockList(const std::vector<int32_t>& blocks) {
    std::string text;
    for (const int32_t block : blocks)
        text += (text.empty() ? "" : " ") + blockNumberText(block);
    return text;
}

} // namespace

std::string describeItem(const TItem& item) {
    std::string text = "\"" + item.label + "\" (block " + blockNumberText(item.BLOCKNUM) +
                       ", byte " + std::to_string(item.BLOCKPOS);
    // Only a check item names a bit, which comes from BYTEPOS; other items are placed by block and
    // byte alone.
    if (item.control == ValueControl::Check)
        text += ", bit " + std::to_string(item.BYTEPOS);
    return text + ")";
}

std::vector<std::string> snapshotSourceProblems(const FormState& form,
                                                const SnapshotLoadResult& loaded,
                                                const std::vector<bool>* fromBoard) {
    std::vector<std::string> problems;
    // Each index in use.items must lie below form.items().size(), because fromFile is indexed
    // without a check.
    std::vector<bool> fromFile(form.items().size(), false);
    for (const SnapshotLoadResult::LineUse& use : loaded.lines) {
        bool shown = false;
        for (const std::size_t item : use.items) {
            fromFile[item] = true;
            // The item is marked as given by the file even when its group is hidden; one visible
            // item is enough for the line to count as shown.
            shown = shown || form.inVisibleGroup(item);
        }
        // Each snapshot line gives at most one message: no item at all, or only hidden items.
        if (use.items.empty())
            problems.push_back("line " + std::to_string(use.line) +
                               " names no item of the format file");
        else if (!shown)
            problems.push_back("line " + std::to_string(use.line) +
                               " names only items that the form does not show");
    }
    for (std::size_t i = 0; i < form.items().size(); ++i) {
        // A fromBoard shorter than the form counts as giving no board value to the items past its
        // end.
        const bool given = fromFile[i] || (fromBoard && i < fromBoard->size() && (*fromBoard)[i]);
        // Only written items need a source, and the message mentions the board only when a
        // fromBoard list was passed.
        if (isWrittenItem(form, i) && !given)
            problems.push_back(describeItem(form.items()[i]) + " has no line in the file" +
                               (fromBoard ? " and no value read from the board" : ""));
    }
    return problems;
}

std::vector<std::string> snapshotConflicts(const FormState& form,
                                           const SnapshotLoadResult& loaded) {
    std::vector<std::string> problems;
    for (const SnapshotLoadResult::Conflict& conflict : loaded.conflicts)
        problems.push_back(describeConflict(form, conflict));
    return problems;
}

namespace {

// The value problem of each written item that `considered` lets in, named with its field.
template <typename Considered>
std::vector<std::string> valueProblemsOf(const FormState& form, Considered considered) {
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < form.items().size(); ++i) {
        if (!considered(i) || !isWrittenItem(form, i))
            continue;
        const std::string& text = form.value(i).text;
        const std::string problem = writeValueProblem(form.items()[i], text);
        // writeValueProblem returns an empty string for text that is no number, so such values
        // give no message here.
        if (!problem.empty())
            problems.push_back(describeItem(form.items()[i]) + " " + text + " " + problem);
    }
    return problems;
}

} // namespace

std::vector<std::string> writeValueProblems(const FormState& form) {
    return valueProblemsOf(form, [](std::size_t) { return true; });
}

std::vector<std::string> partialWriteValueProblems(const FormState& form,
                                                   const PartialWrite& write) {
    return valueProblemsOf(form, [&write](std::size_t i) { return write.isNamed(i); });
}

WriteValueFaults writeValueFaults(const FormState& form, const PartialWrite* partial) {
    WriteValueFaults faults;
    for (std::size_t i = 0; i < form.items().size(); ++i) {
        if ((partial && !partial->isNamed(i)) || !isWrittenItem(form, i))
            continue;
        const TItem& item = form.items()[i];
        const std::string& text = form.value(i).text;
        const WriteValueCheck check = checkWriteValue(item, text);
        const std::string said = describeItem(item) + " " + text + " " + check.problem;
        // NotANumber and None fall through both branches and are dropped.
        if (check.fault == WriteValueFault::OutOfRange)
            faults.outOfRange.push_back(said);
        else if (check.fault == WriteValueFault::BeyondBytes)
            faults.beyondBytes.push_back(said);
    }
    return faults;
}

std::vector<std::string> unfinishedWriteLines(const FormState& form,
                                              const std::vector<int32_t>& sent,
                                              const std::vector<int32_t>& confirmed) {
    std::vector<int32_t> done, unconfirmed, never;
    // The model may list a block more than once, so a block already sorted into one of the three
    // lists is skipped.
    for (const int32_t block : form.model().blocks) {
        if (contains(done, block) || contains(unconfirmed, block) || contains(never, block))
            continue;
        // Confirmed takes precedence over sent: a block in both lists counts as done.
        if (contains(confirmed, block))
            done.push_back(block);
        else if (contains(sent, block))
            unconfirmed.push_back(block);
        else {
            // A block that was neither confirmed nor sent is listed only if at least one of its
            // items is written. The search stops at the first such item, and a block with nothing
            // to write gives no line.
            bool written = false;
            for (std::size_t i = 0; i < form.items().size() && !written; ++i)
                written = form.items()[i].BLOCKNUM == block && isWrittenItem(form, i);
            if (written)
                never.push_back(block);
        }
    }
    std::vector<std::string> lines;
    // The lines come in a fixed order (confirmed, unconfirmed, never sent), and a model with no
    // blocks gives an empty result.
    if (!done.empty())
        lines.push_back("blocks confirmed by the board: " + blockList(done));
    if (!unconfirmed.empty())
        lines.push_back("blocks sent without confirmation: " + blockList(unconfirmed));
    if (!never.empty())
        lines.push_back("blocks never sent: " + blockList(never));
    return lines;
}

} // namespace vk
