#pragma once
// Field-by-field comparison of two sets of form values (two snapshot files, a snapshot file and
// the board, a snapshot file and the window), taken through one form so that its selectors
// decide which groups count, as they do in the window.
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The values of one side: a form and, per item, whether this side gives the item a value (a
// line of its snapshot file named it, or the board answered for it). Only items in a visible
// group box of the side's form count as given.
struct FormValues {
    const FormState& form;
    const std::vector<bool>& given;
};

// One field whose values differ. A side that does not give the field (its group box is hidden
// there, or nothing named it) has no value.
struct FieldDifference {
    size_t item = 0;
    int32_t block = 0;
    int32_t pos = 0;
    int32_t bit = 0;
    std::string label;
    std::optional<std::string> first;  // as a snapshot line writes it
    std::optional<std::string> second; // as a snapshot line writes it

    bool operator==(const FieldDifference&) const = default;
};

// The fields, in list order, that either side gives and whose values differ (sameFieldValue:
// numbers by the bytes they put in the message, so "$0A" equals "10") or that only one side
// gives. Lists of group choices (position -1) are not stored on the board and are not compared:
// they only decide which groups show. Both forms must be built from the same format (same
// items); extra items of the larger one are not looked at.
std::vector<FieldDifference> compareFields(FormValues first, FormValues second);

// A form built from `model`, laid out, with a snapshot text loaded into it, and the items its
// lines gave a value.
struct SnapshotForm {
    FormState form;
    std::vector<bool> given;
    SnapshotLoadResult load; // not ok(): the line that stopped the load, and why
};
SnapshotForm formFromSnapshot(const FormModel& model, std::string_view snapshotText);

// The items that the loaded lines of `loaded` named.
std::vector<bool> itemsNamedBy(const FormState& form, const SnapshotLoadResult& loaded);

} // namespace vk
