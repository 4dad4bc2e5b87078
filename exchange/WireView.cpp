/*
 * Builds, for one item, a view of how it travels in the block message, and renders that view as
 * text. describeWire gathers the item's place, size, value type, range and notice. It then adds
 * three rows: the block as a write would build it from the form now, and the last read and last
 * written bytes from the block's traffic record, plus that record's log lines. wireFacts and
 * wireViewText turn the view into text and bracket the item's own bytes in each row.
 */
#include "exchange/WireView.h"

#include "base/IntegerConversion.h"
#include "exchange/Messages.h"
#include "exchange/WriteValueCheck.h"
#include "format/WriteRule.h"

#include <cstdio>

namespace vk {

namespace {

// Why the item's own value would not be written as it stands; empty when it would.
std::string ownValueProblem(const TItem& item, const ItemValue& value) {
    if (item.control == ValueControl::Edit) {
        if (value.text.empty())
            return "the field is empty";
        // The number test comes before checkWriteValue, so the range and byte-width checks only
        // see texts that convert.
        if (!toInt32(value.text))
            return "\"" + value.text + "\" is not a number";
        const WriteValueCheck check = checkWriteValue(item, value.text);
        if (check.fault == WriteValueFault::OutOfRange)
            return "out of range: " + value.text + " " + check.problem;
        if (check.fault == WriteValueFault::BeyondBytes)
            return value.text + " " + check.problem;
    }
    if (item.control == ValueControl::List && !isGroupChoice(item) && value.selected < 0)
        return "no entry chosen";
    return {};
}

WireRow formRow(FormState& form, std::size_t index) {
    const TItem& item = form.items()[index];
    WireRow row{"form", std::nullopt, {}};
    const std::string problem = ownValueProblem(item, form.value(index));
    // When the item's own value cannot be written, the row carries only that note and no bytes;
    // the block is not built.
    if (!problem.empty()) {
        row.note = problem;
        return row;
    }
    // A fresh ExchangeMessages has no partial write set, so this is a full write of the block from
    // the form now, other items of the block included.
    const BlockRequest request = ExchangeMessages(form).buildRequest(item.BLOCKNUM, false);
    if (!request.send)
        row.note = "nothing to write: no item of the block is shown";
    else if (request.unconvertible)
        row.note = "not written: a value of the block is no number";
    else
        row.bytes = request.message;
    return row;
}

} // namespace

std::string hexBytes(const THidData& bytes) {
    // Eight two-digit bytes and seven spaces take 23 characters plus the terminator, which fits in
    // the 32-byte buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X %02X %02X %02X", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return buf;
}

WireView describeWire(FormState& form, std::size_t index, const BlockTraffic* traffic) {
    const TItem& item = form.items()[index];
    WireView view;
    view.item = index;
    view.label = item.label;
    view.block = item.BLOCKNUM;
    view.place = itemPlace(item);
    const auto plural = [](int n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); };
    switch (item.control) {
    case ValueControl::Edit:
        view.size = plural(item.SIZE);
        view.valueType = item.VALTYPE == "$"   ? "$ hexadecimal"
                         : item.VALTYPE == "%" ? "% binary"
                                               : "decimal";
        view.range = std::to_string(item.RANGE.MIN) + " to " + std::to_string(item.RANGE.MAX);
        break;
    case ValueControl::Check:
        view.size =
            "bit " + std::to_string(item.BYTEPOS) + " of byte " + std::to_string(item.BLOCKPOS);
        break;
    case ValueControl::List:
        view.size =
            isGroupChoice(item) ? "not stored on the board" : "1 byte (index of the chosen entry)";
        break;
    case ValueControl::None:
        break;
    }
    // An empty place counts as never exchanged; a group-choice list gets its own reason, and every
    // other item gets the bytes 1 to 6 reason.
    if (view.place.empty())
        view.notice = isGroupChoice(item)
                          ? "only shows and hides groups; never exchanged"
                          : "never exchanged: it lies outside bytes 1 to 6 of the message";
    else if (!form.inVisibleGroup(index))
        view.notice = "its group is hidden: a write leaves it out";

    view.rows.push_back(formRow(form, index));
    const BlockTraffic::Record* record = traffic ? traffic->find(item.BLOCKNUM) : nullptr;
    // Without a traffic record or stored bytes, the read and written rows keep their "not ... yet"
    // notes and carry no bytes.
    WireRow read{"read", std::nullopt, "not read yet"};
    WireRow written{"written", std::nullopt, "not written yet"};
    if (record && record->lastRead) {
        read.bytes = record->lastRead;
        read.note.clear();
    }
    if (record && record->lastWritten) {
        written.bytes = record->lastWritten;
        // writeConfirmed only sets the note; the written bytes are shown whether or not the write
        // was confirmed.
        written.note = record->writeConfirmed ? "confirmed" : "not confirmed";
    }
    view.rows.push_back(read);
    view.rows.push_back(written);
    if (record)
        view.lines.assign(record->lines.begin(), record->lines.end());
    return view;
}

std::string wireFacts(const WireView& view) {
    std::string out =
        "block " + blockNumberText(view.block) + " (" + std::to_string(view.block) + ")";
    if (!view.place.empty())
        out += ", first byte " + std::to_string(view.place.firstByte);
    if (!view.size.empty())
        out += ", " + view.size;
    if (!view.valueType.empty())
        out += ", " + view.valueType;
    if (!view.range.empty())
        out += ", range " + view.range;
    return out;
}

std::string wireViewText(const WireView& view) {
    std::string out = view.label + "\n" + wireFacts(view) + "\n";
    if (!view.notice.empty())
        out += view.notice + "\n";
    for (const WireRow& row : view.rows) {
        // Captions are padded to nine columns so that the bytes of the "form", "read" and
        // "written" rows line up.
        std::string line = row.caption + std::string(9 - row.caption.size(), ' ');
        if (row.bytes) {
            const THidData& b = *row.bytes;
            for (int i = 0; i < 8; ++i) {
                // Brackets mark the item's own bytes: with firstByte 2 and lastByte 3, a row reads
                // "F0 01 [2C 00] 00 00 00 85".
                const bool own =
                    !view.place.empty() && i >= view.place.firstByte && i <= view.place.lastByte;
                const bool opens = own && i == view.place.firstByte;
                const bool closes = own && i == view.place.lastByte;
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", b[static_cast<std::size_t>(i)]);
                line += std::string(i ? " " : "") + (opens ? "[" : "") + hex + (closes ? "]" : "");
            }
            // When the place names a bit, that bit of the first byte is added; for example, byte
            // 05 with bit 2 gives "bit 2 = 1".
            if (view.place.bit >= 0)
                line +=
                    "  bit " + std::to_string(view.place.bit) + " = " +
                    std::to_string(
                        (b[static_cast<std::size_t>(view.place.firstByte)] >> view.place.bit) & 1);
            if (!row.note.empty())
                line += "  " + row.note;
        } else {
            line += row.note;
        }
        out += line + "\n";
    }
    // The traffic record's log lines follow the rows, one per line.
    for (const std::string& l : view.lines)
        out += l + "\n";
    return out;
}

} // namespace vk
