#pragma once
// The station's record in a PostgreSQL database (a libpq connection URI, "postgresql://..."):
// the stations of a production line share it. Its tables are made on first use and carry the
// version of their layout; a version newer than this program knows is refused. Each write is
// one transaction; a claim checks for a pass and takes the serial in one transaction that holds
// the claims' table against other claimers, so that two stations never both take it. A claim's
// age is measured by the server's clock, which all stations share.
#include "station/ClaimHolds.h"
#include "station/StationRecord.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace vk {

class PostgresStationRecord : public StationRecord {
public:
    enum class Use {
        Station, // made when missing, claimed and appended to
        Reading, // read alone: must exist
    };
    // Throws IoError naming the record when it cannot be opened, is no station record, or was
    // made by a newer version.
    // `uri` as given; `shown` is how messages name it (without its password).
    PostgresStationRecord(const std::string& uri, const std::string& shown, Use use);
    ~PostgresStationRecord() override;
    PostgresStationRecord(const PostgresStationRecord&) = delete;
    PostgresStationRecord& operator=(const PostgresStationRecord&) = delete;

    std::string name() const override { return m_shown; }
    StationClaimAnswer claim(const StationClaimRequest& request) override;
    void append(const StationRecordEntry& entry) override;
    void release(const std::string& serial) override;
    std::vector<StationRecordEntry> query(const StationRecordFilter& filter) override;

private:
    void prepareTables(Use use);
    using Value = std::optional<std::string>; // a text, or NULL
    using Rows = std::vector<std::vector<Value>>;
    // Runs `sql` with `values` bound as $1, $2, ... (as data, never as SQL) and gives its rows;
    // throws IoError naming the record and the server's reason when it fails.
    Rows run(const std::string& sql, const std::vector<Value>& values = {}) const;
    // Runs `sql` in a transaction of its own: rolled back when it throws.
    template <typename Work>
    auto inTransaction(Work work);

    std::string m_shown;
    pg_conn* m_db = nullptr;
    std::string m_run; // this station's run, which its claims carry
    ClaimHolds m_holds;
};

} // namespace vk
