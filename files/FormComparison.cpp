/*
 * Loads a snapshot into a form of its own and keeps the fields whose values differ from the given
 * form, then marks them there. A failed load, or a file that names no field, sets m_error instead.
 */
#include "files/FormComparison.h"

#include <algorithm>

namespace vk {

FormComparison::FormComparison(const FormState& form, std::string_view snapshotText)
    : FormComparison(form, formFromSnapshot(form.model(), snapshotText)) {}

FormComparison::FormComparison(const FormState& form, const SnapshotForm& file) {
    if (!file.load.ok()) {
        m_error = file.load.error;
        return;
    }
    if (std::none_of(file.given.begin(), file.given.end(), [](bool named) { return named; })) {
        m_error = "No line names a field of this form";
        return;
    }
    // Every field of the form counts where the form shows it.
    const std::vector<bool> shown(form.items().size(), true);
    for (FieldDifference& d : compareFields({file.form, file.given}, {form, shown}))
        if (d.second)
            m_differences.push_back(std::move(d));
}

void FormComparison::mark(FormState& form) const {
    if (!ok())
        return;
    form.clearComparison();
    for (const FieldDifference& d : m_differences)
        form.markDiffers(d.item, FileValue{d.first.has_value(), d.first.value_or("")});
}

} // namespace vk
