#pragma once
// `velmarko layout --format FILE`: the byte map of every block of a format file as a table.
#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status: 0 no overlaps, 1 two items of one group (or of groups shown together) claim the
// same byte or bit, 2 usage error or a file that cannot be read. The file's errors, as `check`
// reports them, go to `err` and do not change the status.
int runLayoutCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vk
