#pragma once
// The steps that Undo takes back, newest last. A step is a set of value changes of the form's
// items, and for a load also the remembered values it replaced. Changes are recorded one by
// one; between beginStep() and endStep() they gather into one step, and the changes that typing
// makes in one edit field gather into one step until endTyping() or a change of another item.
// The history keeps at most `limit` steps and drops the oldest beyond that.
#include "format/FieldValue.h"
#include "format/ValueSource.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace vk {

struct FieldChange {
    size_t item = 0;
    FieldValue before;
    FieldValue after;
    ValueSource sourceBefore = ValueSource::Default; // where `before` came from
};

struct UndoStep {
    std::vector<FieldChange> changes; // in the order they were made, one per item
    // The remembered values before the step, for a step that replaced them (a load).
    bool replacedRemembered = false;
    RememberedValues rememberedBefore;
};

class UndoHistory {
public:
    static constexpr size_t kDefaultLimit = 200;

    explicit UndoHistory(size_t limit = kDefaultLimit) : m_limit(limit == 0 ? 1 : limit) {}

    // One change of an item's value, whose value before came from `sourceBefore`. `typing`: a
    // change of an edit field's text, which joins the step of the previous change when that was
    // typing in the same field.
    void record(size_t item, const FieldValue& before, const FieldValue& after, bool typing,
                ValueSource sourceBefore = ValueSource::Default);
    // The changes up to the matching endStep() form one step; steps nest. A step that changed
    // nothing and replaced no remembered values is dropped.
    void beginStep();
    void endStep(std::optional<RememberedValues> rememberedBefore = std::nullopt);
    // Typing that follows starts a step of its own.
    void endTyping() { m_typingItem.reset(); }

    bool empty() const { return m_steps.empty(); }
    size_t size() const { return m_steps.size(); }
    // Removes and returns the newest step; none when the history is empty.
    std::optional<UndoStep> takeLast();
    // Drops every step (an open step goes on gathering).
    void clear();

private:
    void push(UndoStep step);

    size_t m_limit;
    std::deque<UndoStep> m_steps;
    int m_depth = 0;
    UndoStep m_open;                    // the step between beginStep() and endStep()
    std::optional<size_t> m_typingItem; // the newest step is typing in this field
};

} // namespace vk
