/*
 * Writes the form's values as snapshot text and reads them back, placing each line's value by
 * block, position and bit rather than by label. saveSnapshot walks the items in list order through
 * snapshotValueText and formatSnapshotLine. loadSnapshot parses each nonblank line and hands its
 * value to every item that takesSnapshotLine accepts. It remembers, per item, the line that last
 * set it, so that a later line giving another value (by sameFieldValue) becomes a Conflict.
 * describeConflict and conflictsNotice turn those conflicts into text, and the file functions wrap
 * the text ones with saveFileAtomically and readTextFile.
 */
#include "files/Snapshot.h"

#include "base/AtomicSave.h"
#include "base/IntegerConversion.h"
#include "base/IoError.h"
#include "files/SnapshotLine.h"
#include "format/FormatParser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace vk {

namespace {

// Only A to Z are folded, so bytes of other letters, including the bytes of UTF-8 text, compare
// unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size test comes first, so std::equal never reads past the end of b; "Max" equals "MAX" but
// not "Max ".
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// A line of nothing but blanks and control characters holds no field.
bool isBlank(std::string_view line) {
    // The cast to unsigned char keeps bytes 128 and above, as in UTF-8 text, from counting as
    // blank; an empty line is blank too, since all_of over nothing is true.
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

std::string snapshotValueText(const FormState& form, size_t i) {
    const TItem& item = form.items()[i];
    const ItemValue& value = form.value(i);
    switch (item.control) {
    case ValueControl::Edit:
        return value.text;
    case ValueControl::Check:
        return value.checked ? "-1" : "0";
    case ValueControl::List:
        // A selection of -1, or one past the entries, writes an empty value; loading that value
        // back sets the selection to -1 unless some entry's text is empty.
        if (value.selected >= 0 && static_cast<size_t>(value.selected) < item.entries.size())
            return item.entries[static_cast<size_t>(value.selected)];
        return "";
    case ValueControl::None:
        break;
    }
    return "";
}

namespace {

SnapshotLoadResult failure(int line, const std::string& error, SnapshotLoadResult loaded) {
    loaded.line = line;
    loaded.error = "Line " + std::to_string(line) + ": " + error;
    return loaded;
}

} // namespace

std::string saveSnapshot(const FormState& form) {
    std::string text;
    const auto& items = form.items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!form.inVisibleGroup(i))
            continue;
        // Block, position and bit come from the item itself, so loadSnapshot can place the line
        // again; the label is written only so that it can be read.
        text += formatSnapshotLine(items[i].BLOCKNUM, items[i].BLOCKPOS, items[i].BYTEPOS,
                                   items[i].label, snapshotValueText(form, i));
        text += "\r\n";
    }
    return text;
}

bool sameFieldValue(const TItem& item, const ItemValue& a, const ItemValue& b) {
    switch (item.control) {
    case ValueControl::Edit: {
        // Two numbers that their bytes carry are equal when they put the same bytes in the
        // message ("$FF", "-1" and "$FFFFFFFF" in a one-byte "$" field). A number the bytes
        // cannot carry (200 in a one-byte decimal field) equals only the very same number.
        const auto x = fieldNumber(a.text, item.SIZE, item.VALTYPE);
        const auto y = fieldNumber(b.text, item.SIZE, item.VALTYPE);
        if (x && y) {
            // Both numbers fit, so the bytes decide: "$FF" and "-1" in a one-byte "$" field are
            // equal.
            if (x->fits && y->fits)
                return x->bytes == y->bytes;
            // At least one number does not fit, so the exact integers of the texts are compared;
            // "200" equals only "200".
            const auto exactX = toInt64(a.text);
            const auto exactY = toInt64(b.text);
            if (exactX && exactY)
                return *exactX == *exactY;
            // The texts are not plain integers (a "$" text, say), so the numbers that fieldNumber
            // read are compared instead.
            return x->value == y->value;
        }
        // At least one text is not a number, so the texts must match exactly: "abc" differs from
        // "ABC".
        return a.text == b.text;
    }
    case ValueControl::Check:
        return a.checked == b.checked;
    case ValueControl::List:
        return a.selected == b.selected;
    case ValueControl::None:
        break;
    }
    return true;
}

int chooseListEntry(const std::vector<std::string>& entries, std::string_view value, int current) {
    // The exact pass runs first, so an exact match wins over a match that ignores case. With
    // entries {"Off","OFF","On"}, value "OFF" and current 0, the result is 1.
    for (const bool exact : {true, false}) {
        int chosen = -1;
        for (size_t e = 0; e < entries.size(); ++e) {
            const bool equal = exact ? entries[e] == value : equalIgnoringCase(entries[e], value);
            if (!equal)
                continue;
            // The first match is kept unless the current selection is also a match: with entries
            // {"Auto","Auto"} and current 1, the result stays 1.
            if (chosen < 0 || static_cast<int>(e) == current)
                chosen = static_cast<int>(e);
        }
        if (chosen >= 0)
            return chosen;
    }
    return -1;
}

std::string describeConflict(const FormState& form, const SnapshotLoadResult::Conflict& conflict) {
    const TItem& item = form.items()[conflict.item];
    std::string text = "lines " + std::to_string(conflict.earlierLine) + " and " +
                       std::to_string(conflict.laterLine) + " both give \"" + item.label +
                       "\" (block " + blockNumberText(item.BLOCKNUM) + ", byte " +
                       std::to_string(item.BLOCKPOS);
    // Only check boxes share a byte by bit, so only they name one.
    if (item.control == ValueControl::Check)
        text += ", bit " + std::to_string(item.BYTEPOS);
    return text + ") a value: " + conflict.earlierValue + ", then " + conflict.laterValue +
           "; line " + std::to_string(conflict.laterLine) + "'s stands";
}

std::string conflictsNotice(const FormState& form, const std::string& path,
                            const SnapshotLoadResult& loaded) {
    std::string text = path + " gives some fields more than one value; each took the value of "
                              "its later line:";
    for (const SnapshotLoadResult::Conflict& conflict : loaded.conflicts)
        text += "\n" + describeConflict(form, conflict);
    return text + "\nNothing was sent to the board. Check these fields before writing; Undo "
                  "takes the load back.";
}

bool takesSnapshotLine(const TItem& item, const SnapshotEntry& entry) {
    // The bit is compared only for check boxes, so the bit on an edit or list line is ignored.
    if (item.BLOCKNUM != entry.block || item.BLOCKPOS != entry.pos)
        return false;
    return item.control != ValueControl::Check || item.BYTEPOS == entry.bit;
}

SnapshotLoadResult loadSnapshot(FormState& form, std::string_view text) {
    SnapshotLoadResult result;
    // Per item, the line that last gave it a value and the value it took.
    struct SetBy {
        int line = 0;
        std::string lineValue;
        ItemValue value;
    };
    // Each item has one slot, empty until some line sets the item.
    std::vector<std::optional<SetBy>> setBy(form.items().size());
    const auto lines = splitLines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        // The number is taken before blank lines are skipped, so reported numbers count every line
        // of the file.
        const int lineNumber = static_cast<int>(n + 1);
        if (isBlank(lines[n]))
            continue;
        const auto parsed = parseSnapshotLine(lines[n]);
        if (!parsed.ok())
            return failure(lineNumber, parsed.error, std::move(result));
        const SnapshotEntry& entry = *parsed.value;
        // The line is recorded before any item is searched, so a line that names no item still
        // appears, with no items.
        SnapshotLoadResult::LineUse& use = result.lines.emplace_back();
        use.line = lineNumber;
        use.label = entry.label;
        const auto& items = form.items();
        for (size_t i = 0; i < items.size(); ++i) {
            const TItem& item = items[i];
            if (!takesSnapshotLine(item, entry))
                continue;
            int entryChosen = -1;
            if (item.control == ValueControl::List) {
                // The current selection is passed so that, among entries of the same text, the one
                // already chosen stays chosen.
                entryChosen = chooseListEntry(item.entries, entry.value, form.value(i).selected);
                // An empty value that matches no entry falls through and clears the selection. A
                // nonempty value leaves the list alone, and its line is noted once even when it
                // misses several lists.
                if (entryChosen < 0 && !entry.value.empty()) {
                    if (result.noSuchEntry.empty() || result.noSuchEntry.back() != lineNumber)
                        result.noSuchEntry.push_back(lineNumber);
                    continue;
                }
            }
            use.items.push_back(i);
            switch (item.control) {
            case ValueControl::Edit:
                form.setText(i, entry.value);
                break;
            case ValueControl::Check: {
                const auto state = snapshotBool(entry.value);
                // A bad check state stops the load partway through the line: items earlier in list
                // order already hold the value, and ShowForm is not run.
                if (!state.ok())
                    return failure(lineNumber, state.error, std::move(result));
                form.setChecked(i, *state.value);
                break;
            }
            case ValueControl::List:
                form.setSelected(i, entryChosen);
                break;
            case ValueControl::None:
                break;
            }
            // The value is read back after it is set, so the comparison uses what the form holds:
            // "10" after "$0A" in an edit field is no conflict.
            const ItemValue& now = form.value(i);
            if (setBy[i] && !sameFieldValue(item, setBy[i]->value, now))
                result.conflicts.push_back(
                    {i, setBy[i]->line, lineNumber, setBy[i]->lineValue, entry.value});
            // setBy is updated even when the value is equal, so a third, different line is
            // reported against the latest line.
            setBy[i] = SetBy{lineNumber, entry.value, now};
        }
    }
    // The layout is evaluated once, after every line, so selectors set by the snapshot decide what
    // shows.
    form.ShowForm();
    return result;
}

void saveSnapshotFile(const FormState& form, const std::string& path) {
    const std::string text = saveSnapshot(form);
    saveFileAtomically(path, text);
}

SnapshotLoadResult loadSnapshotFile(FormState& form, const std::string& path) {
    // readTextFile runs before loadSnapshot starts, so a read that throws leaves the form
    // untouched.
    return loadSnapshot(form, readTextFile(path));
}

} // namespace vk
