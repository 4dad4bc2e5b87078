#pragma once
// The station's record in an SQLite database ("sqlite:PATH"): the stations of one PC share it.
// Its tables are made on first use and carry the version of their layout; a version newer than
// this program knows is refused. Each write is one transaction, synced before it returns; a
// claim checks for a pass and takes the serial in one transaction, so that two stations never
// both take it.
#include "station/ClaimHolds.h"
#include "station/StationRecord.h"

#include <map>
#include <string>

struct sqlite3;

namespace vk {

class SqliteStationRecord : public StationRecord {
public:
    enum class Use {
        Station, // made when missing, claimed and appended to
        Reading, // read alone: must exist
    };
    // Throws IoError naming the record when it cannot be opened, is no station record, or was
    // made by a newer version.
    SqliteStationRecord(const std::string& path, Use use);
    ~SqliteStationRecord() override;
    SqliteStationRecord(const SqliteStationRecord&) = delete;
    SqliteStationRecord& operator=(const SqliteStationRecord&) = delete;

    std::string name() const override { return "sqlite:" + m_path; }
    StationClaimAnswer claim(const StationClaimRequest& request) override;
    void append(const StationRecordEntry& entry) override;
    void release(const std::string& serial) override;
    std::vector<StationRecordEntry> query(const StationRecordFilter& filter) override;

private:
    void prepareTables(Use use);
    [[noreturn]] void fail(const std::string& what) const;

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::string m_run; // this station's run, which its claims carry
    ClaimHolds m_holds;
};

} // namespace vk
