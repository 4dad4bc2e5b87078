/*
 * Words the migration report: decisionName gives each kind its fixed name, and placeText writes a
 * place as block, position and, for a check box, bit. describeDecision combines the two into one
 * report line whose shape depends on the kind.
 */
#include "files/MigrationDecision.h"

#include "format/ItemModel.h"

namespace vk {

std::string decisionName(MigrationDecision::Kind kind) {
    using Kind = MigrationDecision::Kind;
    switch (kind) {
    case Kind::Moved:
        return "moved";
    case Kind::Added:
        return "new";
    case Kind::Dropped:
        return "dropped";
    case Kind::Unplaced:
        return "not placed";
    case Kind::NotANumber:
        return "not a number";
    case Kind::OutOfRange:
        return "out of range";
    case Kind::DoesNotFit:
        return "does not fit";
    case Kind::NoSuchEntry:
        return "no such entry";
    case Kind::OtherKind:
        return "other kind";
    case Kind::Ambiguous:
        return "ambiguous";
    case Kind::NotInOld:
        return "not in the old snapshot";
    case Kind::NewDefault:
        return "new default";
    case Kind::NotShown:
        return "not shown";
    }
    // Reached only by a value outside the enum, and gives an empty name.
    return "";
}

std::string placeText(const SettingPlace& place) {
    std::string text = blockNumberText(place.block) + " " + std::to_string(place.pos);
    if (place.checkBox)
        text += " bit " + std::to_string(place.bit);
    return text;
}

std::string describeDecision(const MigrationDecision& d) {
    using Kind = MigrationDecision::Kind;
    const std::string head = decisionName(d.kind) + " \"" + d.label + "\"";
    // An absent value prints as empty text, so a Dropped decision without an old value ends in
    // "(was )".
    const std::string oldValue = d.oldValue.value_or("");
    const std::string newValue = d.newValue.value_or("");
    // A non-empty detail is appended after "; " at the end of the line's closing text, so with an
    // empty detail the line ends in a bare "(default)".
    const std::string why = d.detail.empty() ? "" : "; " + d.detail;
    switch (d.kind) {
    case Kind::Moved:
        // Moved dereferences `from` and `to` without a check, so a Moved decision must carry both
        // places.
        return head + " " + placeText(*d.from) + " \u2192 " + placeText(*d.to);
    case Kind::Added:
    case Kind::NotInOld:
    case Kind::Ambiguous:
        return head + " = " + newValue + " (default" + why + ")";
    case Kind::Dropped:
        return head + " (was " + oldValue + ")";
    case Kind::Unplaced:
        // Unplaced does not begin with the label, because the line names no setting; it begins
        // with the name and the old snapshot's line number instead.
        return decisionName(d.kind) + ": line " + std::to_string(d.line) + " \"" + d.label +
               "\" names no setting of the old format file" + why;
    case Kind::NotANumber:
    case Kind::OutOfRange:
    case Kind::DoesNotFit:
    case Kind::NoSuchEntry:
    case Kind::OtherKind:
        return head + " " + oldValue + " \u2192 " + newValue + " (default" + why + ")";
    case Kind::NewDefault:
        return head + " " + oldValue + " \u2192 " + newValue + " (the old default" + why + ")";
    case Kind::NotShown:
        return head + " (was " + oldValue + "): its group is not shown in the new snapshot" + why;
    }
    return head;
}

} // namespace vk
