#include "station/StationRecordOpening.h"

#include "station/StationRecordFile.h"
#include "station/StationRecordSource.h"

#include "base/IoError.h"

#ifdef VK_WITH_SQLITE_RECORDS
#include "station/sqlite/SqliteStationRecord.h"
#endif
#ifdef VK_WITH_POSTGRESQL_RECORDS
#include "station/postgresql/PostgresStationRecord.h"
#endif

namespace vk {

bool sqliteRecordsBuilt() {
#ifdef VK_WITH_SQLITE_RECORDS
    return true;
#else
    return false;
#endif
}

bool postgresqlRecordsBuilt() {
#ifdef VK_WITH_POSTGRESQL_RECORDS
    return true;
#else
    return false;
#endif
}

std::unique_ptr<StationRecord> openStationRecord(const std::string& text, StationRecordUse use) {
    const StationRecordSource source = stationRecordSource(text);
    switch (source.kind) {
    case StationRecordSource::Kind::File:
        return std::make_unique<StationRecordFile>(
            source.location, use == StationRecordUse::Reading ? StationRecordFile::Use::Reading
                                                              : StationRecordFile::Use::Station);
    case StationRecordSource::Kind::Sqlite:
#ifdef VK_WITH_SQLITE_RECORDS
        if (source.location.empty())
            throw IoError("Cannot open record sqlite: the path after \"sqlite:\" is missing");
        return std::make_unique<SqliteStationRecord>(
            source.location, use == StationRecordUse::Reading ? SqliteStationRecord::Use::Reading
                                                              : SqliteStationRecord::Use::Station);
#else
        throw IoError("Cannot open record " + source.shown +
                      ": sqlite: records are not in this build of velmarko");
#endif
    case StationRecordSource::Kind::Postgresql:
#ifdef VK_WITH_POSTGRESQL_RECORDS
        return std::make_unique<PostgresStationRecord>(source.location, source.shown,
                                                       use == StationRecordUse::Reading
                                                           ? PostgresStationRecord::Use::Reading
                                                           : PostgresStationRecord::Use::Station);
#else
        throw IoError("Cannot open record " + source.shown +
                      ": postgresql: records are not in this build of velmarko");
#endif
    }
    throw IoError("Cannot open record " + source.shown);
}

} // namespace vk
