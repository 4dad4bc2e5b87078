#pragma once
// The content of the wire view for one item: where the item sits in its block, and the eight
// bytes of that block as the form holds them now, as last read from the board and as last
// written, with the block's last log lines. No widgets: the window's panel shows it.
#include "exchange/BlockTraffic.h"
#include "exchange/HidData.h"
#include "format/BlockLayout.h"
#include "format/FormState.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vk {

struct WireRow {
    std::string caption;           // "form", "read", "written"
    std::optional<THidData> bytes; // none: `note` says why
    std::string note;              // "out of range: …", "not read yet", "not confirmed", …
};

struct WireView {
    std::size_t item = 0;
    std::string label;
    int32_t block = 0;
    ItemPlace place;           // the item's bytes (and bit) in the message; empty: never exchanged
    std::string size;          // "2 bytes", "bit 3 of byte 2", "1 byte (list entry index)"
    std::string valueType;     // "decimal", "$ hexadecimal", "% binary"; empty for other kinds
    std::string range;         // "0 to 100"; empty for other kinds
    std::string notice;        // why the item is not sent now; empty when it is
    std::vector<WireRow> rows; // form, read, written
    std::vector<std::string> lines; // the block's last log lines, oldest first
};

// The wire view of `item` in `form`. `traffic` may be null (nothing exchanged yet). The form
// row encodes the block's shown items from their current values as a write would; it has no
// bytes while the item's own value would not be written as it stands (out of range, too big
// for its bytes, or no number), or while some value of the block is no number.
WireView describeWire(FormState& form, std::size_t item, const BlockTraffic* traffic);

// "block $01 (1), first byte 1, 2 bytes, $ hexadecimal, range 0 to 1000".
std::string wireFacts(const WireView& view);

// The view as plain text, the item's bytes in [brackets]; for a check item each row also gives
// the value of its bit.
std::string wireViewText(const WireView& view);

// "F0 01 2C 09 00 00 00 05".
std::string hexBytes(const THidData& bytes);

} // namespace vk
