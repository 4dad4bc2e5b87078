#pragma once
// The state of the generated form: each item's value, mark and enabled flag, each group box's
// visibility and place, and the window's size. The single source of truth that the window
// mirrors; every change runs the form's own change rules (range marks, selectors, layout).
#include "base/MessageSink.h"
#include "format/ItemModel.h"
#include "format/ValueSource.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// Differs: the value differs from a snapshot file the form was compared with.
enum class Mark { None, Red, Yellow, SkyBlue, Differs };

// What a compared snapshot file gives an item whose value differs from it.
struct FileValue {
    bool given = false; // false: the file does not show the item
    std::string text;   // as the file's line writes the value
    bool operator==(const FileValue&) const = default;
};

struct ItemValue {
    std::string text; // edit field
    bool checked = false;
    int selected = -1; // list: index of the chosen entry, -1 for none
    Mark mark = Mark::None;
    bool enabled = true;
    bool changed = false; // not yet written to the board (the changed mark)
    ValueSource source = ValueSource::Default;
    // Set while a comparison with a snapshot file found the item different.
    std::optional<FileValue> fileValue;
};

struct BoxPlacement {
    bool visible = false;
    int left = 0;
    int top = 0;
};

class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void itemChanged(int index) = 0; // value, mark or enabled flag of one item
    virtual void layoutChanged() = 0;        // group boxes' visibility and places, window size
};

// Told of every change of an item's value (text, check state or selection), after the form's
// change rules for it have run, and of every new form.
class FormValueListener {
public:
    virtual ~FormValueListener() = default;
    virtual void valueChanged(size_t item, const ItemValue& before) = 0;
    virtual void formReplaced() = 0;
};

class FormState {
public:
    explicit FormState(MessageSink* messages = nullptr, FixedGeometry fixed = {});

    // Replaces the whole form: values from the defaults, every group box invisible.
    void load(FormModel model);
    // Widens the group boxes so that no title is cut: titleWidths[g] is the width the toolkit
    // needs to show group g's title whole. As the parse widens a box by its items, a box is
    // made at least as wide as the widest title before it, so that the next column still starts
    // right of every box of a column. Items keep their places; a box already wide enough keeps
    // its width. Missing entries count as 0. Call after load(), before the form is shown.
    void reserveTitleRoom(const std::vector<int>& titleWidths);
    void setObserver(FormObserver* observer) { m_observer = observer; }
    void setMessageSink(MessageSink* messages) { m_messages = messages; }
    void setValueListener(FormValueListener* listener) { m_listener = listener; }

    const FormModel& model() const { return m_model; }
    const std::vector<TItem>& items() const { return m_model.items; }
    const ItemValue& value(size_t item) const { return m_values[item]; }
    const BoxPlacement& placement(size_t group) const { return m_boxes[group]; }
    // True while the item's group box is visible: only then does it take part in the exchange,
    // in snapshot files and in clearing.
    bool inVisibleGroup(size_t item) const;
    int windowWidth() const { return m_windowWidth; }
    int clientHeight() const { return m_clientHeight; }
    int versionTop() const { return m_versionTop; }

    // Each setter compares first and does nothing when the value is unchanged.
    void setText(size_t item, const std::string& text); // runs EditOnChange
    void setChecked(size_t item, bool checked);         // runs DefaultForm
    void setSelected(size_t item,
                     int index); // runs DefaultForm; an index beyond the entries is refused
    void setMark(size_t item, Mark mark);
    void setChanged(size_t item, bool changed);
    void setSource(size_t item, ValueSource source) { m_values[item].source = source; }
    // The item differs from a compared snapshot file that gives it `fileValue`. It is marked
    // Differs unless it carries another mark, which reports a fault and stays. A change of the
    // item's value, Clear_Errors and clearComparison take this back.
    void markDiffers(size_t item, FileValue fileValue);
    // Takes back every item's comparison with a snapshot file; other marks stay.
    void clearComparison();

    // The current key of selector `s`: "*" when no item gives one. A selector that names an
    // item of the wrong kind adds its message ("list select error line N" / "check select
    // error") to `problems`.
    std::string selectorKey(size_t s, std::vector<std::string>* problems = nullptr);

    void ShowForm();
    void DefaultForm() { ShowForm(); }
    void EditOnChange(size_t item);
    void Clear_Errors();
    void Clear_Fields();
    void disp_enable(bool state);

private:
    void dropComparison(size_t item);
    void notifyItem(size_t item) {
        if (m_observer)
            m_observer->itemChanged(static_cast<int>(item));
    }
    void valueChanged(size_t item, const ItemValue& before) {
        if (m_listener)
            m_listener->valueChanged(item, before);
    }
    void message(const std::string& text, const std::string& title) {
        if (m_messages)
            m_messages->showMessage(text, title);
    }

    FormModel m_model;
    std::vector<ItemValue> m_values;
    std::vector<BoxPlacement> m_boxes;
    std::vector<std::vector<size_t>> m_selectorItems; // items each selector refers to
    FixedGeometry m_fixed;
    MessageSink* m_messages = nullptr;
    FormObserver* m_observer = nullptr;
    FormValueListener* m_listener = nullptr;
    int m_windowWidth = 0;
    int m_clientHeight = 0;
    int m_versionTop = 0;
};

} // namespace vk
