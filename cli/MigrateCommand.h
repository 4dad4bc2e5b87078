#pragma once
// "velmarko migrate": carries a snapshot saved with one format file over to another.
//
//   velmarko migrate --from OLD.vkf --to NEW.vkf [--out NEW.fmc] [--new-defaults] [--json]
//                    OLD.fmc
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status of migrate (2: a usage error or a file that cannot be read, loaded or written).
inline constexpr int kExitMigrated = 0;  // every old value carried over unchanged
inline constexpr int kExitDecisions = 1; // something left at a default, dropped or changed

// args are the arguments after "migrate". The new snapshot goes to --out (replaced atomically)
// or to out; the report to err.
int runMigrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vk
