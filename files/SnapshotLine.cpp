/*
 * Writes and reads the lines of a snapshot file. formatSnapshotLine puts the label, and the value
 * where needed, between quotes with inner quotes doubled; splitSnapshotLine undoes exactly that
 * quoting. parseSnapshotLine builds on the split, checking for five fields and turning the first
 * three into integers, and snapshotBool reads a value as a check box state.
 */
#include "files/SnapshotLine.h"

#include "base/IntegerConversion.h"
#include "base/PrintableText.h"

#include <algorithm>
#include <cstdio>

namespace vk {

namespace {

constexpr char kQuote = '"';
constexpr char kSeparator = ',';

// Outside quotes, every character up to the blank ends a field (compared as unsigned, so
// bytes of multi-byte UTF-8 characters stay inside their field).
bool isBreak(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// A value holding any of these would be cut short by splitSnapshotLine: a blank or control
// character ends an unquoted field and a comma separates one, so the line would no longer hold
// five fields.
bool needsQuotes(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code <= 32 || code == 127 || c == kSeparator || c == kQuote;
    });
}

// Doubling lets splitSnapshotLine read the quote back as part of the field: a"b becomes "a""b".
std::string quoted(std::string_view text) {
    std::string out(1, kQuote);
    for (const char c : text) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
    return out;
}

std::string lowerAscii(std::string_view text) {
    // Only A to Z change; every other byte is kept as it is.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::string formatSnapshotLine(int32_t block, int32_t pos, int32_t bit, std::string_view label,
                               std::string_view value) {
    char head[48];
    // The block goes through unsigned so %X prints it in hex with at least two digits, and
    // position and bit are padded to two places: block 5, byte 1, bit 0 gives "$05, 1, 0,". The
    // label is always quoted, the value only when needed.
    std::snprintf(head, sizeof head, "$%2.2X,%2d,%2d,", static_cast<unsigned>(block), pos, bit);
    std::string line(head);
    line += quoted(label);
    line += kSeparator;
    line += needsQuotes(value) ? quoted(value) : std::string(value);
    return line;
}

std::vector<std::string> splitSnapshotLine(std::string_view line) {
    std::vector<std::string> fields;
    const std::size_t len = line.size();
    std::size_t i = 0;
    bool first = true;
    auto skipBreaks = [&] {
        while (i < len && isBreak(line[i]))
            ++i;
    };
    while (i < len) {
        // Only after a field is a comma taken as a separator. A comma at the very start is left to
        // the unquoted branch, which stops at once and gives an empty first field. Where no comma
        // follows a field, as in 4 500, the next text simply starts a new field.
        if (!first && line[i] == kSeparator)
            ++i;
        skipBreaks();
        // Nothing after a comma gives an empty last field, while a line of blanks gives no field
        // at all.
        if (i >= len) {
            if (!first)
                fields.emplace_back(); // a separator at the very end
            break;
        }
        std::string field;
        if (line[i] == kQuote) {
            ++i;
            // A quote left open takes the rest of the line into the field.
            while (i < len) {
                if (line[i] == kQuote) {
                    if (i + 1 < len && line[i + 1] == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                field += line[i++];
            }
        } else {
            while (i < len && !isBreak(line[i]) && line[i] != kSeparator)
                field += line[i++];
        }
        fields.push_back(std::move(field));
        skipBreaks();
        first = false;
    }
    return fields;
}

SnapshotResult<SnapshotEntry> parseSnapshotLine(std::string_view line) {
    std::vector<std::string> fields = splitSnapshotLine(line);
    if (fields.size() < 5)
        return {std::nullopt, "List index (" + std::to_string(fields.size()) + ") out of bounds"};
    // A value is the whole fifth field: what follows it (a blank, a comma or a control character
    // splits "4 500" into two fields) is never dropped, or 4 would be written for 4 500.
    if (fields.size() > 5)
        return {std::nullopt, quotedForMessage(fields[5]) + " follows the value " +
                                  quotedForMessage(fields[4]) +
                                  ": a line holds five fields, and a value with a blank or a "
                                  "comma goes between double quotes"};
    int32_t numbers[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::optional<int32_t> n = toInt32(fields[k]);
        if (!n)
            return {std::nullopt, '"' + fields[k] + "\" is an invalid integer"};
        numbers[k] = *n;
    }
    return {SnapshotEntry{numbers[0], numbers[1], numbers[2], std::move(fields[3]),
                          std::move(fields[4])},
            {}};
}

SnapshotResult<bool> snapshotBool(std::string_view value) {
    // A number is tried first, so "2" is true and "0" false before the words are compared.
    if (const std::optional<int32_t> n = toInt32(value))
        return {*n != 0, {}};
    const std::string word = lowerAscii(value);
    if (word == "true")
        return {true, {}};
    if (word == "false")
        return {false, {}};
    return {std::nullopt, '"' + std::string(value) + "\" is not a valid boolean"};
}

} // namespace vk
