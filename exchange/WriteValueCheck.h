#pragma once
// Whether an edit field's text may be written as it stands. The window marks a value outside
// its range red before the user writes; a script has no such mark, so the command-line write
// asks this first.
#include "format/ItemModel.h"

#include <string>

namespace vk {

// Why the text of edit item `item` must not be written: its number lies outside the item's
// range (the window's red mark), or its bytes cannot carry it, so that it would reach the board
// as another number ("200" in a one-byte decimal field arrives as -56, "4294969796" in any
// field as 2500). The pattern of a field's bytes ("$FF", "%11111110" in one byte) is in range
// when the bytes are as the field reads them, a "$" or "%" field with or without sign (see
// fieldNumber). Empty when the text may be written, for a text that is no number (the
// completeness check judges those) and for items that are not edit fields.
std::string writeValueProblem(const TItem& item, const std::string& text);

// What kind of problem writeValueProblem finds: none, a value the field's bytes carry that lies
// outside the item's range (the window's red mark; the user may send it on purpose), or a value
// the bytes cannot carry, which would reach the board as another number and is never sent as it
// stands. A value both outside its range and beyond its bytes counts as beyond its bytes.
enum class WriteValueFault { None, OutOfRange, BeyondBytes };
WriteValueFault writeValueFault(const TItem& item, const std::string& text);

// What the bytes of edit item `item` can hold: "its 2 bytes hold -32768 to 32767" ("its 1 byte
// holds ..."); empty for a field of no bytes.
std::string bytesHoldText(const TItem& item);

} // namespace vk
