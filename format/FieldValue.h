#pragma once
// The value of one item as the form shows it, without its marks: the text of an edit field, the
// state of a check box, the chosen entry of a list.
#include "format/FormState.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct FieldValue {
    std::string text;
    bool checked = false;
    int selected = -1;

    bool operator==(const FieldValue&) const = default;
};

// Per item: the value last read from the board or loaded from a file; none where no such value
// is known.
using RememberedValues = std::vector<std::optional<FieldValue>>;

FieldValue fieldValueOf(const ItemValue& value);
FieldValue fieldValue(const FormState& form, size_t item);

// Puts `value` into the item through the setter of its control, so that the form's change rules
// run as for a value the user gave (range mark, selectors and layout).
void putFieldValue(FormState& form, size_t item, const FieldValue& value);

} // namespace vk
