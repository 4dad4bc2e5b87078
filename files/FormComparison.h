#pragma once
// The window's comparison with a snapshot file: the fields the form shows whose values differ
// from the file's, found through a form of the file's own (so that the file's selectors decide
// which of its groups count) and marked in the form without changing a value.
#include "files/SnapshotCompare.h"
#include "format/FormState.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk {

class FormComparison {
public:
    // Compares the fields `form` shows with `snapshotText`; `form` is not changed. A text that
    // stops loading at a bad line, or none of whose lines names a field of the form (an empty
    // file, another board's snapshot), is not compared: ok() is false and error() says why.
    FormComparison(const FormState& form, std::string_view snapshotText);
    // The same with a snapshot already loaded into a form of its own, built from `form`'s model
    // (formFromSnapshot, or formFromSnapshotByLabel for a comparison by label).
    FormComparison(const FormState& form, const SnapshotForm& file);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // The fields shown in the form that differ, in list order; `first` is the file's value
    // (none where the file does not show the field), `second` the form's.
    const std::vector<FieldDifference>& differences() const { return m_differences; }

    // Replaces the marks of an earlier comparison in `form` by this one's (markDiffers for each
    // difference). A comparison that is not ok() changes nothing.
    void mark(FormState& form) const;

private:
    std::string m_error;
    std::vector<FieldDifference> m_differences;
};

} // namespace vk
