#include "station/postgresql/PostgresStationRecord.h"

#include "base/IoError.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace vk {
namespace {

// The libpq connection's last message, on one line.
std::string reasonOf(const PGconn* connection) {
    std::string reason = connection ? PQerrorMessage(connection) : "out of memory";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    for (char& c : reason)
        if (c == '\n')
            c = ' ';
    return reason.empty() ? "no answer" : reason;
}

// Serializes the making of the tables between stations that start at once.
const char* const kTablesLock = "SELECT pg_advisory_xact_lock(7402519)";

const char* const kCreateTables =
    "CREATE TABLE station_entries ("
    " id BIGSERIAL PRIMARY KEY, time TEXT NOT NULL, station TEXT NOT NULL,"
    " serial TEXT NOT NULL, path TEXT NOT NULL, vendor_id INTEGER NOT NULL,"
    " product_id INTEGER NOT NULL, format TEXT NOT NULL, snapshot TEXT NOT NULL,"
    " snapshot_sha256 TEXT NOT NULL, result TEXT NOT NULL, blocks BIGINT NOT NULL,"
    " failed_blocks TEXT NOT NULL, verify BOOLEAN NOT NULL, seconds DOUBLE PRECISION NOT NULL);"
    "CREATE INDEX station_entries_serial ON station_entries (serial, result);"
    "CREATE TABLE station_claims ("
    " serial TEXT PRIMARY KEY, station TEXT NOT NULL, run TEXT NOT NULL,"
    " since TIMESTAMPTZ NOT NULL DEFAULT now());"
    "CREATE TABLE velmarko_record_schema (version INTEGER NOT NULL);";

const char* const kEntryColumns =
    "time, station, serial, path, vendor_id, product_id, format, snapshot, snapshot_sha256,"
    " result, blocks, failed_blocks, verify, seconds";

std::string textOf(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

int64_t numberOf(const std::optional<std::string>& value) {
    return value ? std::strtoll(value->c_str(), nullptr, 10) : 0;
}

} // namespace

PostgresStationRecord::PostgresStationRecord(const std::string& uri, const std::string& shown,
                                             Use use)
    : m_shown(shown), m_run(newStationRunId()) {
    m_db = PQconnectdb(uri.c_str());
    if (!m_db || PQstatus(m_db) != CONNECTION_OK) {
        const std::string reason = reasonOf(m_db);
        PQfinish(m_db);
        m_db = nullptr;
        throw IoError("Cannot reach record " + m_shown + ": " + reason);
    }
    try {
        run("SET client_min_messages = warning");
        prepareTables(use);
    } catch (...) {
        PQfinish(m_db);
        m_db = nullptr;
        throw;
    }
}

PostgresStationRecord::~PostgresStationRecord() {
    if (!m_db)
        return;
    // The claims of boards that never ended (a station stopped at once) are given back.
    try {
        for (const auto& [serial, holds] : m_holds.held())
            run("DELETE FROM station_claims WHERE serial = $1 AND run = $2", {serial, m_run});
    } catch (const IoError&) {
        // The database is gone: its claims grow stale and are taken over.
    }
    PQfinish(m_db);
}

PostgresStationRecord::Rows PostgresStationRecord::run(const std::string& sql,
                                                       const std::vector<Value>& values) const {
    std::vector<const char*> texts;
    for (const Value& value : values)
        texts.push_back(value ? value->c_str() : nullptr);
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        values.empty() ? PQexec(m_db, sql.c_str())
                       : PQexecParams(m_db, sql.c_str(), static_cast<int>(texts.size()), nullptr,
                                      texts.data(), nullptr, nullptr, 0),
        PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string reason = result ? PQresultErrorMessage(result.get()) : "";
        if (reason.empty())
            reason = reasonOf(m_db);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        for (char& c : reason)
            if (c == '\n')
                c = ' ';
        throw IoError("Record " + m_shown + " failed: " + reason);
    }
    Rows rows;
    const int count = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    for (int row = 0; row < count; ++row) {
        std::vector<Value> values;
        for (int column = 0; column < columns; ++column)
            values.push_back(PQgetisnull(result.get(), row, column)
                                 ? Value()
                                 : Value(PQgetvalue(result.get(), row, column)));
        rows.push_back(std::move(values));
    }
    return rows;
}

template <typename Work>
auto PostgresStationRecord::inTransaction(Work work) {
    run("BEGIN");
    try {
        auto result = work();
        run("COMMIT");
        return result;
    } catch (...) {
        if (PQstatus(m_db) == CONNECTION_OK)
            PQclear(PQexec(m_db, "ROLLBACK"));
        throw;
    }
}

void PostgresStationRecord::prepareTables(Use use) {
    inTransaction([&] {
        if (use == Use::Station)
            run(kTablesLock);
        const Rows exists = run("SELECT to_regclass('velmarko_record_schema') IS NOT NULL");
        if (exists.empty() || textOf(exists[0][0]) != "t") {
            if (use == Use::Reading)
                throw IoError("Record " + m_shown + " holds no station record");
            run(kCreateTables);
            run("INSERT INTO velmarko_record_schema (version) VALUES ($1)",
                {std::to_string(kStationRecordSchemaVersion)});
            return 0;
        }
        const Rows version = run("SELECT max(version) FROM velmarko_record_schema");
        const int64_t found = version.empty() ? 0 : numberOf(version[0][0]);
        if (found > kStationRecordSchemaVersion)
            throw IoError("Record " + m_shown + " has tables of version " + std::to_string(found) +
                          "; this velmarko knows version " +
                          std::to_string(kStationRecordSchemaVersion) +
                          " at most: use the newer velmarko that made it");
        return 0;
    });
}

StationClaimAnswer PostgresStationRecord::claim(const StationClaimRequest& request) {
    StationClaimAnswer answer = inTransaction([&] {
        StationClaimAnswer answer;
        // A claim need not outlive a crash of the server (the stations see it go): its commit
        // does not wait for the server's disk, which keeps the boards' start quick.
        run("SET LOCAL synchronous_commit = off");
        // One claimer at a time; readers of the table go on.
        run("LOCK TABLE station_claims IN SHARE ROW EXCLUSIVE MODE");
        const Rows held = run("SELECT station, run, EXTRACT(EPOCH FROM now() - since)::BIGINT, "
                              "to_char(since AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
                              "FROM station_claims WHERE serial = $1",
                              {request.serial});
        if (!held.empty() && textOf(held[0][1]) != m_run) {
            if (numberOf(held[0][2]) <= request.staleSeconds) {
                answer.kind = StationClaimAnswer::Kind::InProgress;
                answer.station = textOf(held[0][0]);
                answer.time = textOf(held[0][3]);
                return answer;
            }
            answer.takenOverFrom = textOf(held[0][0]);
            answer.takenOverSince = textOf(held[0][3]);
        }
        if (!request.again) {
            const Rows passed = run("SELECT station, time, path FROM station_entries WHERE "
                                    "serial = $1 AND result = 'pass' ORDER BY id DESC LIMIT 1",
                                    {request.serial});
            if (!passed.empty()) {
                answer.kind = StationClaimAnswer::Kind::Passed;
                answer.pass = RecordedPass{request.serial, textOf(passed[0][1]),
                                           textOf(passed[0][2]), textOf(passed[0][0])};
                answer.takenOverFrom.reset();
                return answer;
            }
        }
        run("INSERT INTO station_claims (serial, station, run, since) VALUES ($1, $2, $3, now()) "
            "ON CONFLICT (serial) DO UPDATE SET station = EXCLUDED.station, run = EXCLUDED.run, "
            "since = EXCLUDED.since",
            {request.serial, request.station, m_run});
        return answer;
    });
    if (answer.kind == StationClaimAnswer::Kind::Granted)
        m_holds.take(request.serial);
    return answer;
}

void PostgresStationRecord::append(const StationRecordEntry& entry) {
    const bool last = m_holds.end(entry.serial);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", entry.seconds);
    inTransaction([&] {
        run(std::string("INSERT INTO station_entries (") + kEntryColumns +
                ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
            {entry.time, entry.station, entry.serial, entry.path, std::to_string(entry.vendorId),
             std::to_string(entry.productId), entry.format, entry.snapshot, entry.snapshotSha256,
             std::string(entry.passed ? "pass" : "fail"), std::to_string(entry.blocks),
             failedBlocksText(entry.failedBlocks), std::string(entry.verify ? "true" : "false"),
             std::string(seconds)});
        if (last)
            run("DELETE FROM station_claims WHERE serial = $1 AND run = $2", {entry.serial, m_run});
        return 0;
    });
}

void PostgresStationRecord::release(const std::string& serial) {
    if (m_holds.end(serial))
        run("DELETE FROM station_claims WHERE serial = $1 AND run = $2", {serial, m_run});
}

std::vector<StationRecordEntry> PostgresStationRecord::query(const StationRecordFilter& filter) {
    const Rows rows = run(std::string("SELECT ") + kEntryColumns +
                              " FROM station_entries WHERE ($1::TEXT IS NULL OR serial = $1) AND "
                              "($2::TEXT IS NULL OR time >= $2) AND ($3::TEXT IS NULL OR result "
                              "= $3) ORDER BY id",
                          {filter.serial ? Value(*filter.serial) : Value(),
                           filter.since ? Value(*filter.since) : Value(),
                           filter.passed ? Value(*filter.passed ? "pass" : "fail") : Value()});
    std::vector<StationRecordEntry> entries;
    for (const std::vector<Value>& row : rows) {
        StationRecordEntry entry;
        entry.time = textOf(row[0]);
        entry.station = textOf(row[1]);
        entry.serial = textOf(row[2]);
        entry.path = textOf(row[3]);
        entry.vendorId = static_cast<uint16_t>(numberOf(row[4]));
        entry.productId = static_cast<uint16_t>(numberOf(row[5]));
        entry.format = textOf(row[6]);
        entry.snapshot = textOf(row[7]);
        entry.snapshotSha256 = textOf(row[8]);
        entry.passed = textOf(row[9]) == "pass";
        entry.blocks = numberOf(row[10]);
        entry.failedBlocks = failedBlocksFrom(textOf(row[11]));
        entry.verify = textOf(row[12]) == "t";
        entry.seconds = row[13] ? std::strtod(row[13]->c_str(), nullptr) : 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace vk
