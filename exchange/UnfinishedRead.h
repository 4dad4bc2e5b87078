#pragma once
// What is said about a read that stopped before its end (its link was lost, or its time limit
// passed): which blocks of the shown form the board answered, and which it did not.
#include "format/FormState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// "blocks read: $10 $11" and "blocks not read: $12 $13", over the blocks that hold a shown item
// the board stores, each once in the order of the file; a kind with no block is left out.
// `answered` is the cycle's answeredBlocks().
std::vector<std::string> unfinishedReadLines(const FormState& form,
                                             const std::vector<int32_t>& answered);

// How many of those blocks the board answered, and how many there are.
struct ReadCount {
    std::size_t read = 0;
    std::size_t all = 0;
};
ReadCount readCount(const FormState& form, const std::vector<int32_t>& answered);

} // namespace vk
