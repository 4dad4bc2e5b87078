#pragma once
// Opens a station's record of any kind from the text --record and "velmarko record" take (see
// StationRecordSource): the JSON-lines file, an SQLite or a PostgreSQL database. A kind this
// build lacks is refused with a message that says so.
#include "station/StationRecord.h"

#include <memory>
#include <string>

namespace vk {

enum class StationRecordUse {
    Station, // claimed and appended to: a file is locked, a database's tables are made
    Reading, // read alone: it must exist
};

// Throws IoError naming the record (never its password) when it cannot be opened.
std::unique_ptr<StationRecord> openStationRecord(const std::string& source, StationRecordUse use);

// Whether this build holds the database kinds.
bool sqliteRecordsBuilt();
bool postgresqlRecordsBuilt();

} // namespace vk
