#pragma once
// How velmarko diff and velmarko verify print the fields that differ: one line per field for a
// reader, or one JSON object for scripts.
#include "files/SnapshotCompare.h"

#include <ostream>
#include <string>
#include <vector>

namespace vk {

// The names of the two sides: in lines (e.g. "file", "board") and as JSON keys.
struct ReportSides {
    std::string first;
    std::string second;
};

// Text: one line per field, e.g.  $05, 1, 0,"Max speed": file 1200, board 1100
// A side that does not give the field shows "(not shown)".
// JSON: {"equal": BOOL, "differences": [{"block": 5, "pos": 1, "bit": 0, "label": "Max speed",
// "file": "1200", "board": "1100"}, ...]} with null for a side that does not give the field.
void writeDifferences(const std::vector<FieldDifference>& differences, const ReportSides& sides,
                      bool json, std::ostream& out);

} // namespace vk
