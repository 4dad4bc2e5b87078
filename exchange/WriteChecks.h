#pragma once
// What a write checks before it sends anything, whichever front end asks for it, and what is
// said about a write that stopped part-way: every value sent must come from its source (a
// snapshot file, or with a partial write the board), fit its item, and a failed write must say
// which blocks the board now holds.
#include "exchange/Messages.h"
#include "files/Snapshot.h"
#include "format/FormState.h"
#include "format/WriteRule.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// "\"Label\" (block $10, byte 4)", with ", bit N" for a check box.
std::string describeItem(const TItem& item);

// The lines of a loaded snapshot that name no item of the form or only items it does not show,
// then the written items that took no value from the file, unless `fromBoard` (per item) says
// the board gave them one. One message per problem; empty when every value sent has a source.
std::vector<std::string> snapshotSourceProblems(const FormState& form,
                                                const SnapshotLoadResult& loaded,
                                                const std::vector<bool>* fromBoard = nullptr);

// The lines of a loaded snapshot that give one item different values, one message each:
// "lines 3 and 7 both give "Speed" (block $05, byte 1) a value: 1100, then 1200; line 7's
// stands".
std::vector<std::string> snapshotConflicts(const FormState& form, const SnapshotLoadResult& loaded);

// The written edit fields whose value lies outside its range or its bytes (writeValueProblem),
// one message each: "\"Pole pairs\" (block $10, byte 3) 200 lies outside its range 1 to 32".
std::vector<std::string> writeValueProblems(const FormState& form);
// writeValueProblems for the named items only: the others go back as the board sent them.
std::vector<std::string> partialWriteValueProblems(const FormState& form,
                                                   const PartialWrite& write);

// The problems of writeValueProblems by kind (checkWriteValue), one message each, worded as
// writeValueProblems words them. `partial`, when
// given, lets in only the items it names.
struct WriteValueFaults {
    std::vector<std::string> beyondBytes;
    std::vector<std::string> outOfRange;
};
WriteValueFaults writeValueFaults(const FormState& form, const PartialWrite* partial = nullptr);

// For a write that did not complete: the blocks the board confirmed, those sent without a
// confirmation and those never sent, one line each (a kind with no block is left out).
// `sent` and `confirmed` are the cycle's sentBlocks() and answeredBlocks().
std::vector<std::string> unfinishedWriteLines(const FormState& form,
                                              const std::vector<int32_t>& sent,
                                              const std::vector<int32_t>& confirmed);

} // namespace vk
