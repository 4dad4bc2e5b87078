#pragma once
// "velmarko diff": compares two snapshot files field by field through a format file.
//
//   velmarko diff --format FILE [--json] A.fmc B.fmc
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status of diff and verify.
inline constexpr int kExitEqual = 0;   // every compared field is equal
inline constexpr int kExitDiffers = 1; // some field differs (each is printed)

// args are the arguments after "diff". Prints each differing field to out; returns kExitEqual,
// kExitDiffers, or 2 for a usage error or a file that cannot be read or loaded.
int runDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vk
