#pragma once
// `velmarko record SOURCE [--serial S] [--since TIME] [--result pass|fail] [--json | --csv]`:
// lists what a station's record holds (a JSON-lines file, sqlite:PATH or a PostgreSQL URI),
// oldest first.
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status: 0 listed (maybe nothing), 2 usage error or standard output that cannot be
// written, 3 the record cannot be opened or read.
inline constexpr int kRecordUnreadable = 3;
int runRecordCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vk
