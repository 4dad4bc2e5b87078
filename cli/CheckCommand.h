#pragma once
// `velmarko check [--json] FILE`: parses a format file as a fresh start of the tool would.
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status: 0 without errors (warnings allowed), 1 with errors, 2 when FILE cannot be read
// or the arguments are wrong (a message on `err`).
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vk
