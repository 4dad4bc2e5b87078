#pragma once
// A snapshot loaded by label rather than by place: each line's value goes into the setting of
// the form whose label the line names, wherever that setting stands now. This is how a snapshot
// saved with an older format file (a firmware that moved settings) finds its settings when only
// the new format file is at hand. Values are taken as the form's setting reads them; a value
// the setting would not take as it is (outside its range, too big for its bytes, an entry its
// list lacks) is not placed, and is listed.
#include "files/SnapshotCompare.h"
#include "format/FormState.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct SnapshotLabelLoad {
    // A line that does not read as a snapshot line: nothing was loaded. `line` is its 1-based
    // number (0 when every line read), `error` says why ("Line 4: ...").
    int line = 0;
    std::string error;
    // Each line whose value went into the form, and the settings that took it, in list order.
    struct Placed {
        int line = 0;
        std::vector<size_t> items;
    };
    std::vector<Placed> placed;
    // Each line whose value went nowhere, in file order.
    struct NotPlaced {
        int line = 0;
        std::string label; // as the line writes it
        std::string value; // as the line writes it
        // "no setting of the form has this label", "outside the range 0 to 40",
        // "its 1 byte cannot carry it", "the entries are Slow, Fast", "not a check box state",
        // "the label stands for 2 settings of the form, neither at the line's place"
        std::string reason;
    };
    std::vector<NotPlaced> notPlaced;

    bool ok() const { return line == 0; }
};

// Loads `text` into `form` by label (sameSettingLabel). A label that stands for several settings
// of the form goes to those of them at the line's place (block, byte and, for a check box, bit),
// and is not placed when none is there. Edit fields take a number inside their range that
// their bytes carry, written as the line writes it; check boxes take the line's state; lists
// take their entry as a load by place picks it (chooseListEntry). Where two lines name one
// setting the later stands. A line that does not read stops the load before anything changes;
// otherwise ShowForm runs at the end.
SnapshotLabelLoad loadSnapshotByLabel(FormState& form, std::string_view text);

// A form built from `model`, laid out, with `text` loaded into it by label, and the items the
// placed lines gave a value: the file's side of a comparison by label. A line that does not
// read leaves the form at its defaults, with `load` naming the line.
SnapshotForm formFromSnapshotByLabel(const FormModel& model, std::string_view text);

// "line 7: "Spare" = 3: no setting of the form has this label".
std::string describeNotPlaced(const SnapshotLabelLoad::NotPlaced& notPlaced);

} // namespace vk
