#pragma once
// Which setting of one format file is which setting of another: the pairing a migration of a
// snapshot from an old format file to a new one goes by. Settings are paired by label
// (sameSettingLabel), never by place, since a new firmware may move them.
#include "format/ItemModel.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vk {

struct SettingPairing {
    // Per item of the new file: its item of the old file.
    std::vector<std::optional<size_t>> oldOf;
    // Per item of the new file without a pair: its label stands for settings of the old file
    // too, but not one of them can be told to be this one.
    std::vector<bool> ambiguous;
    // Per item of the old file: it has a pair in the new file.
    std::vector<bool> paired;
};

// Pairs each setting of `newer` with the setting of `older` of the same label. A label that
// stands for one setting in each file pairs them, whatever their groups. A label that stands for
// several settings in either file pairs only within groups of the same caption (compared as
// labels are), where the caption holds one setting of the label in each file; of the rest, those
// in groups of the same caption and the same selector key (GROUPID) pair in the same way. The
// others are left without a pair and, where the old file has the label, marked ambiguous. Items
// without a control (none in a parsed file) are never paired.
SettingPairing pairSettings(const FormModel& older, const FormModel& newer);

} // namespace vk
