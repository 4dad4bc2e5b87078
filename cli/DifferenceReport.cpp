/*
 * Writes the differences from compareFields either as one JSON object or as one line per field,
 * using the side names of ReportSides as keys or as words.
 */
#include "cli/DifferenceReport.h"

#include "base/JsonString.h"

#include <cstdio>

namespace vk {

namespace {

std::string shown(const std::optional<std::string>& value) {
    return value ? *value : "(not shown)";
}

std::string jsonValue(const std::optional<std::string>& value) {
    return value ? jsonString(*value) : "null";
}

} // namespace

void writeDifferences(const std::vector<FieldDifference>& differences, const ReportSides& sides,
                      bool json, std::ostream& out) {
    if (json) {
        out << "{\"equal\": " << (differences.empty() ? "true" : "false") << ", \"differences\": [";
        bool first = true;
        for (const FieldDifference& d : differences) {
            out << (first ? "\n  " : ",\n  ") << "{\"block\": " << d.block << ", \"pos\": " << d.pos
                << ", \"bit\": " << d.bit << ", \"label\": " << jsonString(d.label) << ", "
                << jsonString(sides.first) << ": " << jsonValue(d.first) << ", "
                << jsonString(sides.second) << ": " << jsonValue(d.second) << "}";
            first = false;
        }
        // With no differences the array closes on the same line: {"equal": true, "differences":
        // []}.
        out << (differences.empty() ? "]}\n" : "\n]}\n");
        return;
    }
    for (const FieldDifference& d : differences) {
        // The place as a snapshot line writes it: block, position and bit.
        char place[48];
        // Gives the block as two hex digits and right-aligns position and bit in two places each:
        // block 26, pos 12, bit 3 gives "$1A,12, 3,". The label is quoted the JSON way here too.
        std::snprintf(place, sizeof place, "$%.2X,%2d,%2d,", static_cast<unsigned>(d.block), d.pos,
                      d.bit);
        out << place << jsonString(d.label) << ": " << sides.first << " " << shown(d.first) << ", "
            << sides.second << " " << shown(d.second) << "\n";
    }
}

} // namespace vk
