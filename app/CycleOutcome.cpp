/*
 * Builds the status line's text for a finished read or write. A stopped cycle gives its reason and
 * its unfinished lines. A completed one gives its count of confirmed or read blocks and its time,
 * then lists the blocks given up, never sent, answered without values or shown too late.
 */
#include "app/CycleOutcome.h"

#include "format/ItemModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vk {
namespace {

std::string blockList(const std::vector<int32_t>& blocks) {
    std::string text;
    for (const int32_t block : blocks)
        text += (text.empty() ? "" : " ") + blockNumberText(block);
    return text;
}

std::string secondsText(double seconds) {
    char text[32];
    // Two decimals, so 1.5 seconds gives "1.50 s".
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// The blocks the cycle dealt with: those it sent and those it gave up without sending.
std::size_t blocksDealtWith(const ExchangeResult& result) {
    // A block both sent and given up counts once: sent 1 2 3 and given up 3 4 give 4.
    std::vector<int32_t> blocks = result.sent;
    for (const int32_t block : result.givenUp)
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    return blocks.size();
}

// "1 block", "3 blocks".
std::string blocksText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

} // namespace

std::string cycleOutcomeText(const ExchangeResult& result, double seconds) {
    const bool write = result.kind == ExchangeResult::Kind::Write;
    if (!write && result.kind != ExchangeResult::Kind::Read)
        return {};
    const std::string name = write ? "Write" : "Read";
    if (result.end != ExchangeResult::End::Completed) {
        std::string text = name + " stopped: ";
        // A loss adds its reason in parentheses only when one is given; other stops show the
        // reason alone.
        if (result.end == ExchangeResult::End::LinkLost)
            text += "connection lost" + (result.reason.empty() ? "" : " (" + result.reason + ")");
        else
            text += result.reason;
        for (const std::string& line : result.unfinished)
            text += "; " + line;
        return text;
    }
    const std::size_t done = result.answered.size();
    // The total never falls below the answered count: 15 answered, 16 dealt with and 1 unsent give
    // 17 blocks.
    const std::size_t all = std::max(done, blocksDealtWith(result) + result.unsent.size());
    std::string text;
    if (write)
        text = "Write: " + std::to_string(done) + " of " + blocksText(all) + " confirmed in " +
               secondsText(seconds);
    else if (done == all)
        text = "Read " + blocksText(done) + " in " + secondsText(seconds);
    else
        text = "Read " + std::to_string(done) + " of " + blocksText(all) + " in " +
               secondsText(seconds);
    if (!result.givenUp.empty())
        text += "; " + blockList(result.givenUp) + (write ? " not confirmed" : " not received");
    if (!result.unsent.empty())
        text += "; " + blockList(result.unsent) + " never sent";
    if (!result.valueless.empty())
        text += "; " + blockList(result.valueless) + " answered without values";
    if (!result.unread.empty())
        text += "; " + blockList(result.unread) + " shown too late to be read";
    return text;
}

} // namespace vk
