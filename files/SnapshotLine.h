#pragma once
// One line of a snapshot file: block, byte position, bit, label and value of one item,
// e.g. $05, 1, 0,"Max speed",1200
// The file is read by field position; the label is there for the reader only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Block, position, bit and label of a line read back, with the value text exactly as split.
struct SnapshotEntry {
    int32_t block = 0;
    int32_t pos = 0;
    int32_t bit = 0;
    std::string label; // as the line writes it, without its quotes
    std::string value;

    bool operator==(const SnapshotEntry&) const = default;
};

// A parsed result or the message of the error that stops loading.
template <typename T>
struct SnapshotResult {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
};

// "$%2.2X,%2d,%2d,"label"," followed by the value. Quotes inside the label are doubled. A value
// holding a blank, a comma, a double quote or a control character (code < 32 or 127) is written
// between double quotes with inner quotes doubled; any other value is written as it stands.
// The text has no line end.
std::string formatSnapshotLine(int32_t block, int32_t pos, int32_t bit, std::string_view label,
                               std::string_view value);

// Splits a line into fields. Outside quotes a comma separates fields, and any character of code
// 32 or less ends a field and is skipped before and after one. A field opened by a double quote
// runs to the next undoubled quote ("" stands for one quote) and loses its enclosing quotes.
// Two commas give an empty field, a final comma an empty last field; an empty line no field.
std::vector<std::string> splitSnapshotLine(std::string_view line);

// Splits a line and converts fields 1 to 3 with the integer conversion; field 4 is the label,
// field 5 the value.
// Errors: fewer than five fields ("List index (4) out of bounds"), more than five (the value is
// followed by more: "\"500\" follows the value \"4\": ..."), a field 1..3 that is not a number
// ("\"x\" is an invalid integer"). Blank lines are the caller's business.
SnapshotResult<SnapshotEntry> parseSnapshotLine(std::string_view line);

// Check box state of a value: a number is true unless it is 0; "true" and "false" in any letter
// case; any other text is an error ("\"x\" is not a valid boolean").
SnapshotResult<bool> snapshotBool(std::string_view value);

} // namespace vk
