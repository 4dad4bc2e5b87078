#include "exchange/Messages.h"

#include "base/IntegerConversion.h"
#include "exchange/Codec.h"
#include "format/FormatParser.h"
#include "format/WriteRule.h"

#include <algorithm>

namespace vk {

static_assert(kDroppedBlockByte == kUnreachableBlockByte,
              "the parser warns about the byte the exchange drops");

bool putItemValue(THidData& message, const TItem& item, const ItemValue& value) {
    switch (item.control) {
    case ValueControl::Edit:
        if (const auto number = toInt32(value.text)) {
            WRITEVAL(message, *number, item.BLOCKPOS, item.SIZE);
            return true;
        }
        return false;
    case ValueControl::Check:
        // A bit number outside 0..7 names no bit of the byte and changes nothing.
        if (item.BYTEPOS >= 0 && item.BYTEPOS <= 7) {
            const auto mask = static_cast<uint8_t>(1u << item.BYTEPOS);
            uint8_t& byte = message[static_cast<size_t>(item.BLOCKPOS)];
            byte = value.checked ? static_cast<uint8_t>(byte | mask)
                                 : static_cast<uint8_t>(byte & (mask ^ 0xFF));
        }
        return true;
    case ValueControl::List:
        // A list of group choices is not stored on the board.
        if (!isGroupChoice(item))
            WRITEVAL(message, value.selected, item.BLOCKPOS, 1);
        return true;
    case ValueControl::None:
        break;
    }
    return true;
}

void takeItemValue(FormState& form, size_t item, const THidData& bytes) {
    const TItem& it = form.items()[item];
    const auto pos = static_cast<size_t>(it.BLOCKPOS);
    switch (it.control) {
    case ValueControl::Edit: {
        const std::string text =
            VALTOSTR(READVAL(bytes, it.BLOCKPOS, it.SIZE), it.VALTYPE, it.SIZE);
        if (text != form.value(item).text) {
            form.setText(item, text);
            form.DefaultForm();
        }
        break;
    }
    case ValueControl::Check: {
        const bool bit = it.BYTEPOS >= 0 && it.BYTEPOS <= 7 && ((bytes[pos] >> it.BYTEPOS) & 1u);
        form.setChecked(item, bit); // runs DefaultForm when the state changes
        break;
    }
    case ValueControl::List:
        // setSelected refuses an index beyond the entries and runs DefaultForm when the
        // selection changes.
        if (!isGroupChoice(it))
            form.setSelected(item, bytes[pos]);
        break;
    case ValueControl::None:
        break;
    }
}

bool ExchangeMessages::exchanged(size_t item) const {
    return m_form.inVisibleGroup(item) && itemFitsMessage(m_form.items()[item]);
}

BlockRequest ExchangeMessages::buildRequest(int32_t block, bool read) const {
    BlockRequest request;
    THidData& msg = request.message;
    msg[0] = kMarker;
    msg[7] = static_cast<uint8_t>(block);
    const auto& items = m_form.items();
    if (read) {
        msg[7] = static_cast<uint8_t>(static_cast<int64_t>(msg[7]) + readOffset());
        for (size_t i = 0; i < items.size() && !request.send; ++i)
            request.send = items[i].BLOCKNUM == block && exchanged(i);
        return request;
    }
    if (m_partial) {
        const auto board = m_partial->boardBytes.find(block);
        if (board != m_partial->boardBytes.end())
            std::copy(board->second.begin() + 1, board->second.begin() + 7, msg.begin() + 1);
        else
            request.boardBytesMissing = true;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (item.BLOCKNUM != block || !exchanged(i))
            continue;
        // A shown group choice sends its block too, though it puts nothing into it.
        request.send = true;
        if (!isWrittenItem(m_form, i) || (m_partial && !m_partial->isNamed(i)))
            continue;
        if (!putItemValue(msg, item, m_form.value(i)))
            request.unconvertible = true;
    }
    return request;
}

bool ExchangeMessages::HandleData(const THidData& data) {
    if (data[0] != kMarker || data[7] == kDroppedBlockByte)
        return false;
    m_dataReceived = true;
    m_receivedData = data;
    return true;
}

DecodeResult ExchangeMessages::decode(int32_t block, bool read) {
    DecodeResult result;
    const THidData rd = m_receivedData;
    const int64_t blockByte = rd[7];
    const int64_t offset = readOffset();
    // A read is answered with the block and the read flag, a write with the block alone. A board
    // that answers a write with a read's answer has confirmed nothing, and its bytes are not
    // what was written; a read's answer without the flag carries no values.
    const int64_t expected = read ? block + offset : block;
    if (rd[0] == kMarker && blockByte == expected) {
        // Indexed loop: a value put in may show or hide group boxes, and each item's visibility
        // is judged as the loop reaches it.
        for (size_t i = 0; i < m_form.items().size(); ++i) {
            const TItem& item = m_form.items()[i];
            // Only items of the awaited block: the sum test alone would let the confirmation
            // of block B + READOFFSET fill the items of block B.
            if (read && item.BLOCKNUM == block && item.BLOCKNUM + offset == blockByte &&
                exchanged(i)) {
                result.known = true;
                result.taken = true;
                result.items.push_back(i);
                takeItemValue(m_form, i, rd);
            }
            if ((blockByte & 0x7F) == m_form.items()[i].BLOCKNUM)
                result.known = true;
        }
    }
    for (size_t b = 0; b < kMessageLength; ++b)
        m_receivedData[b] = 0;
    return result;
}

DecodeResult ExchangeMessages::decodeBytes(int32_t block) {
    DecodeResult result;
    const THidData& rd = m_receivedData;
    const int64_t blockByte = rd[7];
    const int64_t offset = readOffset();
    if (rd[0] == kMarker && blockByte == block + offset) {
        const auto& items = m_form.items();
        for (const TItem& item : items) {
            if (item.BLOCKNUM == block && item.BLOCKNUM + offset == blockByte)
                result.known = result.taken = true;
            if ((blockByte & 0x7F) == item.BLOCKNUM)
                result.known = true;
        }
    }
    for (size_t b = 0; b < kMessageLength; ++b)
        m_receivedData[b] = 0;
    return result;
}

} // namespace vk
