/*
 * Keeps one record per block number, created on the block's first event. Each request, answer or
 * give-up the cycle reports updates that record. readBytes and confirmedWrites take per-block
 * snapshots of the records, and blockByteDifferences compares two such maps byte by byte.
 */
#include "exchange/BlockTraffic.h"

#include <cstdio>

namespace vk {

void BlockTraffic::record(const BlockTrafficEvent& event) {
    Record& r = m_records[event.block];
    switch (event.kind) {
    case BlockTrafficEvent::Kind::Request:
        // A new write request cancels the earlier confirmation until an answer comes for it. A
        // read request changes no bytes.
        if (!event.read) {
            r.lastWritten = event.bytes;
            r.writeConfirmed = false;
        }
        break;
    case BlockTrafficEvent::Kind::Answer:
        // In a read cycle, a known answer stores the bytes. In a write cycle it only confirms, and
        // only when a write was sent for that block. An answer that does not belong to the block
        // changes nothing.
        if (event.known && event.read)
            r.lastRead = event.bytes;
        else if (event.known && r.lastWritten)
            r.writeConfirmed = true;
        break;
    case BlockTrafficEvent::Kind::GiveUp:
        break;
    }
    if (!event.line.empty()) {
        r.lines.push_back(event.line);
        // Only the last six lines are kept: the seventh pushes out the oldest.
        if (r.lines.size() > kLinesKept)
            r.lines.pop_front();
    }
}

const BlockTraffic::Record* BlockTraffic::find(int32_t block) const {
    const auto it = m_records.find(block);
    return it == m_records.end() ? nullptr : &it->second;
}

std::map<int32_t, THidData> BlockTraffic::readBytes() const {
    std::map<int32_t, THidData> bytes;
    for (const auto& [block, record] : m_records)
        if (record.lastRead)
            bytes[block] = *record.lastRead;
    return bytes;
}

std::map<int32_t, THidData> BlockTraffic::confirmedWrites() const {
    std::map<int32_t, THidData> bytes;
    for (const auto& [block, record] : m_records)
        if (record.lastWritten && record.writeConfirmed)
            bytes[block] = *record.lastWritten;
    return bytes;
}

std::vector<std::string> blockByteDifferences(const std::map<int32_t, THidData>& meant,
                                              const std::map<int32_t, THidData>& board) {
    std::vector<std::string> lines;
    // Only the blocks of `meant` are walked, so a block that only the board has is never reported.
    for (const auto& [block, bytes] : meant) {
        const auto read = board.find(block);
        if (read == board.end())
            continue;
        // Bytes 0 and 7 are not compared; only the value bytes 1 to 6.
        for (size_t b = 1; b <= 6; ++b) {
            if (bytes[b] == read->second[b])
                continue;
            char text[80];
            std::snprintf(text, sizeof text, "block $%.2X byte %zu: written $%.2X, board $%.2X",
                          static_cast<unsigned>(block), b, static_cast<unsigned>(bytes[b]),
                          static_cast<unsigned>(read->second[b]));
            lines.push_back(text);
        }
    }
    return lines;
}

} // namespace vk
