#pragma once
// How write, verify and diff refuse a snapshot whose lines name other settings than those at
// their places (a snapshot saved with another format file): each such line on stderr, and
// what was not done.
#include "files/SnapshotLabelCheck.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// What the commands offer for such a snapshot.
inline constexpr const char* kIgnoreLabelsRemedy =
    "--ignore-labels takes the lines by place all the same";

// Says each mismatch as "PREFIXPATH: line 2: ..." and then "PREFIXnothing was DONE: ..."; true
// when there is none (nothing is said then).
bool sayLabelRefusal(const std::string& prefix, const std::string& path,
                     const std::vector<LabelMismatch>& mismatches, const std::string& notDone,
                     std::ostream& err);

} // namespace vk
