#pragma once
// Carries the value of a setting of one format file over to the setting of the same label in
// another, which may have moved, changed its size, range, display character or list entries.
// The value is carried as what it means (a number, a check box's state, a list entry's text),
// never as the bytes it had, and only where the new setting takes it as it is.
#include "format/FieldValue.h"
#include "format/ItemModel.h"

#include <string>

namespace vk {

struct CarriedValue {
    enum class Outcome {
        Carried,     // `value` is the new setting's value, meaning what the old one meant
        NotANumber,  // an edit text that is no number
        OutOfRange,  // the number lies outside the new setting's range
        DoesNotFit,  // the new setting's bytes cannot carry the number
        NoSuchEntry, // the new list has no entry of the old entry's text
        OtherKind,   // a number field, check box and list do not take each other's values
    };
    Outcome outcome = Outcome::Carried;
    FieldValue value; // Carried: the value for the new setting
    // Why it was not carried, for a reader: "new range 0 to 40", "the new field has 1 byte",
    // "the new entries are Slow, Fast", "a check box before, a number field now".
    std::string detail;
};

// The value `value` of old setting `from` as a value of new setting `to`. An edit text is taken
// as the number it stands for in `from` (a pattern of the field's bytes as the field reads it:
// "$FF" in a one-byte decimal field is -1) and is kept as written when it stands for the same
// number in `to`, else written as a decimal number; the number must lie inside `to`'s range
// and fit its bytes. A check box keeps its state. A list entry is found again by its text, as a
// snapshot's line is (chooseListEntry).
CarriedValue carryValue(const TItem& from, const FieldValue& value, const TItem& to);

} // namespace vk
