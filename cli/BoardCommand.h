#pragma once
// "velmarko board": the simulated board on TCP, for the demonstration, the tests and users
// without a board.
#include "sim/BoardFormValues.h"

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

} // namespace vk
