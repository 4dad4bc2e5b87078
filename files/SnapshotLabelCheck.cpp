/*
 * Finds snapshot lines whose label names none of the settings that take their value by place. Both
 * labelMismatches functions gather, per line, the items at the line's block, position and bit and
 * pass them to mismatchOf. One works from the LineUse records of a finished load; the other parses
 * the text itself and leaves the form untouched. describeLabelMismatch and labelRefusalLines turn
 * the results into text.
 */
#include "files/SnapshotLabelCheck.h"

#include "base/TextFile.h"
#include "files/SettingLabel.h"
#include "files/SnapshotLine.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace vk {

namespace {

// The mismatch of a line of `label` whose value went into `items`; none when the label names
// one of them, or there are none.
std::optional<LabelMismatch> mismatchOf(const FormState& form, int line, const std::string& label,
                                        const std::vector<size_t>& items) {
    // A line that reached no item has nothing to compare against.
    if (items.empty())
        return std::nullopt;
    const std::string key = settingLabelKey(label);
    std::vector<std::string> formLabels;
    for (const size_t i : items) {
        const TItem& item = form.items()[i];
        // One match among the settings at a place is enough: with "Ramp" and "Gain" at one byte, a
        // line labelled "gain " passes.
        if (settingLabelKey(item.label) == key)
            return std::nullopt;
        // The labels are kept as the form writes them, for the message; the list is complete only
        // when no label matches, which is the only case in which it is used.
        formLabels.push_back(item.label);
    }
    const TItem& first = form.items()[items.front()];
    LabelMismatch mismatch;
    mismatch.line = line;
    mismatch.fileLabel = label;
    mismatch.item = items.front();
    mismatch.formLabels = std::move(formLabels);
    mismatch.block = first.BLOCKNUM;
    mismatch.pos = first.BLOCKPOS;
    mismatch.checkBox = first.control == ValueControl::Check;
    // The bit is set to 0 for anything but a check box, so the == of two mismatches does not
    // depend on a BYTEPOS that is ignored.
    mismatch.bit = mismatch.checkBox ? first.BYTEPOS : 0;
    return mismatch;
}

} // namespace

std::vector<LabelMismatch> labelMismatches(const FormState& form,
                                           const SnapshotLoadResult& loaded) {
    std::vector<LabelMismatch> mismatches;
    for (const SnapshotLoadResult::LineUse& use : loaded.lines)
        if (auto mismatch = mismatchOf(form, use.line, use.label, use.items))
            mismatches.push_back(std::move(*mismatch));
    return mismatches;
}

std::vector<LabelMismatch> labelMismatches(const FormState& form, std::string_view snapshotText) {
    // The items by block and position, so that each line looks only at its own place.
    std::unordered_map<uint64_t, std::vector<size_t>> byPlace;
    const auto placeKey = [](int32_t block, int32_t pos) {
        // The block goes in the high 32 bits and the position in the low 32. Going through
        // uint32_t keeps a negative position from spreading into the block bits: block 1 with
        // position -1 gives 0x00000001FFFFFFFF.
        return (static_cast<uint64_t>(static_cast<uint32_t>(block)) << 32) |
               static_cast<uint32_t>(pos);
    };
    // Every item is indexed, items without a control included, just as loadSnapshot looks at every
    // item.
    for (size_t i = 0; i < form.items().size(); ++i)
        byPlace[placeKey(form.items()[i].BLOCKNUM, form.items()[i].BLOCKPOS)].push_back(i);
    std::vector<LabelMismatch> mismatches;
    const auto lines = splitLines(snapshotText);
    std::vector<size_t> items;
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto parsed = parseSnapshotLine(lines[n]);
        // Unreadable lines are skipped here, but the numbers still count every line, as
        // loadSnapshot counts them.
        if (!parsed.ok())
            continue;
        const auto place = byPlace.find(placeKey(parsed.value->block, parsed.value->pos));
        if (place == byPlace.end())
            continue;
        items.clear();
        // The place narrows the candidates, and takesSnapshotLine still checks the bit of a check
        // box.
        for (const size_t i : place->second)
            if (takesSnapshotLine(form.items()[i], *parsed.value))
                items.push_back(i);
        if (auto mismatch = mismatchOf(form, static_cast<int>(n + 1), parsed.value->label, items))
            mismatches.push_back(std::move(*mismatch));
    }
    return mismatches;
}

std::string describeLabelMismatch(const LabelMismatch& mismatch) {
    std::string text =
        "line " + std::to_string(mismatch.line) + ": \"" + mismatch.fileLabel + "\" in the file, ";
    for (size_t k = 0; k < mismatch.formLabels.size(); ++k)
        text += (k == 0 ? "\"" : " or \"") + mismatch.formLabels[k] + "\"";
    text += " at block " + blockNumberText(mismatch.block);
    // A negative position is printed as it is, without "byte" or "bit".
    if (mismatch.pos < 0)
        return text + " position " + std::to_string(mismatch.pos);
    text += " byte " + std::to_string(mismatch.pos);
    if (mismatch.checkBox)
        text += " bit " + std::to_string(mismatch.bit);
    return text;
}

std::vector<std::string> labelRefusalLines(const std::string& path,
                                           const std::vector<LabelMismatch>& mismatches,
                                           const std::string& notDone, const std::string& remedy) {
    std::vector<std::string> lines;
    // No mismatches give no lines, so callers can test the result for emptiness alone.
    if (mismatches.empty())
        return lines;
    for (const LabelMismatch& mismatch : mismatches)
        lines.push_back(path + ": " + describeLabelMismatch(mismatch));
    lines.push_back("nothing was " + notDone +
                    ": these lines name other settings than the format file has at their places "
                    "(was the file saved with another format file? " +
                    remedy + ")");
    return lines;
}

} // namespace vk
