#pragma once
// "velmarko read", "velmarko write" and "velmarko verify": the window's read and write cycle on
// a board over TCP (--tcp) or USB HID (--usb N: the board at line N of "velmarko devices"),
// without a window, for scripts and production lines.
//
//   velmarko read   [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) [--out SNAPSHOT]
//                   [--strict] [--fast] [--timeout SECONDS]
//   velmarko write  [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) --in SNAPSHOT
//                   [--partial] [--force] [--verify [--json]] [--fast] [--timeout SECONDS]
//   velmarko verify [-d DIR] --format FILE (--tcp HOST:PORT | --usb N) --in SNAPSHOT [--json]
//                   [--strict] [--fast] [--timeout SECONDS]
//
// Each command runs in three parts. The form is prepared: FILE parsed and shown as the window
// shows it after loading it (which decides the groups, items and blocks that take part), SNAPSHOT
// loaded and checked. It runs on the board through one exchange session (device/
// ExchangeSession): the connection with the board check, the cycle at the file's "!T" interval
// or answer-driven (--fast), the write checks, verify, and the end of a cycle when the link
// goes. Then the report: the messages, the exit status, the snapshot or the differences.
//
// write --partial reads the board first and writes what SNAPSHOT names on top of the bytes the
// board holds; --force sends values outside their range or bytes, and the later of two lines for
// one field; --verify reads the written blocks back and compares them with the values written.
// read and verify --strict fail on a value the board sent outside its item's range or list.
// --timeout ends a command that has not ended by then (exit 3), naming what was done and what
// not. The cycle logs its lines in DIR's "velmarkoset.log" (DIR: the documents folder as the
// window resolves it). Progress goes to stderr when stderr is a terminal. A log line that cannot
// be written is said once on stderr; the exit status describes the board, not the log.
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
