#pragma once
// Snapshot files (".fmc"): the values of the shown items, one line per item, read back by
// block and position. They never talk to the board.
#include "files/SnapshotLine.h"
#include "format/FormState.h"

#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The outcome of a load: `line` is 0 when every line loaded, otherwise the 1-based number of
// the line that stopped it, with `error` saying why ("Line 4: ...").
struct SnapshotLoadResult {
    int line = 0;
    std::string error;
    // Each line that was loaded (blank lines left out): its 1-based number and the items that
    // took its value, in list order; no items when it names none of the form.
    struct LineUse {
        int line = 0;
        std::vector<size_t> items;
        std::string label; // as the line writes it
    };
    std::vector<LineUse> lines;
    // Two lines that give one item different values: the later line's value stands. One entry
    // per line that overrides an earlier one, in file order.
    struct Conflict {
        size_t item = 0;
        int earlierLine = 0;
        int laterLine = 0;
        std::string earlierValue; // as the lines carry them
        std::string laterValue;
    };
    std::vector<Conflict> conflicts;
    // Lines whose value names no entry of a list they are meant for: the list keeps its choice,
    // and the line gives it no value. Their 1-based numbers, in file order.
    std::vector<int> noSuchEntry;

    bool ok() const { return line == 0; }
};

// The snapshot text of the form: one line per item whose group box is visible (hidden items
// included), in list order, each ended by CR LF. Values: edit text, "-1"/"0" for a check box,
// the selected entry's text (empty without a selection).
std::string saveSnapshot(const FormState& form);

// Whether a snapshot line of `entry`'s block, position and bit gives `item` its value: the same
// block and position, and for a check box the same bit.
bool takesSnapshotLine(const TItem& item, const SnapshotEntry& entry);

// Loads a snapshot text into the form. Lines end at CR, LF or CR LF; blank lines are skipped.
// Each line's value goes into every item of its block and position, visible or not (a check box
// only for its own bit; a list as chooseListEntry picks, and keeps its choice when the value
// names none of its entries: listed in `noSuchEntry`). A bad line stops the load there: the
// lines before it stay loaded and the layout is not evaluated. Otherwise ShowForm runs at the
// end. Lines that give one item different values are listed in `conflicts`; the later one wins.
SnapshotLoadResult loadSnapshot(FormState& form, std::string_view text);

// Whether two values of `item` are the same to the board. Edit texts that are both numbers
// compare by the bytes they put in the message ("$0A" equals "10"; in a one-byte "$" field
// "$FF", "$FFFFFFFF" and "-1" are equal); a number its bytes cannot carry (200 in a one-byte
// decimal field) equals only the very same number; other texts compare exactly. Check boxes
// compare by state, lists by the chosen entry.
bool sameFieldValue(const TItem& item, const ItemValue& a, const ItemValue& b);

// The entry of `entries` that a snapshot value names: the entry with exactly that text, else one
// equal ignoring letter case; among several such entries the `current` one if it is one of them
// (entries of the same text cannot be told apart by a line), else the first; -1 for none.
int chooseListEntry(const std::vector<std::string>& entries, std::string_view value, int current);

// "lines 3 and 7 both give "Max speed" (block $05, byte 1) a value: 1100, then 1200; line 7's
// stands" (", bit N" for a check box).
std::string describeConflict(const FormState& form, const SnapshotLoadResult::Conflict& conflict);

// What the window says after a load with conflicts: the file, one describeConflict line each,
// and that the values stand until the next write (Undo takes the load back).
std::string conflictsNotice(const FormState& form, const std::string& path,
                            const SnapshotLoadResult& loaded);

// The value of item `item` as its snapshot line carries it: the edit text, "-1"/"0" for a check
// box, the selected entry's text (empty without a selection).
std::string snapshotValueText(const FormState& form, size_t item);

// saveSnapshot into a file, replacing it; throws IoError naming the file when it cannot be
// created or written.
void saveSnapshotFile(const FormState& form, const std::string& path);

// loadSnapshot from a file; throws IoError naming the file when it cannot be read (the form is
// then unchanged).
SnapshotLoadResult loadSnapshotFile(FormState& form, const std::string& path);

} // namespace vk
