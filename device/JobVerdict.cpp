/*
 * Turns each job step's ExchangeResult into a JobVerdict. begun fills the fields that every
 * cycle-based verdict shares; readVerdict, writeVerdict and comparisonVerdict then choose the
 * status and the failed blocks. refusedVerdict builds a verdict with no cycle at all.
 * writtenBlocks is the list that a stopped read and a write measure their failures against.
 * summary joins a finished verdict's texts into one line.
 */
#include "device/JobVerdict.h"

#include "exchange/LogLines.h"
#include "exchange/UnfinishedRead.h"
#include "exchange/WriteChecks.h"
#include "format/ItemModel.h"
#include "format/WriteRule.h"

#include <algorithm>

namespace vk {
namespace {

// A linear search, used both to test membership and to keep lists free of repeats.
bool contains(const std::vector<int32_t>& blocks, int32_t block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

// The blocks of `all` that `done` leaves out, in order.
std::vector<int32_t> leftOut(const std::vector<int32_t>& all, const std::vector<int32_t>& done) {
    // Keeps the order and any repeats of `all`: all [4, 7, 9] with done [7] gives [4, 9].
    std::vector<int32_t> left;
    for (const int32_t block : all)
        if (!contains(done, block))
            left.push_back(block);
    return left;
}

std::vector<std::string> givenUpLinesOf(const std::vector<int32_t>& givenUp) {
    std::vector<std::string> lines;
    for (const int32_t block : givenUp)
        lines.push_back(notRespondingLogLine(block));
    return lines;
}

// Status stays at its default, Done, and each caller sets it on failure. givenUpLines are filled
// whatever the status, and summary reports them every time.
JobVerdict begun(const ExchangeResult& result, JobVerdict::Step step, JobVerdict::Stop stop,
                 const std::string& stopReason) {
    JobVerdict verdict;
    verdict.step = step;
    verdict.stop = stop;
    verdict.stopReason = stopReason;
    verdict.link = result.link;
    verdict.last = result;
    verdict.givenUpLines = givenUpLinesOf(result.givenUp);
    return verdict;
}

} // namespace

std::vector<int32_t> writtenBlocks(const FormState& form) {
    std::vector<int32_t> blocks;
    // First gathers the blocks that have at least one item isWrittenItem accepts, each block once.
    for (std::size_t i = 0; i < form.items().size(); ++i) {
        const int32_t block = form.items()[i].BLOCKNUM;
        if (!contains(blocks, block) && isWrittenItem(form, i))
            blocks.push_back(block);
    }
    // Then orders them by the model's block list, which also drops any block missing from that
    // list: items in blocks 7 and 3, with model blocks [3, 5, 7], give [3, 7].
    std::vector<int32_t> ordered;
    for (const int32_t block : form.model().blocks)
        if (contains(blocks, block) && !contains(ordered, block))
            ordered.push_back(block);
    return ordered;
}

JobVerdict readVerdict(const FormState& form, const ExchangeResult& result, JobVerdict::Step step,
                       JobVerdict::Stop stop, const std::string& stopReason,
                       const std::vector<int32_t>& answeredBefore) {
    JobVerdict verdict = begun(result, step, stop, stopReason);
    // Blocks that an earlier step answered count as read here. So a stopped read of block bytes
    // does not list blocks that the read before it already answered.
    std::vector<int32_t> answered = answeredBefore;
    answered.insert(answered.end(), result.answered.begin(), result.answered.end());
    // The checks run in a fixed order: stop, given up, valueless, unread. The first one that
    // applies sets the status; when none applies, the verdict stays Done.
    if (stop != JobVerdict::Stop::None) {
        verdict.status = JobVerdict::Status::NotAnswered;
        verdict.failedBlocks = leftOut(writtenBlocks(form), answered);
        // A read the time limit stopped names the blocks it read and those it did not; a lost
        // link is said with its reason alone.
        if (stop == JobVerdict::Stop::TimeLimit)
            verdict.lines = unfinishedReadLines(form, answered);
        return verdict;
    }
    if (!result.givenUp.empty()) {
        verdict.status = JobVerdict::Status::NotAnswered;
        verdict.failedBlocks = result.givenUp;
        return verdict;
    }
    // An answer that gave no value would leave the snapshot with empty values: not a read.
    if (!result.valueless.empty()) {
        verdict.status = JobVerdict::Status::NotAnswered;
        verdict.failedBlocks = result.valueless;
        for (const int32_t block : result.valueless)
            verdict.lines.push_back("block " + blockNumberText(block) + " answered without values");
        return verdict;
    }
    // A shown field without a value would be saved empty: not a read.
    if (!result.unread.empty()) {
        verdict.status = JobVerdict::Status::NotAnswered;
        verdict.failedBlocks = result.unread;
        for (const int32_t block : result.unread)
            verdict.lines.push_back("block " + blockNumberText(block) +
                                    " was not read: its group came to show during the read");
    }
    return verdict;
}

JobVerdict writeVerdict(const FormState& form, const ExchangeResult& result, JobVerdict::Stop stop,
                        const std::string& stopReason) {
    JobVerdict verdict = begun(result, JobVerdict::Step::Write, stop, stopReason);
    // Written [1, 2, 3] with answered [1, 3] gives failedBlocks [2] and confirmed 2.
    verdict.written = writtenBlocks(form);
    verdict.failedBlocks = leftOut(verdict.written, result.answered);
    verdict.confirmed = static_cast<int64_t>(verdict.written.size() - verdict.failedBlocks.size());
    // Clearing failedBlocks here leaves confirmed as it was counted, and status stays Done.
    if (stop == JobVerdict::Stop::None && result.complete()) {
        verdict.failedBlocks.clear();
        return verdict;
    }
    verdict.status = JobVerdict::Status::NotAnswered;
    // What the board holds now: the blocks confirmed, sent without confirmation, never sent.
    verdict.lines = !result.unfinished.empty()
                        ? result.unfinished
                        : unfinishedWriteLines(form, result.sent, result.answered);
    return verdict;
}

JobVerdict comparisonVerdict(const ExchangeResult& result, JobVerdict::Step step) {
    JobVerdict verdict = begun(result, step, JobVerdict::Stop::None, {});
    // failedBlocks take each block with a field difference once, in the order the differences
    // come.
    verdict.lines = result.byteDifferences;
    for (const FieldDifference& difference : result.differences)
        if (!contains(verdict.failedBlocks, difference.block))
            verdict.failedBlocks.push_back(difference.block);
    // Either kind of difference is enough for Differs; with none, the status stays Done.
    if (!result.differences.empty() || !result.byteDifferences.empty())
        verdict.status = JobVerdict::Status::Differs;
    return verdict;
}

JobVerdict refusedVerdict(const WriteStart& refusal, std::vector<std::string> planProblems) {
    // No cycle ran, so `last`, `link` and the block lists keep their defaults.
    JobVerdict verdict;
    verdict.status = JobVerdict::Status::Refused;
    verdict.step = JobVerdict::Step::Write;
    verdict.refusal = refusal;
    verdict.planProblems = std::move(planProblems);
    return verdict;
}

std::string JobVerdict::summary() const {
    // Facts go in a fixed order: the refusal's lists and planProblems (only when refused), then
    // the given-up lines, the lines, and one text per field difference of the last cycle.
    std::vector<std::string> facts;
    if (status == Status::Refused) {
        for (const auto* list :
             {&refusal.sourceProblems, &refusal.conflicts, &refusal.valueProblems, &planProblems})
            facts.insert(facts.end(), list->begin(), list->end());
    }
    facts.insert(facts.end(), givenUpLines.begin(), givenUpLines.end());
    facts.insert(facts.end(), lines.begin(), lines.end());
    // A side without a value reads "(not shown)", as in "\"Speed\" (…) meant 1200, board (not
    // shown)".
    for (const FieldDifference& difference : last.differences)
        facts.push_back("\"" + difference.label + "\" (" + blockNumberText(difference.block) +
                        ") meant " + difference.first.value_or("(not shown)") + ", board " +
                        difference.second.value_or("(not shown)"));
    std::string text;
    // With no facts the result is empty; "; " goes only between facts.
    for (const std::string& fact : facts)
        text += (text.empty() ? "" : "; ") + fact;
    return text;
}

} // namespace vk
