#pragma once
// "velmarko board": the simulated board on TCP, for the demonstration, the tests and users
// without a board.
#include "format/FormState.h"
#include "sim/BoardModel.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// args are the arguments after "board". Listens (default 127.0.0.1:10001; port 0 picks a free
// port), prints "listening on HOST:PORT" on out and serves until SIGINT or SIGTERM. With
// --verbose, one line per connection, request and answer on out. Returns 0 after a stop signal,
// 1 when it cannot listen, 2 for a usage error or a format file that cannot be read (message on
// err). Makes a QCoreApplication for the run when none exists.
int runBoardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Puts the values `form` holds into the board's blocks as a write request would place them:
// edit texts converted and stored big-endian, check boxes as their bit, lists as the selected
// index. Every item counts, whatever its group box; items outside bytes 1..6 or outside blocks
// 0..127, texts that are not numbers and lists without a selection are left out, so their bytes
// stay as they were. Items are applied in list order: where two overlap, the later one wins.
void putFormValues(const FormState& form, BoardModel& board);

} // namespace vk
