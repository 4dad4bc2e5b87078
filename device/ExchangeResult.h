#pragma once
// How a cycle started through the exchange session ended: the blocks it dealt with, what a lost
// link or a stop left undone, and what a verify found. The job layer judges a job from these.
#include "device/ConnectionState.h"
#include "files/SnapshotCompare.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// How a cycle started through the session ended.
struct ExchangeResult {
    enum class Kind { Read, Write, Verify, BlockBytes };
    enum class End {
        Completed, // the cycle went over its blocks to the end (some may have been given up)
        LinkLost,  // the link went: the answers in before were evaluated, nothing more was sent
        Stopped,   // stop() or disconnect()
    };
    Kind kind = Kind::Read;
    End end = End::Completed;
    // LinkLost: the link's reason, empty when the peer closed it or the USB board went away;
    // Stopped: the reason given.
    std::string reason;
    ConnectionState::Link link = ConnectionState::Link::None; // LinkLost: the link that went
    // The cycle's blocks (ExchangeCycle): given up, answered without values, shown but not read,
    // sent (a request that the lost link kept back is not counted) and answered, each in order.
    std::vector<int32_t> givenUp;
    std::vector<int32_t> valueless;
    std::vector<int32_t> unread;
    std::vector<int32_t> sent;
    std::vector<int32_t> answered;
    // A write: the blocks it was meant to send (those with a shown item when Write was pressed)
    // that it neither sent nor gave up, in order; a write that leaves one out did not do what
    // was meant.
    std::vector<int32_t> unsent;
    std::vector<bool> itemsRead;
    // When not complete(): what was done and what not. A write: the blocks confirmed, sent
    // without confirmation and never sent; otherwise the blocks read and not read.
    std::vector<std::string> unfinished;
    // Verify, when the read was complete and every block gave values: the fields that differ
    // (first: the values meant, second: the board's) and, after a partial write, each block
    // byte that differs from the bytes meant.
    std::vector<FieldDifference> differences;
    std::vector<std::string> byteDifferences;

    // Every block done: the cycle ran to its end, gave none up and left none out.
    bool complete() const { return end == End::Completed && givenUp.empty() && unsent.empty(); }
};

} // namespace vk
