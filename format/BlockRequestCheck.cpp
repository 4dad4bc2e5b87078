/*
 * Checks each block of a format model against how byte 7 of its read and write requests comes out,
 * and turns every mismatch into errors and a refusal text. readFault and writeFault work out byte
 * 7 for one block and describe what the board would do instead. blockRequestFault joins the two,
 * blockRequestFaults walks the model's block lines and places each fault on a line, and
 * exchangeRefusal formats those faults into one message. Nothing is kept between calls; each call
 * works everything out again from the model.
 */
#include "format/BlockRequestCheck.h"

#include <algorithm>
#include <cstddef>

namespace vk {

namespace {

constexpr int32_t kFirstBlock = 0;
constexpr int32_t kLastBlock = 0x7F; // the block sits in the low 7 bits of byte 7

bool inRange(int32_t block) {
    return block >= kFirstBlock && block <= kLastBlock;
}

std::string blockName(int64_t block) {
    return block < 0 ? std::to_string(block) : blockNumberText(static_cast<int32_t>(block));
}

std::string byteText(int byte) {
    return blockNumberText(byte);
}

// What the board does with a read request for `block`: empty when it reads that block and the
// exchange takes the answer.
std::string readFault(int32_t block, int32_t readOffset) {
    // Summed in 64 bits so that a large block plus offset cannot overflow. Example: block 5 with
    // offset 128 gives 133, byte 7 0x85: the flag is set, it names block 5 and equals the sum, so
    // there is no fault.
    const int64_t sum = static_cast<int64_t>(block) + readOffset;
    const int byte7 = static_cast<int>(sum & 0xFF);
    const int named = byte7 & kLastBlock;
    // Example: offset 0 for block 5 gives byte 7 of 5 with no flag, so the read request would act
    // as a write of zeros.
    if ((byte7 & kReadFlag) == 0)
        return "its read request carries " + byteText(byte7) +
               " in byte 7, without the read flag, and would write zeros to block " +
               blockName(named);
    if (named != block)
        return "its read request would read block " + blockName(named);
    // Example: offset 384 for block 5 gives a sum of 389 and byte 7 of 133, which names block 5
    // with the flag; but 389 never equals a byte, so the answer is never taken.
    if (sum != byte7)
        return "its read request reads it, but the answer's byte 7 " + byteText(byte7) +
               " never matches " + std::to_string(sum) + ", so it is never read";
    return {};
}

// What the board does with a write request for `block`: empty when it writes that block.
std::string writeFault(int32_t block) {
    // Examples: block 130 gives 0x82, flag set, a read of block 2; block 300 gives 44, a write of
    // block 44; block -1 gives 255, a read of block 127.
    const int byte7 = block & 0xFF;
    if ((byte7 & kReadFlag) != 0)
        return "its write request would read block " + blockName(byte7 & kLastBlock);
    if (byte7 != block)
        return "its write request would write block " + blockName(byte7);
    return {};
}

// "read offset 1: ..." as "read offset 1 (set by an earlier format file): ...".
std::string carriedOffsetText(std::string text) {
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos)
        text.insert(colon, " (set by an earlier format file)");
    return text;
}

} // namespace

std::optional<std::string> blockRequestFault(int32_t block, int32_t readOffset) {
    const std::string read = readFault(block, readOffset);
    // For blocks 0 to 127 byte 7 of the write request equals the block with no flag, so only the
    // read can be at fault, and only through the offset.
    if (inRange(block)) {
        if (read.empty())
            return std::nullopt;
        return "read offset " + std::to_string(readOffset) + ": block " + blockName(block) + ": " +
               read + " (only the offset 128 reads blocks 0 to 127 as asked)";
    }
    // Outside 0 to 127 the write request never names its block (either the flag is set or the low
    // 8 bits differ from the block), so the text always ends with a write fault, with the read
    // fault first when there is one.
    const std::string write = writeFault(block);
    std::string text = "block " + blockName(block) + " lies outside 0 to 127: ";
    if (!read.empty())
        text += read;
    if (!read.empty() && !write.empty())
        text += "; ";
    return text + write;
}

std::vector<ParseIssue> blockRequestFaults(const FormModel& model) {
    const int32_t readOffset = model.settings.READOFFSET;
    std::vector<ParseIssue> faults;
    bool offsetReported = false;
    for (std::size_t i = 0; i < model.blocks.size(); ++i) {
        const int32_t block = model.blocks[i];
        const int line = i < model.blockLines.size() ? model.blockLines[i] : 0;
        const std::optional<std::string> fault = blockRequestFault(block, readOffset);
        if (!fault)
            continue;
        if (!inRange(block)) {
            faults.push_back({line, *fault, ParseIssue::Severity::Error});
        } else if (!offsetReported) {
            // The offset spoils every block alike: said once, where it was set.
            offsetReported = true;
            // A positive readOffsetLine means this file set the offset; otherwise the fault goes
            // on the first spoiled block line, with a note that an earlier file set it.
            if (model.readOffsetLine > 0)
                faults.push_back({model.readOffsetLine, *fault, ParseIssue::Severity::Error});
            else
                faults.push_back({line, carriedOffsetText(*fault), ParseIssue::Severity::Error});
        }
    }
    // Stable, so faults on one line keep the order of the block lines.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const ParseIssue& a, const ParseIssue& b) { return a.line < b.line; });
    return faults;
}

std::optional<std::string> exchangeRefusal(const FormModel& model) {
    const std::vector<ParseIssue> faults = blockRequestFaults(model);
    if (faults.empty())
        return std::nullopt;
    std::string lines;
    // Joins the line numbers as "4", "4 and 9" or "4, 6 and 9".
    for (std::size_t i = 0; i < faults.size(); ++i)
        lines += (i == 0                   ? ""
                  : i + 1 == faults.size() ? " and "
                                           : ", ") +
                 std::to_string(faults[i].line);
    std::string text = "Nothing was sent: the board would not do what line" +
                       std::string(faults.size() > 1 ? "s " : " ") + lines +
                       " of the format file asks.";
    for (const ParseIssue& fault : faults)
        text += "\nLine " + std::to_string(fault.line) + ": " + fault.message;
    return text;
}

} // namespace vk
