#pragma once
// What the status line says when the link to the board fails or goes: why, what a cycle that
// it ended did and did not do, and that the form keeps its values.
#include "device/ConnectionState.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vk {

// A read or write that a lost link stopped, as the status line names it.
struct StoppedCycle {
    bool write = false; // a write; otherwise a read (a verify reads too)
    // What was done and what not, a line each, as the session's result says it.
    std::vector<std::string> unfinished;
    // A read: how many of its blocks the board answered, of how many.
    std::size_t blocksRead = 0;
    std::size_t blocksToRead = 0;
};

// The text for the status line of a link that went after it came up (`cameUp`), or that could
// not be made. `reason` is the link's own (empty: the peer closed it, or the USB board went
// away); `stopped` is the cycle the loss ended, if any.
std::string linkLostText(ConnectionState::Link kind, const std::string& reason, bool cameUp,
                         const StoppedCycle* stopped);

// The text for the status line when connect chose another format file for the board.
std::string formatChosenText(const std::string& file);

} // namespace vk
