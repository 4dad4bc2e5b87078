/*
 * Keeps a bounded list of undo steps, each a set of item value changes. Changes between beginStep
 * and the matching endStep gather into one open step. Outside that, each change is its own step,
 * except consecutive typing in one item, which merges into the last step.
 */
#include "format/UndoHistory.h"

#include <algorithm>
#include <utility>

namespace vk {

namespace {

// Joins a change into a step: an item keeps its first `before` and takes the newest `after`.
void join(UndoStep& step, size_t item, const FieldValue& before, const FieldValue& after,
          ValueSource sourceBefore) {
    // One entry per item, so undoing restores the value from before the step's first change.
    for (FieldChange& change : step.changes)
        if (change.item == item) {
            change.after = after;
            return;
        }
    step.changes.push_back({item, before, after, sourceBefore});
}

// Changes that came back to where they started are no change.
void dropUnchanged(UndoStep& step) {
    std::erase_if(step.changes,
                  [](const FieldChange& change) { return change.before == change.after; });
}

} // namespace

void UndoHistory::record(size_t item, const FieldValue& before, const FieldValue& after,
                         bool typing, ValueSource sourceBefore) {
    // Inside an open step changes only gather; those back at their start are dropped when the
    // outermost endStep closes it.
    if (m_depth > 0) {
        join(m_open, item, before, after, sourceBefore);
        return;
    }
    // Typing continues the last step only while no push, takeLast, clear or beginStep has ended
    // the typing run.
    if (typing && m_typingItem == item && !m_steps.empty()) {
        UndoStep& last = m_steps.back();
        join(last, item, before, after, sourceBefore);
        dropUnchanged(last);
        if (last.changes.empty())
            m_steps.pop_back(); // typed back to the text the step started from
        return;
    }
    if (before == after)
        return;
    UndoStep step;
    step.changes.push_back({item, before, after, sourceBefore});
    push(std::move(step));
    if (typing)
        m_typingItem = item;
}

void UndoHistory::beginStep() {
    // Only the outermost call starts a fresh open step; nested calls just count depth.
    if (m_depth++ == 0) {
        m_open = UndoStep{};
        m_typingItem.reset();
    }
}

void UndoHistory::endStep(std::optional<RememberedValues> rememberedBefore) {
    if (m_depth == 0)
        return;
    if (rememberedBefore) {
        m_open.replacedRemembered = true;
        m_open.rememberedBefore = std::move(*rememberedBefore);
    }
    if (--m_depth > 0)
        return;
    UndoStep step = std::exchange(m_open, UndoStep{});
    dropUnchanged(step);
    // A step that changed no field is still kept when it replaced the remembered values, so that
    // replacement can be undone.
    if (!step.changes.empty() || step.replacedRemembered)
        push(std::move(step));
}

std::optional<UndoStep> UndoHistory::takeLast() {
    m_typingItem.reset();
    if (m_steps.empty())
        return std::nullopt;
    UndoStep step = std::move(m_steps.back());
    m_steps.pop_back();
    return step;
}

void UndoHistory::clear() {
    m_steps.clear();
    m_typingItem.reset();
}

void UndoHistory::push(UndoStep step) {
    m_typingItem.reset();
    m_steps.push_back(std::move(step));
    // Beyond m_limit the oldest steps are dropped first.
    while (m_steps.size() > m_limit)
        m_steps.pop_front();
}

} // namespace vk
