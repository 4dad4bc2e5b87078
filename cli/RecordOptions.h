#pragma once
// The options of "velmarko record", which lists what a station's record holds:
//
//   velmarko record SOURCE [--serial S] [--since TIME] [--result pass|fail] [--json | --csv]
#include "station/StationRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace vk {

enum class RecordListForm { Text, Json, Csv };

struct RecordOptions {
    std::string source; // a JSON-lines file, sqlite:PATH or a PostgreSQL URI
    StationRecordFilter filter;
    RecordListForm form = RecordListForm::Text;
};

// "2026-12-17", "2026-12-17T08:01", "2026-12-17T08:01:02Z" (UTC) as the record's time form,
// "2026-12-17T08:01:02Z", the start of what it names; nullopt for any other text.
std::optional<std::string> recordSinceTime(const std::string& text);

// The options from the arguments after "record". Returns nullopt for --help; throws UsageError
// for anything else that is wrong.
std::optional<RecordOptions> parseRecordOptions(const std::vector<std::string>& args);

} // namespace vk
