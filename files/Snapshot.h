#pragma once
// Snapshot files (".fmc"): the values of the shown items, one line per item, read back by
// block and position. They never talk to the board.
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
    };
    std::vector<LineUse> lines;

    bool ok() const { return line == 0; }
};

// The snapshot text of the form: one line per item whose group box is visible (hidden items
// included), in list order, each ended by CR LF. Values: edit text, "-1"/"0" for a check box,
// the selected entry's text (empty without a selection).
std::string saveSnapshot(const FormState& form);

// Loads a snapshot text into the form. Lines end at CR, LF or CR LF; blank lines are skipped.
// Each line's value goes into every item of its block and position, visible or not (a check box
// only for its own bit; a list takes the first entry equal ignoring letter case, or none). A bad
// line stops the load there: the lines before it stay loaded and the layout is not evaluated.
// Otherwise ShowForm runs at the end.
SnapshotLoadResult loadSnapshot(FormState& form, std::string_view text);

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
