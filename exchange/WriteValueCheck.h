#pragma once
// Whether an edit field's text may be written as it stands. The window marks a value outside
// its range red before the user writes; a script has no such mark, so the command-line write
// asks this first.
#include "format/ItemModel.h"

#include <string>

namespace vk {

// What is wrong with the text of an edit field for a write: nothing, not a number (the
// completeness check judges those), a value the field's bytes cannot carry, which would reach the
// board as another number ("200" in a one-byte decimal field arrives as -56, "4294969796" in any
// field as 2500) and is never sent as it stands, or a value the bytes carry that lies outside the
// item's range (the window's red mark; the user may send it on purpose). A value both beyond its
// bytes and outside its range is beyond its bytes. The pattern of a field's bytes ("$FF",
// "%11111110" in one byte) is in range when the bytes are as the field reads them, a "$" or "%"
// field with or without sign (see fieldNumber).
enum class WriteValueFault { None, NotANumber, OutOfRange, BeyondBytes };

struct WriteValueCheck {
    WriteValueFault fault = WriteValueFault::None;
    // Said after the value, the same in every front end: "lies outside its range 1 to 32",
    // "does not fit its 1 byte: it would reach the board as -56", "is not a number"; empty
    // for None.
    std::string problem;
};

// The one check of a value for a write. Items that are not edit fields are None.
WriteValueCheck checkWriteValue(const TItem& item, const std::string& text);

// checkWriteValue's problem when the value is beyond its bytes or outside its range; empty
// otherwise (a text that is no number too).
std::string writeValueProblem(const TItem& item, const std::string& text);

// checkWriteValue's fault, with a text that is no number as None.
WriteValueFault writeValueFault(const TItem& item, const std::string& text);

// What the bytes of edit item `item` can hold: "its 2 bytes hold -32768 to 32767" ("its 1 byte
// holds ..."); empty for a field of no bytes.
std::string bytesHoldText(const TItem& item);

} // namespace vk
