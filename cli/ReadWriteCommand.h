#pragma once
// "velmarko read", "velmarko write" and "velmarko verify": the read/write cycle of the window over
// TCP, without a window, for scripts and production lines.
//
//   velmarko read  [-d DIR] --format FILE --tcp HOST:PORT [--out SNAPSHOT]
//   velmarko write [-d DIR] --format FILE --tcp HOST:PORT --in SNAPSHOT [--partial] [--force]
//                  [--verify [--json]]
//   velmarko verify [-d DIR] --format FILE --tcp HOST:PORT --in SNAPSHOT [--json]
//
// The form is built from FILE and shown (ShowForm) as the window does after loading it; the
// cycle runs at the file's timer interval, one request in flight, and logs its lines in DIR's
// "velmarkoset.log" (DIR: the documents folder as the window resolves it). Progress goes to
// stderr when stderr is a terminal. A log line that cannot be written is said once on stderr;
// the exit status describes the board, not the log.
#include "params/EnvironmentLookup.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// Exit status of the read and write commands.
inline constexpr int kExitDone = 0; // every block answered (read) or confirmed (write)
// usage error; a file or stdout that cannot be read/written; write: a value without a source
inline constexpr int kExitUsage = 2;
// a block was given up or (read) answered without values, or the link failed
inline constexpr int kExitNotAnswered = 3;
// write: "Not all fields are filled", or a value outside its range or bytes; nothing sent
inline constexpr int kExitNotAllFilled = 4;

// args are the arguments after "read". Reads every block of the shown form and writes the
// shown items' values as a snapshot to SNAPSHOT (replaced by a complete file only; the old one
// survives every failure) or to out (exit 2 when out cannot be written). The snapshot is
// written only when every block answered with values. Messages go to err.
int runReadCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runReadCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                   std::ostream& out, std::ostream& err);

// args are the arguments after "write". Loads SNAPSHOT into the shown form as the menu's Load
// does (by block and position). Nothing is sent unless every written item takes its value from
// a line (or, with --partial, from a read of the board made first), every line names a shown
// item, every shown field is filled and (without --force) every value fits its range and
// bytes. Then writes every block of the shown form; a write that stops part-way lists the
// blocks confirmed, sent without confirmation and never sent.
int runWriteCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// args are the arguments after "verify". Loads SNAPSHOT into the shown form, reads every block
// of it from the board and prints each field whose board value differs from the file's.
// Returns 0 (equal), 1 (differ), 2 (usage, file) or 3 (given up, connection).
int runVerifyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runVerifyCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                     std::ostream& out, std::ostream& err);
int runWriteCommand(const std::vector<std::string>& args, const EnvironmentLookup& env,
                    std::ostream& out, std::ostream& err);

} // namespace vk
