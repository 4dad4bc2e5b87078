/*
 * Maps each block's value bytes to the items stored in them, finds items whose claims collide, and
 * prints that map as a table. itemPlace gives the bytes and bit one item takes. buildBlockLayout
 * walks the items in list order, files each claim under its block and byte, and pairs it with
 * every earlier claim it collides with among groups that can be on screen together.
 * blockLayoutTable prints each block's bytes, free bits, items outside the value bytes and
 * overlaps, taking the overlaps in the block order buildBlockLayout sorted them into.
 */
#include "format/BlockLayout.h"

#include "format/WriteRule.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

namespace vk {

namespace {

// Width of UTF-8 text in characters (continuation bytes do not count), for aligned columns.
std::size_t textWidth(const std::string& text) {
    // Counts every byte that is not of the form 10xxxxxx, so "é" (two bytes) counts as one.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t w = textWidth(text);
    // Text already at or over the width is returned uncut.
    return text + std::string(w < width ? width - w : 0, ' ');
}

// "1-3, 5, 7" for the bits in `bits`.
std::string bitRanges(const std::vector<int>& bits) {
    // Each run of consecutive numbers becomes first-last, so the input must be ascending;
    // blockLayoutTable also passes byte numbers here.
    std::string out;
    for (std::size_t i = 0; i < bits.size();) {
        std::size_t j = i;
        while (j + 1 < bits.size() && bits[j + 1] == bits[j] + 1)
            ++j;
        if (!out.empty())
            out += ", ";
        out += std::to_string(bits[i]);
        if (j > i)
            out += "-" + std::to_string(bits[j]);
        i = j + 1;
    }
    return out;
}

std::string groupCaption(const FormModel& model, const TItem& item) {
    // An item without a group (-1) has an empty caption.
    return item.group >= 0 ? model.groups[static_cast<std::size_t>(item.group)].caption : "";
}

} // namespace

ItemPlace itemPlace(const TItem& item) {
    ItemPlace place;
    // Items isStoredItem rejects keep the place as default-built.
    if (!isStoredItem(item))
        return place;
    switch (item.control) {
    case ValueControl::Edit:
        place.firstByte = item.BLOCKPOS;
        // An edit field spans SIZE bytes: BLOCKPOS 4 and SIZE 2 give bytes 4 to 5.
        place.lastByte = item.BLOCKPOS + item.SIZE - 1;
        break;
    case ValueControl::Check:
        // A check box takes one bit of one byte; a bit number outside 0 to 7 leaves the place as
        // built.
        if (item.BYTEPOS >= 0 && item.BYTEPOS <= 7) {
            place.firstByte = place.lastByte = item.BLOCKPOS;
            place.bit = item.BYTEPOS;
        }
        break;
    case ValueControl::List:
        // A list takes the whole byte at BLOCKPOS.
        place.firstByte = place.lastByte = item.BLOCKPOS;
        break;
    case ValueControl::None:
        break;
    }
    return place;
}

BlockLayout buildBlockLayout(const FormModel& model) {
    BlockLayout layout;
    std::unordered_map<int32_t, std::size_t> blockIndex;
    // A block number listed twice keeps the first map only.
    for (const int32_t block : model.blocks)
        if (blockIndex.emplace(block, layout.blocks.size()).second)
            layout.blocks.push_back(BlockMap{block, {}, {}});

    // The claims of one byte, by what they collide with: two claims collide unless they are
    // different bits of the byte.
    struct Claims {
        // Whole-byte claims go in `whole` and bit claims in the list of their bit, so a lookup
        // touches only the lists that can collide.
        std::vector<ByteClaim> whole;
        std::array<std::vector<ByteClaim>, 8> bits;
        void add(const ByteClaim& claim) {
            (claim.bit < 0 ? whole : bits[static_cast<std::size_t>(claim.bit)]).push_back(claim);
        }
        // The claims that collide with `claim`, appended.
        void colliding(const ByteClaim& claim, std::vector<ByteClaim>& out) const {
            out.insert(out.end(), whole.begin(), whole.end());
            if (claim.bit >= 0) {
                const auto& same = bits[static_cast<std::size_t>(claim.bit)];
                out.insert(out.end(), same.begin(), same.end());
                return;
            }
            // A whole-byte claim collides with every bit of the byte.
            for (const auto& bit : bits)
                out.insert(out.end(), bit.begin(), bit.end());
        }
    };
    // Items whose groups are on screen together whenever the later of them is: one group, two
    // groups of one selector key, or a group that is always shown (no key) with any other.
    // Groups of two different keys are usually alternatives of one selector and are not
    // compared. So one class per selector key, class 0 for the groups shown always, which go
    // with every class, and one for items without a group, which go only with each other. Every
    // claim a lookup finds is an overlap, so the work grows with the items and the overlaps found,
    // not with the claims compared.
    constexpr int kAlways = 0;
    constexpr int kNoGroup = -1;
    std::unordered_map<std::string, int> keyClass{{"", kAlways}};
    std::vector<int> groupClass(model.groups.size());
    // Keys get classes in order of first appearance, from 1 up, since the size is read before the
    // insert: keys "", "A", "B", "A" give 0, 1, 2, 1.
    for (std::size_t g = 0; g < model.groups.size(); ++g)
        groupClass[g] = keyClass.emplace(model.groups[g].GROUPID, static_cast<int>(keyClass.size()))
                            .first->second;
    struct ByteIndex {
        std::unordered_map<int, Claims> byClass;
        // Lets a group shown always be compared with the claims of every class at once; claims
        // without a group are not in it.
        Claims grouped; // every claim of an item in a group
    };
    // One ByteIndex for each of a block's eight bytes, parallel to layout.blocks.
    std::vector<std::array<ByteIndex, 8>> index(layout.blocks.size());

    std::vector<ByteClaim> found;
    // Cleared for each item, so an item sharing several bytes with one earlier item gives one
    // overlap listing all of those bytes.
    std::unordered_map<std::size_t, std::size_t> overlapOf; // earlier item -> its overlap with i
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const TItem& item = model.items[i];
        const auto at = blockIndex.find(item.BLOCKNUM);
        // Items of blocks the model does not list, and items isGroupChoice picks, take no place in
        // the layout.
        if (at == blockIndex.end() || isGroupChoice(item))
            continue;
        BlockMap& map = layout.blocks[at->second];
        const ItemPlace place = itemPlace(item);
        if (place.empty()) {
            map.outside.push_back(i);
            continue;
        }
        // A group index past the model's groups counts as no group.
        const int cls = item.group < 0 ? kNoGroup
                        : static_cast<std::size_t>(item.group) < groupClass.size()
                            ? groupClass[static_cast<std::size_t>(item.group)]
                            : kNoGroup;
        overlapOf.clear();
        for (int byte = place.firstByte; byte <= place.lastByte; ++byte) {
            const ByteClaim claim{i, place.bit};
            ByteIndex& bytes = index[at->second][static_cast<std::size_t>(byte)];
            found.clear();
            const auto collect = [&](int other) {
                const auto c = bytes.byClass.find(other);
                if (c != bytes.byClass.end())
                    c->second.colliding(claim, found);
            };
            // A class-0 item is compared with every claim in a group. Any other grouped item is
            // compared with its own class and class 0, and an item without a group only with
            // others without one.
            if (cls == kAlways) {
                bytes.grouped.colliding(claim, found);
            } else {
                collect(cls);
                if (cls != kNoGroup)
                    collect(kAlways);
            }
            // Sorting by item keeps the overlaps of item i in the order of the earlier items.
            std::sort(found.begin(), found.end(),
                      [](const ByteClaim& a, const ByteClaim& b) { return a.item < b.item; });
            for (const ByteClaim& earlier : found) {
                auto [entry, added] = overlapOf.emplace(earlier.item, layout.overlaps.size());
                if (added)
                    layout.overlaps.push_back(
                        LayoutOverlap{item.BLOCKNUM,
                                      earlier.item,
                                      i,
                                      {},
                                      earlier.bit >= 0 && claim.bit >= 0 ? claim.bit : -1});
                LayoutOverlap& same = layout.overlaps[entry->second];
                // Keeps each byte once in the overlap's list.
                if (same.bytes.empty() || same.bytes.back() != byte)
                    same.bytes.push_back(byte);
            }
            // The claim is filed only after the search, so an item never meets itself.
            map.bytes[static_cast<std::size_t>(byte)].push_back(claim);
            bytes.byClass[cls].add(claim);
            if (cls != kNoGroup)
                bytes.grouped.add(claim);
        }
    }
    // The sort is stable, so overlaps keep item order within a block while the blocks follow
    // layout.blocks; blockLayoutTable walks them in that order.
    std::stable_sort(layout.overlaps.begin(), layout.overlaps.end(),
                     [&](const LayoutOverlap& a, const LayoutOverlap& b) {
                         return blockIndex.at(a.block) < blockIndex.at(b.block);
                     });
    return layout;
}

std::string blockLayoutTable(const FormModel& model, const BlockLayout& layout) {
    struct Row {
        std::string byte, bit, item, kind, line, group;
    };
    std::ostringstream out;
    bool firstBlock = true;
    // One iterator serves all blocks: each block's loop takes its overlaps from where the last one
    // stopped, which needs the overlaps ordered as the blocks are.
    auto overlap = layout.overlaps.begin();
    for (const BlockMap& map : layout.blocks) {
        std::vector<Row> rows;
        // Each byte from kFirstValueByte to kLastValueByte gets at least one row, even when
        // nothing claims it.
        for (int byte = kFirstValueByte; byte <= kLastValueByte; ++byte) {
            const auto& claims = map.bytes[static_cast<std::size_t>(byte)];
            const std::string b = std::to_string(byte);
            if (claims.empty()) {
                rows.push_back({b, "-", "(unused)", "", "", ""});
                continue;
            }
            bool wholeByte = false;
            std::vector<int> freeBits{0, 1, 2, 3, 4, 5, 6, 7};
            for (const ByteClaim& c : claims) {
                const TItem& item = model.items[c.item];
                rows.push_back({b, c.bit < 0 ? "-" : std::to_string(c.bit), item.label, item.type,
                                std::to_string(item.line), groupCaption(model, item)});
                wholeByte = wholeByte || c.bit < 0;
                // A whole-byte claim (-1) removes no bit.
                std::erase(freeBits, c.bit);
            }
            // The unused bits are shown only for a byte claimed bit by bit.
            if (!wholeByte && !freeBits.empty())
                rows.push_back({b, "", "(unused bits " + bitRanges(freeBits) + ")", "", "", ""});
        }
        Row head{"byte", "bit", "item", "type", "line", "group"};
        // The group column comes last and is never padded, so it has no width.
        std::array<std::size_t, 5> width{textWidth(head.byte), textWidth(head.bit),
                                         textWidth(head.item), textWidth(head.kind),
                                         textWidth(head.line)};
        // The rows of unused bytes end with their item text; it does not widen the columns.
        for (const Row& r : rows)
            if (!r.kind.empty())
                width = {
                    std::max(width[0], textWidth(r.byte)), std::max(width[1], textWidth(r.bit)),
                    std::max(width[2], textWidth(r.item)), std::max(width[3], textWidth(r.kind)),
                    std::max(width[4], textWidth(r.line))};
        if (!firstBlock)
            out << "\n";
        firstBlock = false;
        out << "block " << blockNumberText(map.block) << " (" << map.block << ")\n";
        auto write = [&](const Row& r) {
            std::string line = "  " + padded(r.byte, width[0]) + "  " + padded(r.bit, width[1]) +
                               "  " + padded(r.item, width[2]) + "  " + padded(r.kind, width[3]) +
                               "  " + padded(r.line, width[4]) + "  " + r.group;
            // Drops the padding left by empty trailing columns.
            line.erase(line.find_last_not_of(' ') + 1);
            out << line << "\n";
        };
        write(head);
        for (const Row& r : rows)
            write(r);
        // Items whose place came out empty are listed after the rows, with their byte and, for a
        // check box, their bit.
        for (const std::size_t i : map.outside) {
            const TItem& item = model.items[i];
            out << "  never exchanged: \"" << item.label << "\" (" << item.type << " at byte "
                << item.BLOCKPOS;
            if (item.control == ValueControl::Check)
                out << " bit " << item.BYTEPOS;
            out << ", line " << item.line << "): outside bytes " << kFirstValueByte << " to "
                << kLastValueByte << (item.control == ValueControl::Check ? " or bits 0 to 7" : "")
                << "\n";
        }
        // The overlaps come by block, in the order of the blocks.
        for (; overlap != layout.overlaps.end() && overlap->block == map.block; ++overlap) {
            const LayoutOverlap& o = *overlap;
            const TItem& a = model.items[o.first];
            const TItem& b = model.items[o.second];
            out << "  OVERLAP: \"" << a.label << "\" (line " << a.line << ") and \"" << b.label
                << "\" (line " << b.line << ") both claim ";
            // A bit overlap lies in one byte; a byte overlap lists its bytes in runs, as in "bytes
            // 4-5".
            if (o.bit >= 0) {
                out << "bit " << o.bit << " of byte " << o.bytes.front();
            } else {
                out << (o.bytes.size() == 1 ? "byte " : "bytes ") << bitRanges(o.bytes);
            }
            out << "\n";
        }
    }
    return out.str();
}

} // namespace vk
