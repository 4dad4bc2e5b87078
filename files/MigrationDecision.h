#pragma once
// What a migration of a snapshot to a new format file did with one setting, for the report a
// user reads before writing the new snapshot to a board.
#include <cstdint>
#include <optional>
#include <string>

namespace vk {

// Where a setting stands in its format file's blocks, as a snapshot line names it.
struct SettingPlace {
    int32_t block = 0;
    int32_t pos = 0;
    int32_t bit = 0; // check boxes; 0 otherwise
    bool checkBox = false;

    bool operator==(const SettingPlace&) const = default;
};

struct MigrationDecision {
    enum class Kind {
        Moved,       // carried unchanged to another place
        Added,       // a setting of the new file only: its default
        Dropped,     // a setting of the old file only: its value is not carried
        Unplaced,    // a line of the old snapshot that names no setting of the old file
        NotANumber,  // the old value is no number: the new default
        OutOfRange,  // outside the new range: the new default
        DoesNotFit,  // more than the new size carries: the new default
        NoSuchEntry, // no entry of the old entry's text in the new list: the new default
        OtherKind,   // number field, check box and list changed into each other: the new default
        Ambiguous,   // the label stands for several settings and the groups do not tell which
        NotInOld,    // the old snapshot gives the old setting no value: the new default
        NewDefault,  // --new-defaults: the old default gave way to the new one
        NotShown,    // carried, but its group is not shown in the new snapshot
    };
    Kind kind = Kind::Moved;
    std::string label;
    std::optional<SettingPlace> from;    // in the old file
    std::optional<SettingPlace> to;      // in the new file
    std::optional<std::string> oldValue; // as a snapshot line writes it
    std::optional<std::string> newValue; // in the new snapshot
    std::string detail;                  // why, where the kind does not say it all
    int line = 0;                        // Unplaced: the old snapshot's line

    // A value left at a default, dropped or changed: everything but a move.
    bool changesSomething() const { return kind != Kind::Moved; }
};

// The decision's name in the report and its JSON: "moved", "new", "dropped", "not placed",
// "not a number", "out of range", "does not fit", "no such entry", "other kind", "ambiguous",
// "not in the old snapshot", "new default", "not shown".
std::string decisionName(MigrationDecision::Kind kind);

// "$01 3", "$11 1 bit 2", "$11 -1" for a list of group choices.
std::string placeText(const SettingPlace& place);

// One line of the report, e.g.
//   moved "Limit" $01 3 → $02 1
//   new "Ramp" = 9 (default)
//   dropped "Old gain" (was 7)
//   out of range "Limit" 50 → 20 (default; new range 0 to 40)
std::string describeDecision(const MigrationDecision& decision);

} // namespace vk
