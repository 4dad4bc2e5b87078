#pragma once
// Migrates a snapshot saved with one format file to another, as a new firmware that moves,
// adds, drops or changes settings needs: each setting of the new file takes the value of the
// setting of the same label in the old one (pairSettings), and each thing that is not carried
// over unchanged is a decision a user reads. Nothing is guessed: a value the new setting cannot
// take as it is stays at the new default, and is listed.
#include "files/MigrationDecision.h"
#include "files/SnapshotLabelCheck.h"
#include "format/FormState.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct MigrationOptions {
    // A value equal to the old file's default takes the new file's default.
    bool newDefaults = false;
};

struct MigrationResult {
    // Why the old snapshot was not migrated; empty when it was. The load's error ("Line 4: ..."),
    // or one line per line whose label names another setting than the old file has at its
    // place (describeLabelMismatch) or per pair of lines that give one field two values
    // (describeConflict): the old snapshot does not belong to the old format file as it stands.
    std::vector<std::string> refusal;
    // The new file's form with the carried values, laid out (its selectors decide which groups,
    // and so which settings, the new snapshot holds).
    FormState form;
    // The new snapshot: saveSnapshot(form).
    std::string snapshot;
    // One per setting (or old line) not carried over unchanged to the same place: first the new
    // file's settings in list order, then the old file's settings and lines it drops.
    std::vector<MigrationDecision> decisions;
    // The settings of the new snapshot carried over unchanged to the same place, not listed.
    int unchanged = 0;

    bool ok() const { return refusal.empty(); }
    // Every old value is in the new snapshot unchanged (a move at most) and nothing was added,
    // dropped or left at a default.
    bool everythingCarried() const;
};

// Loads `oldSnapshot` into a form of `older` (its selectors deciding which groups, and so which
// values, count, as diff loads a file) and carries its values into a form of `newer`.
MigrationResult migrateSnapshot(const FormModel& older, const FormModel& newer,
                                std::string_view oldSnapshot, MigrationOptions options = {});

} // namespace vk
