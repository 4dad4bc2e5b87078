/*
 * Compares two sides field by field, where each side is a form together with per-item flags saying
 * whether that side gives a value. formFromSnapshot builds such a side from a format model and a
 * snapshot text, and itemsNamedBy derives the flags from the load's line records. compareFields
 * then walks the items of both forms in parallel.
 */
#include "files/SnapshotCompare.h"

#include "format/WriteRule.h"

#include <algorithm>

namespace vk {

namespace {

bool givenBy(const FormValues& side, size_t item) {
    // A flag list shorter than the items counts as not given. An item counts only while its group
    // box is visible in that side's own form, so a selector on one side can hide values that the
    // side holds.
    return item < side.given.size() && side.given[item] && side.form.inVisibleGroup(item);
}

} // namespace

std::vector<FieldDifference> compareFields(FormValues first, FormValues second) {
    std::vector<FieldDifference> differences;
    const size_t count = std::min(first.form.items().size(), second.form.items().size());
    for (size_t i = 0; i < count; ++i) {
        // The item comes from the first form; both forms come from one format, so index i
        // describes the same field on either side.
        const TItem& item = first.form.items()[i];
        if (item.control == ValueControl::None || isGroupChoice(item))
            continue;
        const bool inFirst = givenBy(first, i);
        const bool inSecond = givenBy(second, i);
        if (!inFirst && !inSecond)
            continue;
        // Values are compared only when both sides give the item; an item given by one side alone
        // is always a difference, with the other side's value left empty.
        if (inFirst && inSecond && sameFieldValue(item, first.form.value(i), second.form.value(i)))
            continue;
        FieldDifference& d = differences.emplace_back();
        d.item = i;
        d.block = item.BLOCKNUM;
        d.pos = item.BLOCKPOS;
        d.bit = item.BYTEPOS;
        d.label = item.label;
        if (inFirst)
            d.first = snapshotValueText(first.form, i);
        if (inSecond)
            d.second = snapshotValueText(second.form, i);
    }
    return differences;
}

std::vector<bool> itemsNamedBy(const FormState& form, const SnapshotLoadResult& loaded) {
    std::vector<bool> named(form.items().size(), false);
    for (const SnapshotLoadResult::LineUse& line : loaded.lines)
        for (const size_t item : line.items)
            if (item < named.size())
                named[item] = true;
    return named;
}

SnapshotForm formFromSnapshot(const FormModel& model, std::string_view snapshotText) {
    SnapshotForm result;
    result.form.load(model);
    result.form.ShowForm();
    result.load = loadSnapshot(result.form, snapshotText);
    result.given = itemsNamedBy(result.form, result.load);
    return result;
}

} // namespace vk
