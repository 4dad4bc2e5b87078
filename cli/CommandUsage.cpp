/*
 * Holds the help text of every velmarko command and of the program as a whole. Parallel switches
 * map each CommandName to its word, one-line summary, message prefix and usage text. commandUsage
 * returns a command's own text and appends kCommonUsage for read, write and verify. programHelp
 * lists the commands in kCommands order, skips those commandNeedsQt marks when boardCommands is
 * false, and pads each word into a column. A new command needs a case in each switch; otherwise
 * its word, summary and usage come back empty and its prefix is the program's own.
 */
#include "cli/CommandUsage.h"

namespace vk {
namespace {

// commandUsage returns this for board. The ranges it gives match the bounds parseBoardOptions
// checks: --seed and --delay from 0, --close-after from 1, each up to the int32 maximum, and
// --drop from 0 to 1 in rateArgument. --silent-blocks numbers are checked against
// BoardModel::kBlockCount - 1, so this text and that constant must agree. The listen and
// format-file statuses are the ones runBoardCommand returns.
const char* const kBoardUsage =
    "usage: velmarko board [--listen HOST:PORT] [--format FILE] [--verbose] [failure modes]\n"
    "\n"
    "Runs a simulated board on TCP until it gets SIGINT or SIGTERM. The board holds blocks\n"
    "0 to 127 of six value bytes each: zeros, or the defaults that FILE gives its items.\n"
    "It answers every request frame as the board does; a write request stores the block.\n"
    "\n"
    "  --listen HOST:PORT   address to listen on (default 127.0.0.1:10001; [::1]:PORT for\n"
    "                       IPv6; port 0 to 65535, 0: any free port). The address it listens\n"
    "                       on is printed as \"listening on HOST:PORT\".\n"
    "  --format FILE        format description file whose item defaults fill the blocks\n"
    "  --verbose            one line per connection, request and answer on stdout\n"
    "\n"
    "Failure modes (any combination):\n"
    "  --silent-blocks LIST the blocks of LIST (numbers 0 to 127 separated by commas) ignore\n"
    "                       every request: no answer, nothing stored\n"
    "  --drop RATE          each answer is lost with probability RATE (0 to 1); the request\n"
    "                       is still carried out\n"
    "  --seed N             seed of the losses of --drop (0 to 2147483647, default 1): same\n"
    "                       seed, same losses\n"
    "  --delay MS           each answer is sent MS (0 to 2147483647) milliseconds late (the\n"
    "                       tool waits one tick of its timer, 100 ms by default)\n"
    "  --wrong-block        byte 7 of each answer names the next block byte\n"
    "  --wrong-marker       byte 0 of each answer is F1 instead of F0\n"
    "  --block-55           byte 7 of each answer is 55, the value the tool drops\n"
    "  --no-read-flag       byte 7 of each answer to a read names the block without the read\n"
    "                       flag, as a write confirmation does: the answer gives no values\n"
    "  --split              each answer frame is written in two parts\n"
    "  --no-store           writes are confirmed as usual but not stored: the board keeps\n"
    "                       what it held\n"
    "  --read-flag          byte 7 of every answer carries the read flag, a write's too: a\n"
    "                       write is answered with the block's bytes as a read is, which\n"
    "                       confirms nothing\n"
    "  --close-after N      the connection is closed after the answer to the N-th request\n"
    "                       (1 to 2147483647, counting every request since the start)\n"
    "\n"
    "Numbers are checked against the ranges above; a value that begins with \"-\" is given as\n"
    "--name=VALUE.\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot listen, 2 for a usage error or\n"
    "a format file that cannot be read.\n";

// commandUsage returns this for devices. Its line numbering is the list the --usb N text of
// kCommonUsage refers to, so both texts must describe the same order.
const char* const kDevicesUsage =
    "usage: velmarko devices [--format FILE] [--json]\n"
    "\n"
    "Lists the entries of the window's device list, one per line: each USB board found, as\n"
    "\"PRODUCT SERIAL VID XXXX PID YYYY\", then \"Tcp connection\". The line number of a board\n"
    "is the N of \"velmarko read --usb N\" (and of write and verify with the same FILE).\n"
    "\n"
    "  --format FILE     list only the boards whose ids FILE's \"!V\" and \"!P\" lines name,\n"
    "                    as the window does with FILE loaded (without it: every HID device)\n"
    "  --json            one JSON array of the entries in list order:\n"
    "                    {\"number\", \"text\", \"tcp\": false, \"vendor_id\", \"product_id\",\n"
    "                    \"product\", \"serial\", \"path\"} for a USB board (ids as numbers),\n"
    "                    {\"number\", \"text\", \"tcp\": true} for the last entry\n"
    "\n"
    "VELMARKO_HID_SIM=FILE lists the virtual boards of FILE instead of the machine's devices.\n"
    "When no USB board is found, a hint goes to stderr.\n"
    "\n"
    "Exit status: 0 the list was printed (also when it holds no USB board), 2 usage error, or a\n"
    "file that cannot be read.\n";

// commandUsage returns this for diff. Near its end, the literals "(not " and "shown)\"\n" are
// adjacent, so the compiler joins them into one line of output.
const char* const kDiffUsage =
    "usage: velmarko diff --format FILE [--json] [--ignore-labels] A.fmc B.fmc\n"
    "\n"
    "Compares two snapshot files field by field through the form that FILE describes: each\n"
    "file is loaded into the form as the window's File > Load does, and its selectors decide\n"
    "which groups, and so which fields, count. Lines that name no field of the form are\n"
    "skipped. Each field that differs is printed as block, position, bit, label and the two\n"
    "values; a field one file's form does not show, or that no line of the file names, shows\n"
    "\"(not shown)\". Lists of group choices only decide which groups show. A line whose\n"
    "label names another setting than the one FILE has at its place (block, byte, bit;\n"
    "letter case and blanks at the ends do not count) is refused with both labels: the file\n"
    "was saved with another format file.\n"
    "\n"
    "  --format FILE     format description file\n"
    "  --json            one JSON object: {\"equal\": BOOL, \"differences\": [{\"block\",\n"
    "                    \"pos\", \"bit\", \"label\", \"a\", \"b\"}, ...]}, null for \"(not "
    "shown)\"\n"
    "  --ignore-labels   take such lines by their place all the same\n"
    "\n"
    "Exit status: 0 every compared field is equal, 1 some field differs, 2 usage error or a\n"
    "file that cannot be read or loaded, or a line whose label names another setting.\n";

const char* const kMigrateUsage =
    "usage: velmarko migrate --from OLD.vkf --to NEW.vkf [--out NEW.fmc] [--new-defaults]\n"
    "                        [--json] OLD.fmc\n"
    "\n"
    "Carries a snapshot saved with the format file OLD.vkf over to NEW.vkf (a firmware that\n"
    "moved, added, dropped or changed settings). OLD.fmc is loaded into OLD.vkf's form as\n"
    "diff loads a file (its selectors decide which groups count); each setting of NEW.vkf\n"
    "takes the value of the setting of OLD.vkf with the same label (letter case and blanks\n"
    "at the ends do not count; a label that stands for several settings pairs them by the\n"
    "caption of their group, then by the selector key the group shows under). Numbers are\n"
    "carried as what they mean, list entries by their text, check boxes by their state. A\n"
    "value outside its new range, one its new size cannot carry, a list entry the new list\n"
    "lacks and a setting whose kind changed are left at the new default; settings NEW.vkf\n"
    "adds take their defaults. The new snapshot is written to NEW.fmc (replaced only by a\n"
    "complete file) or to stdout; stderr gets one line per decision, e.g.\n"
    "  moved \"Limit\" $01 3 \u2192 $02 1\n"
    "  new \"Ramp\" = 9 (default)\n"
    "  dropped \"Old gain\" (was 7)\n"
    "  out of range \"Limit\" 50 \u2192 20 (default; new range 0 to 40)\n"
    "and the count of settings carried over unchanged. OLD.fmc is refused when it does not\n"
    "belong to OLD.vkf: a line whose label names another setting than OLD.vkf has at its\n"
    "place, or two lines for one field.\n"
    "\n"
    "  --from OLD.vkf    the format file OLD.fmc was saved with\n"
    "  --to NEW.vkf      the format file of the new snapshot\n"
    "  --out NEW.fmc     the new snapshot (\"-\" or none: stdout); none of the input files\n"
    "  --new-defaults    a value equal to OLD.vkf's default takes NEW.vkf's default\n"
    "  --json            the report as one JSON object on stderr: {\"carried\": BOOL,\n"
    "                    \"unchanged\": N, \"decisions\": [{\"decision\", \"label\", \"from\",\n"
    "                    \"to\", \"old\", \"new\", \"detail\", \"line\"}, ...]}\n"
    "\n"
    "Exit status: 0 every old value carried over unchanged (moves included), 1 something was\n"
    "left at a default, dropped or changed (each is listed), 2 usage error or a file that\n"
    "cannot be read, loaded or written.\n";

// commandUsage returns this for layout, whose statuses are 0, 1 and 2 only.
const char* const kLayoutUsage =
    "usage: velmarko layout --format FILE\n"
    "\n"
    "Prints, for every block of the format file, which message byte and which bit belongs to\n"
    "which item (with its type, line and group), the value bytes and bits no item uses, the\n"
    "items a message cannot carry, and overlaps: two items of one group, or of two groups\n"
    "shown under the same selector setting, that claim the same byte or bit (a write sends\n"
    "only the later one).\n"
    "\n"
    "Exit status: 0 no overlaps, 1 overlaps, 2 usage error or a file that cannot be read.\n";

// Describes runCheckCommand. FILE:LINE: MESSAGE, with "warning: " before a warning's message, is
// its plain output, and 0, 1 and 2 are the statuses it returns. --help prints this text to stdout;
// wrong arguments print it to stderr.
const char* const kCheckUsage =
    "usage: velmarko check [--json] FILE\n"
    "\n"
    "Parses the format file FILE as the window does and prints its errors and warnings, one\n"
    "per line, as FILE:LINE: MESSAGE (a warning as FILE:LINE: warning: MESSAGE). The window\n"
    "builds its form from a file with warnings as from one without.\n"
    "\n"
    "  --json            the whole model as one JSON object: settings, blocks, groups,\n"
    "                    selectors, items, errors and warnings\n"
    "\n"
    "Exit status: 0 no errors (warnings allowed), 1 errors, 2 usage error or a file that\n"
    "cannot be read.\n";

// commandUsage returns this for paths; it has no text in common with read, write and verify.
const char* const kPathsUsage =
    "usage: velmarko paths [-d DIR] [-i PATH]\n"
    "\n"
    "Prints the folders the tool uses, as the window finds them with the same switches and\n"
    "environment, as one JSON object: {\"documents\", \"config\", \"ini\"}.\n"
    "\n"
    "  -d DIR            documents folder (also -dDIR)\n"
    "  -i PATH           configuration folder, and optionally the ini file's name (also\n"
    "                    -iPATH)\n"
    "\n"
    "Exit status: 0 the folders were printed, 2 usage error.\n";

// Gives read's own switch (--strict) but no exit status. commandUsage appends kCommonUsage, whose
// leading blank line continues the switch list with the shared switches and adds the shared exit
// status.
const char* const kReadUsage =
    "usage: velmarko read [-d DIR] --format FILE BOARD [--out SNAPSHOT] [--strict]\n"
    "       BOARD: --tcp HOST:PORT | --usb N | --serial S | --path P\n"
    "\n"
    "Reads every block of the form that FILE describes from the board, as the\n"
    "window's Read does, and writes the values of the shown items as a snapshot to SNAPSHOT\n"
    "or to stdout (without --out, or with \"--out -\" or \"--out /dev/stdout\"). The snapshot\n"
    "is written only when every block answered with values and every shown field has one\n"
    "(blocks whose group a selector showed during the read are read once more); SNAPSHOT is\n"
    "replaced only by a complete file (the old one stays on every failure). A SNAPSHOT that\n"
    "is not a regular file (a device, a FIFO, a socket), is read-only, or is the format file\n"
    "or the log file is refused before the board is read (exit 2). A value the board sent\n"
    "outside its item's range, or naming no entry of its list, is named on stderr.\n"
    "\n"
    "  --strict          such a value fails the read (exit 4, no snapshot written)\n";

// Ends with write's own switches; the switches of kCommonUsage follow. write's statuses (1 with
// --verify, 2, 3 and 4) are given only in the shared exit-status text.
const char* const kWriteUsage =
    "usage: velmarko write [-d DIR] --format FILE BOARD --in SNAPSHOT\n"
    "                      [--partial] [--force] [--verify [--json]] [--ignore-labels]\n"
    "       BOARD: --tcp HOST:PORT | --usb N | --serial S | --path P\n"
    "\n"
    "Loads SNAPSHOT into the form that FILE describes, as the window's File > Load does, and\n"
    "writes every block of the shown form to the board, as the window's Write\n"
    "does. Every value sent comes from a line of SNAPSHOT: a shown item that no line names,\n"
    "or a line that names no shown item, is a usage error, and nothing is sent. So is a line\n"
    "whose label names another setting than the one FILE has at its place (block, byte,\n"
    "bit; letter case and blanks at the ends do not count): SNAPSHOT was saved with another\n"
    "format file, and each such line is named with both labels.\n"
    "\n"
    "  --partial         read the board first, then write what SNAPSHOT names on top of the\n"
    "                    bytes the board holds: every other byte and bit of a block (items\n"
    "                    of hidden groups, unused bytes) goes back as the board sent it.\n"
    "                    Blocks of groups that SNAPSHOT shows and the board did not are read\n"
    "                    before the write, and their items that SNAPSHOT does not name keep\n"
    "                    the board's values; when one of them does not answer, nothing is\n"
    "                    sent (exit 3)\n"
    "  --force           send values outside their item's range or bytes as they are,\n"
    "                    and of two lines for one field the later (otherwise they are\n"
    "                    refused and nothing is sent)\n"
    "  --verify          after the write, read the written blocks back and compare them with\n"
    "                    the values written, field by field: each field the board did not\n"
    "                    keep is printed as block, position, bit, label, the written value\n"
    "                    and the board's (exit 1); with --partial, also each byte (1 to 6)\n"
    "                    of a block that differs from the bytes meant, on stderr\n"
    "  --json            with --verify: the differences as one JSON object, as verify prints\n"
    "                    it, with the keys \"written\" and \"board\"\n"
    "  --ignore-labels   take the lines of SNAPSHOT by their place whatever their labels\n";

// Unlike read and write, it carries its own exit-status paragraph before kCommonUsage is appended.
// verify's help thus shows two status lists, and this text tells the reader the second belongs to
// read and write.
const char* const kVerifyUsage =
    "usage: velmarko verify [-d DIR] --format FILE BOARD --in SNAPSHOT\n"
    "                       [--json] [--strict] [--ignore-labels]\n"
    "       BOARD: --tcp HOST:PORT | --usb N | --serial S | --path P\n"
    "\n"
    "Reads every block of the form that FILE describes from the board, as the\n"
    "window's Read does, and compares the board's values with SNAPSHOT field by field through\n"
    "the form: SNAPSHOT is loaded as the window's File > Load does, and the selectors decide\n"
    "which groups, and so which fields, count. Each field that differs is printed to stdout\n"
    "as block, position, bit, label, the file's value and the board's, e.g.\n"
    "  $05, 1, 0,\"Max speed\": file 1200, board 1100\n"
    "A field that one side does not show (its group is hidden there) or that no line of\n"
    "SNAPSHOT names reads \"(not shown)\". Lists of group choices, which the board does not\n"
    "hold, take SNAPSHOT's choice and only decide which groups show. A line whose label\n"
    "names another setting than the one FILE has at its place is refused, as by write,\n"
    "and nothing is read.\n"
    "\n"
    "  --json            one JSON object: {\"equal\": BOOL, \"differences\": [{\"block\",\n"
    "                    \"pos\", \"bit\", \"label\", \"file\", \"board\"}, ...]}, null for\n"
    "                    \"(not shown)\"\n"
    "  --strict          a value the board sent outside its item's range, or naming no entry\n"
    "                    of its list (each is named on stderr), fails the command (exit 4)\n"
    "  --ignore-labels   take the lines of SNAPSHOT by their place whatever their labels\n"
    "\n"
    "Exit status of verify (the statuses below are those of read and write): 0 every compared\n"
    "field is equal, 1 some field differs, 2 usage or file error, 3 a block was given up or\n"
    "answered without values, or the connection failed, or --timeout passed, 4 (--strict) a\n"
    "value outside its range.\n";

// What read, write and verify have in common, after each one's own text.
const char* const kCommonUsage =
    "\n"
    "  -d DIR            documents folder, which holds the log file \"velmarkoset.log\"\n"
    "                    (default: the documents folder the window uses)\n"
    "  --format FILE     format description file\n"
    "  --tcp HOST:PORT   the board or its network bridge, e.g. 127.0.0.1:10001 or\n"
    "                    [::1]:10001; the port is a number from 1 to 65535\n"
    "  --usb N           the USB board at line N of \"velmarko devices --format FILE\" (1 for\n"
    "                    the first); VELMARKO_HID_SIM=FILE offers the virtual boards of FILE.\n"
    "                    A bootloader or another vendor's device is refused (exit 3)\n"
    "  --serial S        the USB board whose serial number is exactly S, wherever the list\n"
    "                    holds it; none, or two boards of that serial number, exit 3\n"
    "                    (naming the serial numbers found, or the two boards' paths)\n"
    "  --path P          the USB board at interface path P, as \"velmarko devices --json\"\n"
    "                    prints it; none there exits 3 naming the paths found\n"
    "  --fast            the answer-driven cycle: the next request goes out as soon as the\n"
    "                    answer is in, not on the next tick, and a request without an\n"
    "                    answer goes out again after a wait drawn from the link's round\n"
    "                    trips (2 ms up to one tick); retries, give-ups, marks and log\n"
    "                    lines as without it\n"
    "  --timeout SECONDS the command stops when it has not ended after SECONDS (1 to\n"
    "                    2147483), exit 3, naming what was done and what not; default: the\n"
    "                    cycle's worst case (every block asked REC_REPEAT + 2 times at the\n"
    "                    interval of \"!T\") for each read and write it runs, plus 20 s\n"
    "\n"
    "A value that begins with \"-\" is given as --name=VALUE. The cycle runs at the interval\n"
    "of FILE's \"!T\" line (100 ms by default). Progress goes to stderr when it is a terminal.\n"
    "\n"
    "Exit status:\n"
    "  0  every block answered (read) or confirmed (write)\n"
    "  1  (write --verify) a field read back differs from the value written\n"
    "  2  usage error; a file, or stdout, that cannot be read or written; (write) a value\n"
    "     that no line of SNAPSHOT gives, a line that names no shown item, or two lines\n"
    "     that give one field different values; (write, verify) a line whose label names\n"
    "     another setting than the one at its place: nothing sent\n"
    "  3  a block was given up (each is named on stderr) or answered without values (read),\n"
    "     or a shown field got no value (read), or the connection could not be made\n"
    "     within 10 s or was lost, or --timeout passed (the cycle stops there), or\n"
    "     --usb N, --serial S or --path P names no board (or --serial S two), a\n"
    "     bootloader or a foreign device; a write\n"
    "     that stopped lists the blocks the board confirmed, those sent without\n"
    "     confirmation and those never sent\n"
    "  4  (write) \"Not all fields are filled\", or a value outside its range or its bytes:\n"
    "     nothing sent; (read --strict) a value the board sent outside its range or naming\n"
    "     no list entry: no snapshot written\n"
    "The exit status describes the board, not the log: when a line cannot be written to the\n"
    "log, stderr says so once and the status stays as the board's answers make it.\n";

// commandUsage returns this for station without kCommonUsage, so -d, --format and --fast are
// described here again. A change to their meaning in the shared text must be repeated here.
const char* const kStationUsage =
    "usage: velmarko station [-d DIR] --format FILE --in SNAPSHOT [--verify] [--fast]\n"
    "                        [--record RECORD] [--station-name NAME] [--count N] [--again]\n"
    "                        [--tcp HOST:PORT ...]\n"
    "\n"
    "A production-line station: waits for boards and writes SNAPSHOT to each, in parallel,\n"
    "one session per board. The USB boards that FILE's \"!V\" and \"!P\" lines let in are\n"
    "configured as they are plugged in (those present at the start count as plugged in), once\n"
    "per plug-in; a bootloader is left alone. Each --tcp endpoint is a board behind a network\n"
    "bridge, tried every second until it answers, and configured once. SNAPSHOT is checked once\n"
    "at the start as velmarko write checks it: a snapshot write would refuse stops the station\n"
    "before any board is touched (exit 2). Each board gets a line on stdout as it ends:\n"
    "  PASS Controller (serial 1234) 16 blocks 0.41 s [1 passed, 0 failed]\n"
    "  FAIL Controller (serial 1235) block $17 not confirmed [1 passed, 1 failed]\n"
    "\n"
    "  -d DIR            documents folder, which holds the log file \"velmarkoset.log\"\n"
    "  --format FILE     format description file\n"
    "  --in SNAPSHOT     the snapshot every board gets\n"
    "  --verify          read the written blocks back and compare them with SNAPSHOT\n"
    "  --fast            the answer-driven cycle, as read and write --fast\n"
    "  --record RECORD   record one entry per board before the board's line is printed, and\n"
    "                    skip a serial that passed: RECORD is a JSON-lines file (synced to the\n"
    "                    disk; one station at a time), sqlite:PATH (an SQLite database that the\n"
    "                    stations of one PC share) or postgresql://... (a PostgreSQL connection\n"
    "                    URI: a database that the stations of a line share). With a database\n"
    "                    each serial is claimed before its write: a serial another station is\n"
    "                    writing is skipped, a claim older than the job's time limit and a\n"
    "                    minute is taken over. Entries the record cannot take are kept in\n"
    "                    record-unsent-TIME.jsonl in the documents folder\n"
    "  --station-name NAME\n"
    "                    the station's name in the record and the lines of other stations\n"
    "                    (the host name by default)\n"
    "  --again           configure a serial that passed before all the same (never one that\n"
    "                    another station is writing)\n"
    "  --count N         end after N boards ended (skipped ones do not count); N boards at most\n"
    "                    are started. Without it the station runs until Ctrl+C or SIGTERM,\n"
    "                    which start no new board and let the boards in progress finish and be\n"
    "                    recorded; a second Ctrl+C ends at once (those boards then have no\n"
    "                    line and no record, their write cut off where it stood)\n"
    "  --tcp HOST:PORT   a board behind a network bridge; may be given several times\n"
    "\n"
    "Exit status: 0 every board passed (or none came), 1 some board failed, 2 usage or file\n"
    "error, 3 the record could not be opened, read or written, or is used by another station\n"
    "(a JSON-lines file): no new board is started then.\n";

// commandUsage returns this for record. The SOURCE forms it lists are the ones kStationUsage gives
// for --record.
const char* const kRecordUsage =
    "usage: velmarko record SOURCE [--serial S] [--since TIME] [--result pass|fail]\n"
    "                       [--json | --csv]\n"
    "\n"
    "Lists what a station's record holds, oldest first, one entry per board: SOURCE is what\n"
    "velmarko station --record was given, a JSON-lines file, sqlite:PATH or a PostgreSQL URI\n"
    "(postgresql://...). A record in use by stations may be read.\n"
    "  2026-12-17T08:01:02Z PASS serial 1234 at line-2 sim/a motor-1.fmc 16 blocks 0.41 s\n"
    "\n"
    "  --serial S        the entries of serial S alone\n"
    "  --since TIME      the entries at TIME or later (UTC): 2026-12-17 or 2026-12-17T08:01:02Z\n"
    "  --result pass     the passes alone (--result fail: the failures)\n"
    "  --json            one JSON object per line, as the JSON-lines record holds it\n"
    "  --csv             a header and a row per entry, for a spreadsheet\n"
    "\n"
    "Exit status: 0 listed (maybe nothing), 2 usage error, 3 the record cannot be opened or\n"
    "read.\n";

} // namespace

// Every enumerator has a case and the switch has no default, so a compiler warning for unhandled
// enumerators points at a new command here. The final return covers a value outside the
// enumerators and yields an empty word.
std::string commandWord(CommandName command) {
    switch (command) {
    case CommandName::Check:
        return "check";
    case CommandName::Paths:
        return "paths";
    case CommandName::Board:
        return "board";
    case CommandName::Devices:
        return "devices";
    case CommandName::Diff:
        return "diff";
    case CommandName::Layout:
        return "layout";
    case CommandName::Read:
        return "read";
    case CommandName::Write:
        return "write";
    case CommandName::Verify:
        return "verify";
    case CommandName::Migrate:
        return "migrate";
    case CommandName::Station:
        return "station";
    case CommandName::Record:
        return "record";
    }
    return std::string();
}

// The summary becomes the second column of the command list in programHelp. A command without a
// case falls through to an empty summary.
std::string commandSummary(CommandName command) {
    switch (command) {
    case CommandName::Check:
        return "parse a format file and report its errors";
    case CommandName::Paths:
        return "show the folders the tool uses, as JSON";
    case CommandName::Board:
        return "run a simulated board on TCP";
    case CommandName::Devices:
        return "list the USB boards and the TCP entry, as the window does";
    case CommandName::Diff:
        return "compare two snapshot files field by field";
    case CommandName::Layout:
        return "print which byte and bit of each block is whose";
    case CommandName::Read:
        return "read a board into a snapshot file";
    case CommandName::Write:
        return "write a snapshot file to a board";
    case CommandName::Verify:
        return "compare a board with a snapshot file";
    case CommandName::Migrate:
        return "carry a snapshot over to a new format file";
    case CommandName::Station:
        return "configure every board plugged in, in parallel";
    case CommandName::Record:
        return "list what a station's record holds";
    }
    return std::string();
}

// Unlike the other switches, this one has a default, so a new command counts as not needing Qt
// until it is listed here. programHelp leaves these five out of the command list when
// boardCommands is false.
bool commandNeedsQt(CommandName command) {
    switch (command) {
    case CommandName::Board:
    case CommandName::Read:
    case CommandName::Write:
    case CommandName::Verify:
    case CommandName::Station:
        return true;
    default:
        return false;
    }
}

// Builds the program's whole help. The command list follows kCommands order and uses commandWord,
// commandSummary and commandNeedsQt, so the list and those switches cannot disagree.
ProgramHelp programHelp(bool boardCommands) {
    std::string commands;
    for (const CommandName command : kCommands) {
        if (!boardCommands && commandNeedsQt(command))
            continue;
        const std::string word = commandWord(command);
        // Pads each word to 10 characters and keeps at least one space after a longer one. "board"
        // (5) gets 5 spaces, so with the two leading spaces its summary starts in column 12.
        // "station" (7) gets 3 spaces and lands in the same column.
        commands += "  " + word + std::string(word.size() < 10 ? 10 - word.size() : 1, ' ') +
                    commandSummary(command) + "\n";
    }
    // A ProgramHelp of the program name, a one-line description and a list of titled sections. The
    // first section has an empty title and holds the usage text. environmentHelp and filesHelp
    // provide the two sections between the command list and the exit statuses.
    return {
        "velmarko",
        "settings of the Velmarko2 controller board from the command line",
        {
            {"", "usage: velmarko COMMAND [ARGS]\n"
                 "       velmarko COMMAND --help\n"
                 "       velmarko --version | --help\n"
                 "\n"
                 "The engine of the desktop tool velmarkoset(1) without a window, for scripts and\n"
                 "production lines: it checks format files, reads a board into a snapshot file\n"
                 "and writes a snapshot file to a board over USB HID or TCP, compares and\n"
                 "migrates snapshots, runs a simulated board, and configures every board plugged\n"
                 "into a production-line station. \"velmarko COMMAND --help\" shows the\n"
                 "command's switches.\n"},
            {"Commands", commands},
            environmentHelp(),
            filesHelp(),
            {"Exit status",
             "  0  the command did what it was asked: no error, no difference, every block\n"
             "     answered or confirmed\n"
             "  1  a finding: errors in the format file (check), overlaps (layout), fields that\n"
             "     differ (diff, verify, write --verify), values left at a default (migrate), a\n"
             "     board that failed (station); a simulated board that cannot listen (board)\n"
             "  2  a usage error, a file that cannot be read or written, or standard output\n"
             "     that cannot be written\n"
             "  3  the board: a block given up, a connection that failed or was lost, --timeout\n"
             "     passed, no such board (read, write, verify); a record that cannot be read or\n"
             "     written (station, record)\n"
             "  4  a value outside its range or its bytes (write; read and verify with --strict)\n"
             "Each command's usage gives its statuses in full.\n"},
        }};
}

// The words match commandWord with "velmarko " before and ": " after. BoardCommand and
// CheckCommand write the same prefixes as literals instead of calling this, so a change here does
// not reach their messages.
std::string commandPrefix(CommandName command) {
    switch (command) {
    case CommandName::Check:
        return "velmarko check: ";
    case CommandName::Paths:
        return "velmarko paths: ";
    case CommandName::Board:
        return "velmarko board: ";
    case CommandName::Devices:
        return "velmarko devices: ";
    case CommandName::Diff:
        return "velmarko diff: ";
    case CommandName::Layout:
        return "velmarko layout: ";
    case CommandName::Read:
        return "velmarko read: ";
    case CommandName::Write:
        return "velmarko write: ";
    case CommandName::Verify:
        return "velmarko verify: ";
    case CommandName::Migrate:
        return "velmarko migrate: ";
    case CommandName::Station:
        return "velmarko station: ";
    case CommandName::Record:
        return "velmarko record: ";
    }
    // A value outside the enumerators gets the program's plain prefix, not an empty string.
    return "velmarko: ";
}

// Returns a std::string even for a single literal, so the three commands that need kCommonUsage
// can be joined by + like the rest.
std::string commandUsage(CommandName command) {
    switch (command) {
    case CommandName::Check:
        return kCheckUsage;
    case CommandName::Paths:
        return kPathsUsage;
    case CommandName::Board:
        return kBoardUsage;
    case CommandName::Devices:
        return kDevicesUsage;
    case CommandName::Diff:
        return kDiffUsage;
    case CommandName::Layout:
        return kLayoutUsage;
    case CommandName::Read:
        // The first operand is made a std::string because two const char* cannot be added.
        return std::string(kReadUsage) + kCommonUsage;
    case CommandName::Write:
        return std::string(kWriteUsage) + kCommonUsage;
    case CommandName::Verify:
        return std::string(kVerifyUsage) + kCommonUsage;
    case CommandName::Migrate:
        return kMigrateUsage;
    case CommandName::Station:
        return kStationUsage;
    case CommandName::Record:
        return kRecordUsage;
    }
    // A value outside the enumerators gives an empty usage text.
    return std::string();
}

} // namespace vk
