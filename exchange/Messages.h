#pragma once
// The configuration messages of one form: building the request for a block, taking in the
// board's answers and decoding the stored answer into the form. Holds the received answer
// (RECEIVED_DATA, DATARECEIVED); the read offset comes from the form's format settings.
//
// Only items in a visible group box whose bytes lie inside bytes 1..6 (itemFitsMessage) take
// part, and a write puts in only the written items among them (isWrittenItem, which leaves out
// the lists of group choices); byte 0 (marker) and byte 7 (block) are never touched by an item.
#include "exchange/HidData.h"
#include "format/FormState.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vk {

struct BlockRequest {
    THidData message{};
    bool send = false; // at least one exchanged item of the block stands in a visible group box
    // Write only: an edit field's text that the integer conversion refuses. The message does not
    // hold that value and must not be sent.
    bool unconvertible = false;
    // Partial write only: the board sent no bytes for the block before, so the bytes that the
    // named items leave alone are unknown. The message must not be sent.
    bool boardBytesMissing = false;
};

// A write that changes only what a snapshot names: each block's message starts from the bytes
// the board sent for it (bytes 1..6 of its answer to a read), and only the named items put
// their values on top. Bytes and bits that no named item covers go back as the board sent them,
// also those of items in hidden group boxes and unused ones.
struct PartialWrite {
    std::map<int32_t, THidData> boardBytes; // per block: the board's answer to the read before
    std::vector<bool> named;                // per item of the form: a line of the snapshot names it

    bool isNamed(size_t item) const { return item < named.size() && named[item]; }
};

struct DecodeResult {
    bool known = false;        // the answer belongs to the block
    bool taken = false;        // at least one visible item of the block took its value from it
    std::vector<size_t> items; // the items that took their value from it, in list order
};

// Puts one item's value into a message as a write request carries it: an edit field's number
// big-endian over SIZE bytes at BLOCKPOS, a check box as bit BYTEPOS of byte BLOCKPOS (a bit
// number outside 0..7 changes nothing), a list's selected index as byte BLOCKPOS (0xFF without
// a selection; a selgroup list, position -1, puts nothing). Returns false, with the message
// unchanged, when an edit field's text is no number. The item must fit the message
// (itemFitsMessage).
bool putItemValue(THidData& message, const TItem& item, const ItemValue& value);

// Gives item `item` of `form` the value that `bytes` (a block's answer, bytes 1..6) carry for it,
// as a read does: an edit field's number as text, a check box's bit, a list's selected index (an
// index beyond the entries leaves the selection; a selgroup list takes nothing). A value that
// changes shows or hides group boxes as it would on the form. The item must fit the message.
void takeItemValue(FormState& form, size_t item, const THidData& bytes);

class ExchangeMessages {
public:
    // `form` must outlive this object.
    explicit ExchangeMessages(FormState& form) : m_form(form) {}

    // The read (`read` true) or write request for block `block`: 0xF0, six value bytes and the
    // block's low 8 bits (plus READOFFSET, cut to 8 bits, for a read). A write puts the values of
    // the block's exchanged items into zeros, or, while a partial write is set, only those of the
    // named items into the board's bytes.
    BlockRequest buildRequest(int32_t block, bool read) const;

    // Sets (or, with nullopt, ends) a partial write for the following write requests.
    void setPartialWrite(std::optional<PartialWrite> partial) { m_partial = std::move(partial); }
    const PartialWrite* partialWrite() const { return m_partial ? &*m_partial : nullptr; }

    // HandleData: stores an answer unless byte 0 is not 0xF0 or byte 7 is 0x55 (then nothing
    // changes). Returns true when stored; a stored answer not yet evaluated is overwritten.
    bool HandleData(const THidData& data);

    // Decodes the stored answer for block `block` and clears its bytes 0..7; DATARECEIVED stays
    // as it is. The caller logs the "received:" line before. An answer is taken for what its
    // byte 7 says it is: during a read (`read` true) only one with the read flag (block +
    // READOFFSET) belongs to the block and puts its values into the form; during a write only
    // the confirmation (the block alone) belongs to it, and no answer of a write changes a value
    // of the form. An answer of the other kind is not the block's, as one for another block.
    DecodeResult decode(int32_t block, bool read);
    // As decode of a read, but no item takes a value, whether shown or not: `taken` says only
    // that the answer carries the block's bytes (the read's echo of the block), and `items` stays
    // empty. For a read of the bytes alone.
    DecodeResult decodeBytes(int32_t block);

    bool DATARECEIVED() const { return m_dataReceived; }
    const THidData& RECEIVED_DATA() const { return m_receivedData; }
    // Forgets that an answer came (done before each new request goes out).
    void discardAnswer() { m_dataReceived = false; }

private:
    int32_t readOffset() const { return m_form.model().settings.READOFFSET; }
    bool exchanged(size_t item) const;

    FormState& m_form;
    THidData m_receivedData{};
    bool m_dataReceived = false;
    std::optional<PartialWrite> m_partial;
};

} // namespace vk
