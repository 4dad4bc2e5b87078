#pragma once
// Where each of the form's values came from (ItemValue::source), what the board last held of each
// item, and what the user has changed since: the changed mark (ItemValue::changed) is on every
// value the board does not hold as shown. An item the board gave or confirmed a value for is
// changed while its value differs from that one; an item the board never gave a value is
// changed when its value was typed or loaded (a format file's default and an emptied field are
// no change). Revert puts items back to the board's values, and Undo takes back the last change
// of a value (typing in one field, a check, a selection, a load, a revert).
//
// Remembered values (the board's): a read remembers the value of every item that took a value
// from the board and of every list of group choices (not stored on the board, but deciding what
// the read showed); the items of blocks that gave no value, and the items in hidden group boxes,
// which a read does not ask for, have none. A write remembers what the board confirmed. A load
// remembers nothing: its values are changes until written. A new format remembers nothing.
//
// Changes made by the exchange (a read clearing and filling the form, the connection handling
// clearing it) are no undo steps: while an ExchangeScope lives, a change drops the history,
// whose steps would otherwise put old values over what the board gave.
#include "format/FieldValue.h"
#include "format/FormState.h"
#include "format/UndoHistory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vk {

class ChangeTracker : public FormValueListener {
public:
    // Registers itself as the form's value listener; `form` must outlive the tracker.
    explicit ChangeTracker(FormState& form, size_t undoLimit = UndoHistory::kDefaultLimit);
    ~ChangeTracker() override;
    ChangeTracker(const ChangeTracker&) = delete;
    ChangeTracker& operator=(const ChangeTracker&) = delete;

    // Called after every change of a value, a changed mark or the history.
    void setChangeHook(std::function<void()> hook) { m_hook = std::move(hook); }

    class ExchangeScope {
    public:
        explicit ExchangeScope(ChangeTracker& tracker) : m_tracker(tracker) {
            ++m_tracker.m_exchangeDepth;
        }
        ~ExchangeScope() { --m_tracker.m_exchangeDepth; }
        ExchangeScope(const ExchangeScope&) = delete;
        ExchangeScope& operator=(const ExchangeScope&) = delete;

    private:
        ChangeTracker& m_tracker;
    };

    // The form was emptied by a read starting or by the connection handling: every item
    // forgets its value (lists of group choices keep theirs), so no changed mark is left, and
    // the history goes. Items in hidden group boxes forget theirs too: a read does not ask for
    // them, and the board may be another one.
    void formCleared();
    // A read ended; `itemsRead` flags the items that took a value from the board.
    void readFinished(const std::vector<bool>& itemsRead);
    // A write ended: the board holds the values of the items it carried in the blocks it
    // confirmed, which are remembered as read.
    void writeFinished(const std::vector<int32_t>& confirmedBlocks);

    // A snapshot load: its changes form one undo step, their values loaded; `complete` false for
    // a load that a bad line or an unreadable file stopped (the values it put in stay loaded).
    void beginLoad();
    void endLoad(bool complete);

    // Values not yet written to the board would go with the form: a changed mark is on.
    bool hasUnwritten() const { return m_changedCount > 0; }
    // The labels of the fields shown and written to the board whose values are the format file's
    // defaults, which the board never sent, in list order (hidden items left out).
    std::vector<std::string> shownDefaults() const;

    bool canRevert(size_t item) const;
    bool canRevertAll() const;
    // Each an undo step; nothing happens when there is nothing to revert.
    void revertField(size_t item);
    void revertAll();

    bool canUndo() const { return !m_history.empty(); }
    size_t undoSteps() const { return m_history.size(); }
    // Takes back the newest step through the form's setters, and the remembered values it
    // replaced; false when there is none.
    bool undo();
    // The typing that follows is a step of its own (the focus left the field).
    void endTyping() { m_history.endTyping(); }

    const std::optional<FieldValue>& remembered(size_t item) const { return m_remembered[item]; }

    void valueChanged(size_t item, const ItemValue& before) override;
    void formReplaced() override;

private:
    void updateMark(size_t item);
    void updateAllMarks();
    void notify() {
        if (m_hook)
            m_hook();
    }

    FormState& m_form;
    UndoHistory m_history;
    RememberedValues m_remembered;
    size_t m_changedCount = 0;
    int m_exchangeDepth = 0;
    bool m_undoing = false;
    bool m_loading = false;
    std::function<void()> m_hook;
};

} // namespace vk
