/*
 * Loads a snapshot by label rather than by place: each line's label key picks settings of the
 * form, and the line's place narrows the choice only when the label stands for several. Every line
 * is parsed first. Then, for each line, takenBy checks that every chosen setting accepts the value
 * before any setting changes, so a line is either placed whole or listed in notPlaced with a
 * reason. formFromSnapshotByLabel wraps this as a SnapshotForm that marks the placed items as
 * given, and describeNotPlaced formats the rejected lines.
 */
#include "files/SnapshotLabelLoad.h"

#include "base/TextFile.h"
#include "files/SettingLabel.h"
#include "files/Snapshot.h"
#include "files/SnapshotLine.h"
#include "files/ValueCarry.h"

#include <algorithm>
#include <map>
#include <optional>

namespace vk {

namespace {

// Uses the same blank rule as loadSnapshot, so both loads skip the same lines.
bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

struct NumberedEntry {
    int line = 0;
    SnapshotEntry entry;
};

std::string entriesText(const TItem& item) {
    std::string text;
    for (const std::string& e : item.entries)
        text += (text.empty() ? "" : ", ") + e;
    return text;
}

// The value of `entry` as setting `item` takes it, or why it does not take it.
struct Taken {
    std::optional<FieldValue> value;
    std::string reason;
};

Taken takenBy(const FormState& form, size_t i, const std::string& text) {
    const TItem& item = form.items()[i];
    Taken taken;
    switch (item.control) {
    case ValueControl::Edit: {
        // The line's number as this setting reads it, kept inside its range and its bytes.
        const CarriedValue carried = carryValue(item, FieldValue{text, false, -1}, item);
        switch (carried.outcome) {
        case CarriedValue::Outcome::Carried:
            taken.value = FieldValue{text, false, -1};
            break;
        case CarriedValue::Outcome::OutOfRange:
            taken.reason = "outside the range " + std::to_string(item.RANGE.MIN) + " to " +
                           std::to_string(item.RANGE.MAX);
            break;
        case CarriedValue::Outcome::DoesNotFit:
            taken.reason = "its " + std::to_string(item.SIZE) +
                           (item.SIZE == 1 ? " byte" : " bytes") + " cannot carry it";
            break;
        case CarriedValue::Outcome::NotANumber:
        // Every other outcome means the text is nothing this setting can use.
        case CarriedValue::Outcome::NoSuchEntry:
        case CarriedValue::Outcome::OtherKind:
            taken.reason = "not a number";
            break;
        }
        break;
    }
    case ValueControl::Check: {
        const auto state = snapshotBool(text);
        if (state.ok())
            taken.value = FieldValue{{}, *state.value, -1};
        else
            taken.reason = "not a check box state";
        break;
    }
    case ValueControl::List: {
        // Unlike loadSnapshot, an empty value that names no entry is refused here rather than
        // clearing the selection.
        const int entry = chooseListEntry(item.entries, text, form.value(i).selected);
        if (entry >= 0)
            taken.value = FieldValue{{}, false, entry};
        else
            taken.reason = "the entries are " + entriesText(item);
        break;
    }
    case ValueControl::None:
        taken.reason = "no setting of the form has this label";
        break;
    }
    return taken;
}

} // namespace

SnapshotLabelLoad loadSnapshotByLabel(FormState& form, std::string_view text) {
    SnapshotLabelLoad result;
    // Every line is read before the form changes, so that a bad line leaves it as it was.
    std::vector<NumberedEntry> entries;
    const auto lines = splitLines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        if (isBlank(lines[n]))
            continue;
        const int lineNumber = static_cast<int>(n + 1);
        auto parsed = parseSnapshotLine(lines[n]);
        if (!parsed.ok()) {
            result.line = lineNumber;
            result.error = "Line " + std::to_string(lineNumber) + ": " + parsed.error;
            return result;
        }
        entries.push_back({lineNumber, std::move(*parsed.value)});
    }
    std::map<std::string, std::vector<size_t>> byLabel;
    // Items without a control are left out, so a label key picks only settings that can take a
    // value.
    for (size_t i = 0; i < form.items().size(); ++i)
        if (form.items()[i].control != ValueControl::None)
            byLabel[settingLabelKey(form.items()[i].label)].push_back(i);

    for (const NumberedEntry& numbered : entries) {
        const SnapshotEntry& entry = numbered.entry;
        const auto notPlaced = [&](std::string reason) {
            result.notPlaced.push_back(
                {numbered.line, entry.label, entry.value, std::move(reason)});
        };
        const auto found = byLabel.find(settingLabelKey(entry.label));
        if (found == byLabel.end()) {
            notPlaced("no setting of the form has this label");
            continue;
        }
        std::vector<size_t> items = found->second;
        // A label of one setting places the line wherever that setting sits. Only a shared label
        // falls back to the line's block, position and bit: with three "Speed" settings, a line at
        // the second one's place keeps only that one.
        if (items.size() > 1) {
            std::erase_if(items,
                          [&](size_t i) { return !takesSnapshotLine(form.items()[i], entry); });
            if (items.empty()) {
                notPlaced("the label stands for " + std::to_string(found->second.size()) +
                          " settings of the form, none at the line's place");
                continue;
            }
        }
        // Every setting must take the value, or none does: one line, one decision.
        std::vector<FieldValue> values;
        std::string reason;
        // Checking stops at the first setting that refuses, and that setting's reason is the one
        // reported.
        for (const size_t i : items) {
            Taken taken = takenBy(form, i, entry.value);
            if (!taken.value) {
                reason = std::move(taken.reason);
                break;
            }
            values.push_back(std::move(*taken.value));
        }
        // Every refusal sets a nonempty reason, so an empty reason means every setting accepted.
        if (!reason.empty()) {
            notPlaced(std::move(reason));
            continue;
        }
        // values[k] belongs to items[k], in the order in which they were checked.
        for (size_t k = 0; k < items.size(); ++k) {
            const size_t i = items[k];
            switch (form.items()[i].control) {
            case ValueControl::Edit:
                form.setText(i, values[k].text);
                break;
            case ValueControl::Check:
                form.setChecked(i, values[k].checked);
                break;
            case ValueControl::List:
                form.setSelected(i, values[k].selected);
                break;
            case ValueControl::None:
                break;
            }
        }
        // A later line placed into the same setting overwrites it; no conflict is recorded by this
        // load.
        result.placed.push_back({numbered.line, std::move(items)});
    }
    // The layout runs only when every line parsed; a parse error returned earlier with the form
    // unchanged.
    form.ShowForm();
    return result;
}

SnapshotForm formFromSnapshotByLabel(const FormModel& model, std::string_view text) {
    SnapshotForm result;
    result.form.load(model);
    result.form.ShowForm();
    const SnapshotLabelLoad loaded = loadSnapshotByLabel(result.form, text);
    // Only the stop line and error are carried over; the load's lines, conflicts and noSuchEntry
    // stay empty.
    result.load.line = loaded.line;
    result.load.error = loaded.error;
    // Placed items count as given even in hidden groups; compareFields filters those through
    // givenBy.
    result.given.assign(result.form.items().size(), false);
    for (const SnapshotLabelLoad::Placed& placed : loaded.placed)
        for (const size_t i : placed.items)
            result.given[i] = true;
    return result;
}

std::string describeNotPlaced(const SnapshotLabelLoad::NotPlaced& notPlaced) {
    return "line " + std::to_string(notPlaced.line) + ": \"" + notPlaced.label +
           "\" = " + notPlaced.value + ": " + notPlaced.reason;
}

} // namespace vk
