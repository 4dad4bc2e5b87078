#pragma once
// What went over the wire for each block, kept in memory for the wire view: the last answer a
// read took from the board, the last write request and whether it was confirmed, and the last
// log lines of the block. Fed by the read/write cycle as it logs.
#include "exchange/HidData.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct BlockTrafficEvent {
    enum class Kind { Request, Answer, GiveUp };
    Kind kind = Kind::Request;
    int32_t block = 0;
    bool read = true;   // the cycle's direction
    THidData bytes{};   // the request sent or the answer taken in; zeros for a give-up
    bool known = false; // an answer: it belonged to the block
    std::string line;   // the log line written for it
};

class BlockTraffic {
public:
    static constexpr std::size_t kLinesKept = 6;

    struct Record {
        std::optional<THidData> lastRead;    // the last answer to a read that belonged to the block
        std::optional<THidData> lastWritten; // the last write request sent for the block
        bool writeConfirmed = false;         // the board confirmed that request
        std::deque<std::string> lines;       // the block's last log lines, oldest first
    };

    void record(const BlockTrafficEvent& event);
    // The block's record; nullptr when nothing went over the wire for it.
    const Record* find(int32_t block) const;
    // Forgets everything (another format file gives the block numbers another meaning).
    void clear() { m_records.clear(); }

    // Per block, the last answer a read took from the board: what the board holds.
    std::map<int32_t, THidData> readBytes() const;
    // Per block, the last write request that the board confirmed: what it was meant to hold.
    std::map<int32_t, THidData> confirmedWrites() const;

private:
    std::map<int32_t, Record> m_records;
};

// The value bytes (1..6) in which the board's blocks differ from the bytes meant for them, one
// text per byte: "block $10 byte 6: written $05, board $00". Blocks without bytes from the
// board are left out.
std::vector<std::string> blockByteDifferences(const std::map<int32_t, THidData>& meant,
                                              const std::map<int32_t, THidData>& board);

} // namespace vk
