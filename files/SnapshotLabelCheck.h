#pragma once
// The label check of a snapshot: a line's value goes into the settings at its place (block,
// byte, bit), as stored files rely on; the line's label says which setting the file meant. A
// label that names none of the settings at the place shows a file saved with another format
// file (a firmware that moved its settings), whose values would land in the wrong settings.
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// A loaded line whose label names none of the settings that took its value.
struct LabelMismatch {
    int line = 0;                        // 1-based line of the snapshot
    std::string fileLabel;               // as the line writes it
    size_t item = 0;                     // the first setting at the line's place, in list order
    std::vector<std::string> formLabels; // the labels of the settings there, in list order
    int32_t block = 0;                   // the line's place
    int32_t pos = 0;
    int32_t bit = 0; // check boxes; 0 otherwise
    bool checkBox = false;

    bool operator==(const LabelMismatch&) const = default;
};

// The lines of `loaded` (a load of a snapshot into `form`) whose label names another setting
// (sameSettingLabel) than every one that took the line's value, in file order. Lines that
// named no setting have no label to compare; the write's source check reports them.
std::vector<LabelMismatch> labelMismatches(const FormState& form, const SnapshotLoadResult& loaded);

// The same for a snapshot text before it is loaded, the form unchanged: each line that reads
// as a snapshot line is put against the settings at its place as loadSnapshot would put it.
// Lines that do not read are left to the load, which stops at them.
std::vector<LabelMismatch> labelMismatches(const FormState& form, std::string_view snapshotText);

// "line 2: "Limit" in the file, "Ramp" at block $01 byte 3" (" bit N" for a check box,
// "\"Ramp\" or \"Gain\"" for two settings at one place,
// "position -1" for a list of group choices).
std::string describeLabelMismatch(const LabelMismatch& mismatch);

// The refusal of a snapshot with such lines: "PATH: line 2: ..." for each mismatch, then
// "nothing was NOTDONE: these lines name other settings ... (was the file saved with another
// format file? REMEDY)". Empty when there is no mismatch.
std::vector<std::string> labelRefusalLines(const std::string& path,
                                           const std::vector<LabelMismatch>& mismatches,
                                           const std::string& notDone, const std::string& remedy);

} // namespace vk
