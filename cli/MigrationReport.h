#pragma once
// How velmarko migrate reports its decisions: one line per decision for a reader, or one JSON
// object for scripts.
#include "files/SnapshotMigration.h"

#include <ostream>

namespace vk {

// Text: one describeDecision line per decision, then "N settings carried over unchanged".
// JSON: {"carried": BOOL, "unchanged": N, "decisions": [{"decision", "label", "from", "to",
// "old", "new", "detail", "line"}, ...]}; "from" and "to" are {"block", "pos", "bit"} or null,
// "old" and "new" the values as snapshot lines write them or null, "line" the old snapshot's
// line of a "not placed" decision or null.
void writeMigrationReport(const MigrationResult& result, bool json, std::ostream& out);

} // namespace vk
