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
    // One text per written block that the board sent no bytes for (it did not answer when its
    // bytes were asked for): the write cannot keep what the board holds there, so nothing may
    // be sent.
    std::vector<std::string> problems;
};

// The blocks of the items the write sends (isWrittenItem) for which `boardBytes` holds nothing,
// in the order of the items, once each: blocks of groups that the snapshot shows and the board
// did not while it was read.
std::vector<int32_t> blocksWithoutBoardBytes(const FormState& form,
                                             const std::map<int32_t, THidData>& boardBytes);

// Gives each item the write sends that no line of the snapshot names and that took no value from
// the read (`itemsRead`) the value its block's bytes in `boardBytes` carry, as a read would. A
// value put in may show further groups, whose items are then taken as well. Returns `itemsRead`
// with these items added: per item, the board gave its value.
std::vector<bool> takeUnnamedBoardValues(FormState& form, const SnapshotLoadResult& loaded,
                                         std::vector<bool> itemsRead,
                                         const std::map<int32_t, THidData>& boardBytes);

// The partial write of the form with `loaded` (the snapshot loaded on top of the board's values)
// and the board's answers to the read before, per block.
PartialWritePlan makePartialWritePlan(const FormState& form, const SnapshotLoadResult& loaded,
                                      const std::map<int32_t, THidData>& boardBytes);

} // namespace vk
