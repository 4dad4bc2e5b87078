#pragma once
// "velmarko read" and "velmarko write": the read/write cycle of the window over TCP, without a
// window, for scripts and production lines.
//
//   velmarko read  [-d DIR] --format FILE --tcp HOST:PORT [--out SNAPSHOT]
//   velmarko write [-d DIR] --format FILE --tcp HOST:PORT --in SNAPSHOT
//
// The form is built from FILE and shown (ShowForm) as the window does after loading it; the
// cycle runs at the file's timer interval, one request in flight, and logs its lines in DIR's
// "velmarkoset.log" (DIR: the documents folder as the window resolves it). Progress goes to
// stderr when stderr is a terminal.
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status of the read and write commands.
inline constexpr int kExitDone = 0;         // every block answered (read) or confirmed (write)
inline constexpr int kExitUsage = 2;        // usage error; a file that cannot be read/written
inline constexpr int kExitNotAnswered = 3;  // a block was given up, or the link failed
inline constexpr int kExitNotAllFilled = 4; // write: "Not all fields are filled"; nothing sent

// args are the arguments after "read". Reads every block of the shown form and writes the
// shown items' values as a snapshot to SNAPSHOT (replaced) or to out. The snapshot is written
// only when every block answered. Messages go to err.
int runReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runReadCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                   std::ostream& out, std::ostream& err);

// args are the arguments after "write". Loads SNAPSHOT into the shown form as the menu's Load
// does (by block and position), checks that every shown field is filled, then writes every
// block of the shown form.
int runWriteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runWriteCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err);

} // namespace vk
