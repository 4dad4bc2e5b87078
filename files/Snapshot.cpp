#include "files/Snapshot.h"

#include "base/AtomicSave.h"
#include "base/IoError.h"
#include "files/SnapshotLine.h"
#include "format/FormatParser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace vk {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// A line of nothing but blanks and control characters holds no field.
bool isBlank(std::string_view line) {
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
        text += formatSnapshotLine(items[i].BLOCKNUM, items[i].BLOCKPOS, items[i].BYTEPOS,
                                   items[i].label, snapshotValueText(form, i));
        text += "\r\n";
    }
    return text;
}

SnapshotLoadResult loadSnapshot(FormState& form, std::string_view text) {
    SnapshotLoadResult result;
    const auto lines = splitLines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n + 1);
        if (isBlank(lines[n]))
            continue;
        const auto parsed = parseSnapshotLine(lines[n]);
        if (!parsed.ok())
            return failure(lineNumber, parsed.error, std::move(result));
        const SnapshotEntry& entry = *parsed.value;
        SnapshotLoadResult::LineUse& use = result.lines.emplace_back();
        use.line = lineNumber;
        const auto& items = form.items();
        for (size_t i = 0; i < items.size(); ++i) {
            const TItem& item = items[i];
            if (item.BLOCKNUM != entry.block || item.BLOCKPOS != entry.pos)
                continue;
            if (item.control == ValueControl::Check && item.BYTEPOS != entry.bit)
                continue;
            use.items.push_back(i);
            switch (item.control) {
            case ValueControl::Edit:
                form.setText(i, entry.value);
                break;
            case ValueControl::Check: {
                const auto state = snapshotBool(entry.value);
                if (!state.ok())
                    return failure(lineNumber, state.error, std::move(result));
                form.setChecked(i, *state.value);
                break;
            }
            case ValueControl::List: {
                int chosen = -1;
                for (size_t e = 0; e < item.entries.size() && chosen < 0; ++e)
                    if (equalIgnoringCase(item.entries[e], entry.value))
                        chosen = static_cast<int>(e);
                form.setSelected(i, chosen);
                break;
            }
            case ValueControl::None:
                break;
            }
        }
    }
    form.ShowForm();
    return result;
}

void saveSnapshotFile(const FormState& form, const std::string& path) {
    const std::string text = saveSnapshot(form);
    saveFileAtomically(path, text);
}

SnapshotLoadResult loadSnapshotFile(FormState& form, const std::string& path) {
    return loadSnapshot(form, readTextFile(path));
}

} // namespace vk
