/*
 * Turns the value of an old setting into a value of a new setting of the same kind. carryValue
 * refuses values across kinds, then hands an edit text to carryNumber and a list choice to
 * carryEntry, and copies a check box's state. Every refusal is built by notCarried from an outcome
 * and a reader's detail.
 */
#include "files/ValueCarry.h"

#include "base/IntegerConversion.h"
#include "files/Snapshot.h"

#include <optional>

namespace vk {

namespace {

// The number an edit text stands for in `item`: a pattern of the field's bytes as the field
// reads it (unsigned where a "$" or "%" field's range takes that), any other number as written.
std::optional<int64_t> meaning(const TItem& item, const std::string& text) {
    const std::optional<FieldNumber> number = fieldNumber(text, item.SIZE, item.VALTYPE);
    if (!number)
        return std::nullopt;
    // A pattern of the field's bytes is read as the field reads it: unsigned where that reading is
    // allowed and lies inside the range, else signed.
    if (number->pattern) {
        if (number->unsignedToo && number->unsignedRead() >= item.RANGE.MIN &&
            number->unsignedRead() <= item.RANGE.MAX)
            return number->unsignedRead();
        return number->read;
    }
    // Any other text is taken as an exact 64-bit integer where it is one, falling back to the
    // number fieldNumber made of it.
    if (const std::optional<int64_t> exact = toInt64(text))
        return exact;
    return number->value;
}

std::string kindName(ValueControl control) {
    switch (control) {
    case ValueControl::Edit:
        return "a number field";
    case ValueControl::Check:
        return "a check box";
    case ValueControl::List:
        return "a list";
    case ValueControl::None:
        break;
    }
    return "no field";
}

CarriedValue notCarried(CarriedValue::Outcome outcome, std::string detail) {
    CarriedValue carried;
    carried.outcome = outcome;
    carried.detail = std::move(detail);
    return carried;
}

CarriedValue carryNumber(const TItem& from, const std::string& text, const TItem& to) {
    const std::optional<int64_t> number = meaning(from, text);
    if (!number)
        return notCarried(CarriedValue::Outcome::NotANumber, "\"" + text + "\" is no number");
    // The text stays as written only when `to` reads it as the same number. Otherwise the number
    // is written in decimal, so a pattern that means -1 in `from` but another number in `to`
    // becomes "-1".
    const std::string newText = meaning(to, text) == number ? text : std::to_string(*number);
    const std::optional<FieldNumber> taken = fieldNumber(newText, to.SIZE, to.VALTYPE);
    // Range comes before fit, so a number that is both outside the range and too big for the bytes
    // is reported as out of range.
    if (!taken || !inFieldRange(*taken, to.RANGE.MIN, to.RANGE.MAX))
        return notCarried(CarriedValue::Outcome::OutOfRange,
                          "new range " + std::to_string(to.RANGE.MIN) + " to " +
                              std::to_string(to.RANGE.MAX));
    if (!taken->fits)
        return notCarried(CarriedValue::Outcome::DoesNotFit,
                          "the new field has " + std::to_string(to.SIZE) +
                              (to.SIZE == 1 ? " byte" : " bytes"));
    CarriedValue carried;
    carried.value.text = newText;
    return carried;
}

CarriedValue carryEntry(const TItem& from, int selected, const TItem& to) {
    // A selection outside the old entries, such as -1, is looked up as an empty text; a negative
    // result counts as no entry.
    const std::string text = selected >= 0 && static_cast<size_t>(selected) < from.entries.size()
                                 ? from.entries[static_cast<size_t>(selected)]
                                 : std::string();
    const int entry = chooseListEntry(to.entries, text, -1);
    if (entry < 0) {
        std::string entries;
        for (const std::string& e : to.entries)
            entries += (entries.empty() ? "" : ", ") + e;
        return notCarried(CarriedValue::Outcome::NoSuchEntry, "the new entries are " + entries);
    }
    CarriedValue carried;
    carried.value.selected = entry;
    return carried;
}

} // namespace

CarriedValue carryValue(const TItem& from, const FieldValue& value, const TItem& to) {
    // Kinds are compared first, so none of the readers below ever sees a value of another kind.
    if (from.control != to.control)
        return notCarried(CarriedValue::Outcome::OtherKind,
                          kindName(from.control) + " before, " + kindName(to.control) + " now");
    switch (to.control) {
    case ValueControl::Edit:
        return carryNumber(from, value.text, to);
    case ValueControl::Check: {
        CarriedValue carried;
        carried.value.checked = value.checked;
        return carried;
    }
    case ValueControl::List:
        return carryEntry(from, value.selected, to);
    case ValueControl::None:
        break;
    }
    // Two items without a field give a default CarriedValue, which counts as carried.
    return {};
}

} // namespace vk
