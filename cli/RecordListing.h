#pragma once
// The entries of a station's record as "velmarko record" prints them: a readable line each, a
// JSON object each (the JSON-lines record's own line), or CSV for a spreadsheet.
//
//   2026-12-17T08:01:02Z PASS serial 1234 at line-2 sim/a motor-1.fmc 16 blocks 0.41 s
#include "station/StationRecordLine.h"

#include <string>

namespace vk {

std::string recordTextLine(const StationRecordEntry& entry);
// The CSV header and one row, each with its line end (RFC 4180: CRLF; fields with a comma, a
// quote or a line end quoted, quotes doubled).
std::string recordCsvHeader();
std::string recordCsvRow(const StationRecordEntry& entry);

} // namespace vk
