#include "exchange/WriteValueCheck.h"

#include "base/IntegerConversion.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vk {

namespace {

std::string byteCount(int32_t size) {
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// The smallest and largest number a read of a field can show: two's complement for sizes 1, 2
// and 4, unsigned for 3; a "$" or "%" field also takes the unsigned value of 1 or 2 bytes.
std::pair<int64_t, int64_t> readableBounds(const TItem& item) {
    const int32_t size = std::min(item.SIZE, 4);
    if (size == 3)
        return {0, (int64_t{1} << 24) - 1};
    const int bits = 8 * size;
    const int64_t low = -(int64_t{1} << (bits - 1));
    const bool bytesField = item.VALTYPE == "$" || item.VALTYPE == "%";
    const int64_t high =
        bytesField && size < 4 ? (int64_t{1} << bits) - 1 : (int64_t{1} << (bits - 1)) - 1;
    return {low, high};
}

// How the field takes `text` where the text does not show it: "is -1 here, which " for "$FF" or
// "$FFFFFFFF" in a one-byte decimal field, "is 255, or -1 signed, which " for "$FF" in a "$" or
// "%" field.
// Empty where the text reads as the number it is.
std::string howTaken(const std::string& text, const FieldNumber& number) {
    if (number.pattern && !number.unsignedToo)
        return "is " + std::to_string(number.read) + " here, which ";
    if (number.pattern) {
        std::string taken = "is " + std::to_string(number.unsignedRead());
        if (number.read != number.unsignedRead())
            taken += ", or " + std::to_string(number.read) + " signed,";
        return taken + " which ";
    }
    if (number.value < 0 && text.find('-') == std::string::npos)
        return "is " + std::to_string(number.value) + " here, which ";
    return {};
}

std::string holdsText(const TItem& item, int64_t low, int64_t high) {
    return "its " + byteCount(item.SIZE) + (item.SIZE == 1 ? " holds " : " hold ") +
           std::to_string(low) + " to " + std::to_string(high);
}

} // namespace

WriteValueCheck checkWriteValue(const TItem& item, const std::string& text) {
    if (item.control != ValueControl::Edit)
        return {};
    const std::optional<FieldNumber> number = fieldNumber(text, item.SIZE, item.VALTYPE);
    if (!number)
        return {WriteValueFault::NotANumber, "is not a number"};
    // Beyond its bytes first: such a value would reach the board as another number, whatever
    // its range says.
    if (!number->fits)
        return {WriteValueFault::BeyondBytes, "does not fit its " + byteCount(item.SIZE) +
                                                  ": it would reach the board as " +
                                                  std::to_string(number->read)};
    if (inFieldRange(*number, item.RANGE.MIN, item.RANGE.MAX))
        return {};
    std::string problem = howTaken(text, *number) + "lies outside its range " +
                          std::to_string(item.RANGE.MIN) + " to " + std::to_string(item.RANGE.MAX);
    // A range wider than the bytes can show: say what the field can hold at all.
    if (item.SIZE > 0) {
        const auto [low, high] = readableBounds(item);
        if (item.RANGE.MIN < low || item.RANGE.MAX > high)
            problem += " (" + holdsText(item, low, high) + ")";
    }
    return {WriteValueFault::OutOfRange, problem};
}

std::string writeValueProblem(const TItem& item, const std::string& text) {
    const WriteValueCheck check = checkWriteValue(item, text);
    return check.fault == WriteValueFault::NotANumber ? std::string() : check.problem;
}

WriteValueFault writeValueFault(const TItem& item, const std::string& text) {
    const WriteValueFault fault = checkWriteValue(item, text).fault;
    return fault == WriteValueFault::NotANumber ? WriteValueFault::None : fault;
}

std::string bytesHoldText(const TItem& item) {
    if (item.SIZE <= 0)
        return {};
    const auto [low, high] = readableBounds(item);
    return holdsText(item, low, high);
}

} // namespace vk
