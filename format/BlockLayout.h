#pragma once
// The map of every block of a format file: which message byte, and which bit of it, belongs to
// which item, which value bytes no item uses, and where two items of one group claim the same
// byte or bit. Built from the parsed model alone, by the rules the exchange puts values into a
// message with (isStoredItem of the write rule).
#include "format/ItemModel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// Message bytes 1 to 6 carry values; byte 0 is the marker, byte 7 the block number.
inline constexpr int kFirstValueByte = 1;
inline constexpr int kLastValueByte = 6;

struct ByteClaim {
    std::size_t item = 0; // index into FormModel::items
    int bit = -1;         // the bit a check item claims; -1: the whole byte
};

struct BlockMap {
    int32_t block = 0;
    std::array<std::vector<ByteClaim>, 8> bytes; // claims per message byte, in item order
    std::vector<std::size_t> outside;            // items of the block that are never exchanged
};

// Two items that claim the same byte (or the same bit of it) and are shown together: in one
// group, in two groups of the same selector key, or one of them in a group that is always
// shown. A write sends only the later one.
struct LayoutOverlap {
    int32_t block = 0;
    std::size_t first = 0; // the earlier item in file order
    std::size_t second = 0;
    std::vector<int> bytes; // the bytes both claim, ascending
    int bit = -1;           // two check items on one bit: that bit; else -1
};

struct BlockLayout {
    std::vector<BlockMap> blocks;        // each block once, in the order the block lines name them
    std::vector<LayoutOverlap> overlaps; // by block, then by the earlier item
};

// The layout of `model`. Items a message cannot carry (bytes outside 1..6, a bit above 7) are
// listed as outside their block; selgroup items are stored nowhere and appear nowhere.
BlockLayout buildBlockLayout(const FormModel& model);

// The bytes an item occupies in its block's message and its bit (-1 for whole bytes). Empty
// for an item that is never exchanged.
struct ItemPlace {
    int firstByte = 0;
    int lastByte = -1; // lastByte < firstByte: no bytes
    int bit = -1;
    bool empty() const { return lastByte < firstByte; }
};
ItemPlace itemPlace(const TItem& item);

// The layout as a readable table, one section per block: one row per claimed byte or bit,
// rows for the unused value bytes and bits, then the items never exchanged and the overlaps.
std::string blockLayoutTable(const FormModel& model, const BlockLayout& layout);

} // namespace vk
