#pragma once
// "velmarko station": the production-line station. It configures every board plugged in (and
// every TCP endpoint given, once it answers) with one snapshot, in parallel, each in a session
// of its own, and keeps a record of what each board got.
//
//   velmarko station [-d DIR] --format FILE --in SNAPSHOT [--verify] [--fast] [--record FILE]
//                    [--count N] [--again] [--tcp HOST:PORT ...]
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// args are the arguments after "station". SNAPSHOT is checked once, as "velmarko write" checks
// it, before any board is touched (exit 2 when write would refuse it); a record that cannot be
// opened or read gives exit 3 before any board. Then one line per board on `out` as it ends.
// Ends after --count boards ended, or on SIGINT/SIGTERM once the boards in progress ended.
// Returns 0 every board passed (or none came), 1 some board failed, 2 usage or file error,
// 3 the record could not be written. Makes a QCoreApplication for the run when none exists.
int runStationCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runStationCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                      std::ostream& out, std::ostream& err);

} // namespace vk
