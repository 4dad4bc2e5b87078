/*
 * Holds the live form built from a parsed model. load() seeds each item's value from its default
 * and works out which items each selector reads. The setters change one value, then rerun range
 * marking or layout and notify the observer and listener. ShowForm() decides which group boxes
 * show from the selectors' current keys and sizes the window around them. Values, box placements
 * and selector item lists run parallel to the model's items, groups and selectors, so load() must
 * run before any item or group index is used.
 */
#include "format/FormState.h"

#include "base/IntegerConversion.h"
#include "format/WriteRule.h"

#include <algorithm>

namespace vk {

FormState::FormState(MessageSink* messages, FixedGeometry fixed)
    : m_fixed(fixed), m_messages(messages) {}

// Assigning fresh vectors discards every earlier value, mark and placement. Boxes start at their
// parsed place but invisible, since only ShowForm() sets visibility.
void FormState::load(FormModel model) {
    m_model = std::move(model);
    m_values.assign(m_model.items.size(), ItemValue{});
    m_boxes.assign(m_model.groups.size(), BoxPlacement{});
    for (size_t g = 0; g < m_boxes.size(); ++g) {
        m_boxes[g].left = m_model.groups[g].box.left;
        m_boxes[g].top = m_model.groups[g].box.top;
    }
    for (size_t i = 0; i < m_model.items.size(); ++i) {
        const TItem& item = m_model.items[i];
        ItemValue& v = m_values[i];
        switch (item.control) {
        case ValueControl::Edit:
            v.text = item.DEF_VAL;
            break;
        case ValueControl::Check:
            // Only the exact text "1" checks the box; "true" or " 1" leave it unchecked.
            v.checked = item.DEF_VAL == "1";
            break;
        case ValueControl::List:
            // The loop does not stop at a match, so the last entry equal to the default wins; with
            // no equal entry the selection stays -1.
            for (size_t e = 0; e < item.entries.size(); ++e)
                if (item.entries[e] == item.DEF_VAL)
                    v.selected = static_cast<int>(e);
            break;
        case ValueControl::None:
            break;
        }
    }
    m_selectorItems.assign(m_model.selectors.size(), {});
    for (size_t s = 0; s < m_model.selectors.size(); ++s) {
        const TSelID& sel = m_model.selectors[s];
        for (size_t i = 0; i < m_model.items.size(); ++i) {
            const TItem& item = m_model.items[i];
            // An item belongs to a selector when its block, position and bit match the selector's
            // block, byte and bit. Several items may match, and selectorKey lets a later one
            // overwrite an earlier one's key.
            if (item.BLOCKNUM == sel.BLOCKID && item.BLOCKPOS == sel.BYTENUM &&
                item.BYTEPOS == sel.BITNUM)
                m_selectorItems[s].push_back(i);
        }
    }
    m_windowWidth = m_model.clientWidth;
    m_clientHeight = m_model.clientHeight;
    // The edit fields' change rule runs as their default text is put in.
    for (size_t i = 0; i < m_model.items.size(); ++i)
        if (m_model.items[i].control == ValueControl::Edit)
            EditOnChange(i);
    // The listener hears of the new form only after every default and range mark is in place.
    // Defaults send no valueChanged, and no ShowForm() runs here, so the boxes stay hidden until a
    // later layout.
    if (m_listener)
        m_listener->formReplaced();
}

void FormState::reserveTitleRoom(const std::vector<int>& titleWidths) {
    // widest is a running maximum, so each box grows to the widest title of its own group and
    // every group before it; titles 80, 150 and 90 make boxes at least 80, 150 and 150 wide.
    int widest = 0;
    for (size_t g = 0; g < m_model.groups.size(); ++g) {
        if (g < titleWidths.size())
            widest = std::max(widest, titleWidths[g]);
        Rect& box = m_model.groups[g].box;
        box.width = std::max(box.width, widest);
    }
}

bool FormState::inVisibleGroup(size_t item) const {
    const int g = m_model.items[item].group;
    // A negative group index counts as not visible.
    return g >= 0 && m_boxes[static_cast<size_t>(g)].visible;
}

void FormState::setText(size_t item, const std::string& text) {
    if (m_model.items[item].control != ValueControl::Edit || m_values[item].text == text)
        return;
    // The old value is copied before the change so the listener can compare. The comparison is
    // dropped and the range mark recomputed before anyone is told, so observers and the listener
    // see the final mark.
    const ItemValue before = m_values[item];
    m_values[item].text = text;
    dropComparison(item);
    EditOnChange(item);
    notifyItem(item);
    valueChanged(item, before);
}

void FormState::setChecked(size_t item, bool checked) {
    if (m_model.items[item].control != ValueControl::Check || m_values[item].checked == checked)
        return;
    const ItemValue before = m_values[item];
    m_values[item].checked = checked;
    dropComparison(item);
    notifyItem(item);
    // A check change can alter a selector key, so the whole layout is recomputed before the
    // listener is told.
    DefaultForm();
    valueChanged(item, before);
}

void FormState::setSelected(size_t item, int index) {
    const TItem& it = m_model.items[item];
    if (it.control != ValueControl::List || m_values[item].selected == index)
        return;
    // -1 clears the selection; an index lower than that or past the last entry is refused without
    // any notice.
    if (index < -1 || index >= static_cast<int>(it.entries.size()))
        return;
    const ItemValue before = m_values[item];
    m_values[item].selected = index;
    dropComparison(item);
    notifyItem(item);
    DefaultForm();
    valueChanged(item, before);
}

void FormState::setMark(size_t item, Mark mark) {
    if (m_values[item].mark == mark)
        return;
    m_values[item].mark = mark;
    notifyItem(item);
}

void FormState::setChanged(size_t item, bool changed) {
    if (m_values[item].changed == changed)
        return;
    m_values[item].changed = changed;
    notifyItem(item);
}

void FormState::markDiffers(size_t item, FileValue fileValue) {
    ItemValue& v = m_values[item];
    v.fileValue = std::move(fileValue);
    // A Red, Yellow or SkyBlue mark outranks the comparison: fileValue is still stored, but the
    // existing mark stays.
    if (v.mark == Mark::None)
        v.mark = Mark::Differs;
    notifyItem(item);
}

// The comparison no longer describes the item once its value changed.
void FormState::dropComparison(size_t item) {
    ItemValue& v = m_values[item];
    if (!v.fileValue && v.mark != Mark::Differs)
        return;
    v.fileValue.reset();
    if (v.mark == Mark::Differs)
        v.mark = Mark::None;
    notifyItem(item);
}

void FormState::clearComparison() {
    for (size_t i = 0; i < m_values.size(); ++i)
        dropComparison(i);
}

std::string FormState::selectorKey(size_t s, std::vector<std::string>* problems) {
    const TSelID& sel = m_model.selectors[s];
    // For a SEL selector the key becomes the chosen entry in upper case, so entry "Fast" gives
    // "FAST". An item with nothing chosen leaves the previous key, and any other selector kind
    // keeps "*".
    std::string key = "*";
    for (size_t i : m_selectorItems[s]) {
        const TItem& item = m_model.items[i];
        if (sel.SELTYPE == "SEL") {
            if (item.control == ValueControl::List) {
                const int chosen = m_values[i].selected;
                if (chosen >= 0)
                    key = upperCaseAscii(item.entries[static_cast<size_t>(chosen)]);
            } else {
                if (problems)
                    problems->push_back("list select error line " + std::to_string(i));
            }
        } else if (sel.SELTYPE == "CHECK") {
            if (item.control == ValueControl::Check)
                key = checkKey(sel.BLOCKID, sel.BYTENUM, sel.BITNUM, m_values[i].checked);
            else if (problems)
                problems->push_back("check select error");
        }
    }
    return key;
}

void FormState::ShowForm() {
    // Boxes stack downward from just below the read area. A group whose COL exceeds the previous
    // box's column starts a new column, the previous width plus 10 to the right, with its top
    // reset 10 below the read area.
    const int firstTop = m_fixed.readTop + m_fixed.readHeight;
    int bLeft = 10;
    int bTop = firstTop + 5;
    int prevCol = 0;
    int prevWidth = 0;
    int maxHeight = 0;
    int rightmost = 0; // right edge of the widest-reaching visible box
    // The keys come first and their messages are shown once the boxes are placed: a message
    // box runs an event loop, and a read that ticks in it must not find every box hidden.
    std::vector<std::string> problems;
    std::vector<std::string> keys;
    for (size_t s = 0; s < m_model.selectors.size(); ++s)
        keys.push_back(selectorKey(s, &problems));
    // The empty key gives at least one pass even when the model has no selectors, so groups with
    // an empty GROUPID still show. With selectors they already match the first pass, because an
    // empty GROUPID matches every key.
    keys.emplace_back(); // the last pass
    // Every box is hidden first, so a group whose GROUPID matches no current key stays invisible.
    for (BoxPlacement& b : m_boxes)
        b.visible = false;
    for (const std::string& key : keys) {
        for (size_t g = 0; g < m_model.groups.size(); ++g) {
            const TGroup& group = m_model.groups[g];
            BoxPlacement& b = m_boxes[g];
            if (b.visible || !(group.GROUPID.empty() || group.GROUPID == key))
                continue;
            if (group.COL > prevCol) {
                bLeft += prevWidth + 10;
                bTop = firstTop + 10;
            }
            b.left = bLeft;
            prevCol = group.COL;
            b.top = bTop;
            bTop += group.box.height + 5;
            prevWidth = group.box.width;
            b.visible = true;
            maxHeight = std::max(maxHeight, bTop);
            rightmost = std::max(rightmost, b.left + group.box.width);
        }
    }
    const int connectRight = m_fixed.connectLeft + m_fixed.connectWidth;
    // If the last box sits at left 300 and is 200 wide, the width is 300+10+200+10 = 520, unless
    // the connect area reaches further right.
    m_windowWidth = bLeft + 10 + prevWidth + 10;
    if (connectRight > m_windowWidth)
        m_windowWidth = connectRight + 10;
    // The width follows the last box placed; a wider box placed before it in the same column
    // would be cut off, so the window reaches past every visible box by the same margin.
    m_windowWidth = std::max(m_windowWidth, rightmost + 10 + 10);
    // bTop already includes the 5-pixel spacing, so maxHeight is the lowest box bottom plus 5; the
    // version line goes 10 below that.
    m_versionTop = maxHeight + 10;
    m_clientHeight = m_versionTop + m_fixed.versionHeight + 2;
    if (m_observer)
        m_observer->layoutChanged();
    for (const std::string& problem : problems)
        message(problem, "format error");
}

void FormState::EditOnChange(size_t item) {
    const TItem& it = m_model.items[item];
    const std::string& text = m_values[item].text;
    // lone covers text that holds no digits yet: an empty field, or a lone '-', '+', '$' or '%'.
    // When fieldNumber fails, such text is judged as the range minimum, which passes whenever MIN
    // ≤ MAX. Any other unreadable text is judged as 0.
    const bool lone = text.empty() || text == "-" || text == "+" || text == "$" || text == "%";
    // A number is judged as the field takes it ("$FF" in a one-byte "$" field is its byte, in
    // range for -128 to 127 as for 0 to 255); other text as a number it stands for.
    const std::optional<FieldNumber> number = fieldNumber(text, it.SIZE, it.VALTYPE);
    const bool inside =
        number ? inFieldRange(*number, it.RANGE.MIN, it.RANGE.MAX)
               : inFieldRange(FieldNumber{lone ? it.RANGE.MIN : 0}, it.RANGE.MIN, it.RANGE.MAX);
    setMark(item, inside ? Mark::None : Mark::Red);
}

void FormState::Clear_Errors() {
    for (size_t i = 0; i < m_values.size(); ++i) {
        // Unlike clearComparison, this resets every mark, red range marks included, without
        // recomputing them.
        dropComparison(i);
        setMark(i, Mark::None);
    }
}

void FormState::Clear_Fields() {
    for (size_t i = 0; i < m_values.size(); ++i) {
        // Each clear goes through its setter, so range marks, layout and listeners run for each
        // item. Visibility is checked item by item, after earlier clears may already have rerun
        // the layout.
        if (m_model.items[i].HIDDEN || !inVisibleGroup(i))
            continue;
        switch (m_model.items[i].control) {
        case ValueControl::Edit:
            setText(i, "");
            break;
        case ValueControl::Check:
            setChecked(i, false);
            break;
        case ValueControl::List:
            // A list of group choices is not stored on the board: emptying it would hide the
            // groups it shows, and a read would then never ask for their blocks.
            if (!isGroupChoice(m_model.items[i]))
                setSelected(i, -1);
            break;
        case ValueControl::None:
            break;
        }
    }
}

void FormState::disp_enable(bool state) {
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i].enabled == state)
            continue;
        m_values[i].enabled = state;
        notifyItem(i);
    }
}

} // namespace vk
