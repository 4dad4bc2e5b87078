#pragma once
// "velmarko write --partial": what the write may change. The board was read first; each block
// goes back with the board's bytes, and only the items that a line of the snapshot names put
// their values on top.
#include "exchange/HidData.h"
#include "exchange/Messages.h"
#include "files/Snapshot.h"
#include "format/FormState.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vk {

struct PartialWritePlan {
    PartialWrite write;
    // One text per written block that the board sent no bytes for (its group was hidden during
    // the read): the write cannot keep what the board holds there, so nothing may be sent.
    std::vector<std::string> problems;
};

// The partial write of the form with `loaded` (the snapshot loaded on top of the board's values)
// and the board's answers to the read before, per block.
PartialWritePlan makePartialWritePlan(const FormState& form, const SnapshotLoadResult& loaded,
                                      const std::map<int32_t, THidData>& boardBytes);

// writeValueProblems for the named items only: the others go back as the board sent them.
std::vector<std::string> partialWriteValueProblems(const FormState& form,
                                                   const PartialWrite& write);

} // namespace vk
