/*
 * Keeps, for each item of a FormState, the value the board last held (m_remembered), where the
 * shown value came from and whether it carries the changed mark, and records user edits in an
 * UndoHistory. The form calls back through valueChanged and formReplaced; the exchange calls
 * formCleared, readFinished and writeFinished; the load, revert and undo methods are called from
 * outside. Each path first sets sources and remembered values, then recomputes the marks through
 * updateMark, which also keeps m_changedCount, and then runs the change hook. m_exchangeDepth,
 * m_undoing and m_loading decide how valueChanged treats a change.
 */
#include "format/ChangeTracker.h"

#include "format/WriteRule.h"

#include <algorithm>
#include <utility>

namespace vk {
namespace {

// Check boxes always hold a value; an item with no control counts as empty.
bool isEmptyValue(const FormState& form, size_t item) {
    switch (form.items()[item].control) {
    case ValueControl::Edit:
        return form.value(item).text.empty();
    case ValueControl::List:
        return form.value(item).selected < 0;
    case ValueControl::Check:
        return false;
    case ValueControl::None:
        break;
    }
    return true;
}

} // namespace

ChangeTracker::ChangeTracker(FormState& form, size_t undoLimit)
    : m_form(form), m_history(undoLimit) {
    // formReplaced runs after registration so that m_remembered has one slot per item before any
    // callback indexes it.
    m_form.setValueListener(this);
    formReplaced();
}

ChangeTracker::~ChangeTracker() {
    m_form.setValueListener(nullptr);
}

void ChangeTracker::formReplaced() {
    m_remembered.assign(m_form.items().size(), std::nullopt);
    m_history.clear();
    m_changedCount = 0;
    // FormState::load starts every item without the changed mark.
    notify();
}

void ChangeTracker::valueChanged(size_t item, const ItemValue& before) {
    // A change made by the exchange drops the whole history and keeps the source the exchange set.
    if (m_exchangeDepth > 0) {
        m_history.clear();
    } else {
        // Undo's own puts are not recorded again, or undoing would push a new step.
        if (!m_undoing)
            m_history.record(item, fieldValueOf(before), fieldValue(m_form, item),
                             m_form.items()[item].control == ValueControl::Edit, before.source);
        // The board's own value, put back by hand or by Undo, is the board's again.
        const bool boards = m_remembered[item] && *m_remembered[item] == fieldValue(m_form, item);
        // A value equal to the remembered one is Read even during a load; otherwise it is Loaded
        // during a load and Typed at any other time.
        m_form.setSource(item, boards      ? ValueSource::Read
                               : m_loading ? ValueSource::Loaded
                                           : ValueSource::Typed);
    }
    updateMark(item);
    notify();
}

void ChangeTracker::updateMark(size_t item) {
    const ValueSource source = m_form.value(item).source;
    // With a remembered value the mark follows inequality; without one only typed or loaded values
    // count, so defaults and cleared fields stay unmarked.
    const bool changed = m_remembered[item]
                             ? *m_remembered[item] != fieldValue(m_form, item)
                             : source == ValueSource::Typed || source == ValueSource::Loaded;
    const bool was = m_form.value(item).changed;
    // m_changedCount moves only when the mark flips, so it stays equal to the number of marked
    // items once it starts matching.
    if (changed == was)
        return;
    if (changed)
        ++m_changedCount;
    else
        --m_changedCount;
    m_form.setChanged(item, changed);
}

void ChangeTracker::updateAllMarks() {
    for (size_t i = 0; i < m_remembered.size(); ++i)
        updateMark(i);
}

void ChangeTracker::formCleared() {
    for (size_t i = 0; i < m_remembered.size(); ++i) {
        const TItem& item = m_form.items()[i];
        // Lists of group choices keep their remembered value and their source.
        if (isGroupChoice(item))
            continue;
        m_remembered[i].reset();
        // As Clear_Fields empties them; hidden items keep what they hold.
        if (!item.HIDDEN && m_form.inVisibleGroup(i))
            m_form.setSource(i, ValueSource::Cleared);
    }
    m_history.clear();
    updateAllMarks();
    notify();
}

void ChangeTracker::readFinished(const std::vector<bool>& itemsRead) {
    for (size_t i = 0; i < m_remembered.size(); ++i)
        if ((i < itemsRead.size() && itemsRead[i]) || isGroupChoice(m_form.items()[i])) {
            m_remembered[i] = fieldValue(m_form, i);
            m_form.setSource(i, ValueSource::Read);
        }
    updateAllMarks();
    notify();
}

void ChangeTracker::writeFinished(const std::vector<int32_t>& confirmedBlocks) {
    const auto& items = m_form.items();
    for (size_t i = 0; i < m_remembered.size(); ++i) {
        // Only items the write carried in blocks the board confirmed; items of unconfirmed blocks
        // keep their old remembered value and mark.
        if (isWrittenItem(m_form, i) && std::find(confirmedBlocks.begin(), confirmedBlocks.end(),
                                                  items[i].BLOCKNUM) != confirmedBlocks.end()) {
            m_remembered[i] = fieldValue(m_form, i);
            m_form.setSource(i, ValueSource::Written);
        }
    }
    updateAllMarks();
    notify();
}

void ChangeTracker::beginLoad() {
    // Every change until endLoad falls into one undo step, and m_loading makes valueChanged mark
    // those changes Loaded instead of Typed.
    m_history.beginStep();
    m_loading = true;
}

void ChangeTracker::endLoad(bool /*complete*/) {
    m_loading = false;
    m_history.endStep();
    notify();
}

std::vector<std::string> ChangeTracker::shownDefaults() const {
    std::vector<std::string> items;
    for (size_t i = 0; i < m_remembered.size(); ++i) {
        const ItemValue& value = m_form.value(i);
        // An empty field holds no default: the write's own checks refuse it.
        // Hidden items ("=") are no fields the user sees.
        const bool holds = value.source == ValueSource::Default && !isEmptyValue(m_form, i) &&
                           !m_form.items()[i].HIDDEN;
        // Only items a write would send are listed.
        if (holds && isWrittenItem(m_form, i))
            items.push_back(m_form.items()[i].label);
    }
    return items;
}

bool ChangeTracker::canRevert(size_t item) const {
    // An item never read or written has no remembered value and so cannot be reverted.
    return item < m_remembered.size() && m_remembered[item] && m_form.value(item).changed;
}

bool ChangeTracker::canRevertAll() const {
    for (size_t i = 0; i < m_remembered.size(); ++i)
        if (canRevert(i))
            return true;
    return false;
}

void ChangeTracker::revertField(size_t item) {
    if (!canRevert(item))
        return;
    m_history.beginStep();
    // putFieldValue calls back into valueChanged, which records the change in this step and sets
    // the source to Read, since the value now equals the remembered one.
    putFieldValue(m_form, item, *m_remembered[item]);
    m_history.endStep();
    notify();
}

void ChangeTracker::revertAll() {
    if (!canRevertAll())
        return;
    // All reverts share one step, so one undo takes them all back.
    m_history.beginStep();
    for (size_t i = 0; i < m_remembered.size(); ++i)
        if (canRevert(i))
            putFieldValue(m_form, i, *m_remembered[i]);
    m_history.endStep();
    notify();
}

bool ChangeTracker::undo() {
    std::optional<UndoStep> step = m_history.takeLast();
    if (!step)
        return false;
    m_undoing = true;
    // Changes go back newest first, so an item changed twice in the step ends at its value before
    // the first change.
    for (auto change = step->changes.rbegin(); change != step->changes.rend(); ++change)
        if (change->item < m_remembered.size())
            putFieldValue(m_form, change->item, change->before);
    m_undoing = false;
    // Remembered values come back only when the form still has as many items as when the step was
    // taken.
    if (step->replacedRemembered && step->rememberedBefore.size() == m_remembered.size())
        m_remembered = std::move(step->rememberedBefore);
    // Each value taken back comes from where it came from before: a format file's default is no
    // change, whatever the step was. The board's own value is the board's again.
    for (const FieldChange& change : step->changes) {
        if (change.item >= m_remembered.size())
            continue;
        const bool boards = m_remembered[change.item] &&
                            *m_remembered[change.item] == fieldValue(m_form, change.item);
        const bool fromBoard =
            change.sourceBefore == ValueSource::Read || change.sourceBefore == ValueSource::Written;
        // Overrides the source valueChanged set during the puts. Example: a default put back that
        // equals the board's value becomes Read, while a value that was Written stays Written.
        m_form.setSource(change.item,
                         boards && !fromBoard ? ValueSource::Read : change.sourceBefore);
    }
    updateAllMarks();
    notify();
    return true;
}

} // namespace vk
