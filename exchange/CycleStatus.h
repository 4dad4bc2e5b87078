#pragma once
// What the read/write cycle shows: the two buttons, the status label, the legend and the
// progress. The window and the command-line program mirror it field by field.
#include "format/FormState.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vk {

struct CycleStatus {
    bool readEnabled = true;                    // B_read
    bool writeEnabled = true;                   // B_write
    std::string message = "Reading data";       // L_Msg caption
    bool messageVisible = true;                 // L_Msg shown
    Mark legend = Mark::Yellow;                 // Shape1's fill colour (WARN_COLOR)
    std::string legendCaption = "Not received"; // Label1
    // True only in the change that a command reports to statusChanged: the TCP endpoint field
    // Edit1 must be hidden. Always false in ExchangeCycle::status().
    bool hideEndpoint = false;
    bool running = false; // a cycle runs (SEND_REQUEST is not 0)
    bool reading = true;  // direction of the running or last cycle (REQUEST)
    // SEND_REQUEST: 1-based position of the current block, 0 when idle. It is N + 1 on the tick
    // between the last answer and the end, so min(position - 1, N) blocks are done.
    uint32_t position = 0;
    std::size_t blockCount = 0; // N, the entries of BLOCKIDS

    bool operator==(const CycleStatus&) const = default;
};

} // namespace vk
