/*
 * Keeps the station record in an SQLite file. A small RAII Statement prepares, binds and steps
 * each query, and a Rollback guard undoes any transaction that throws before its COMMIT. The
 * constructor opens the file, switches station connections to WAL with full sync, then
 * prepareTables makes or checks the versioned tables in one transaction. claim checks for another
 * run's claim and for the last pass, then writes its own claim, all in one BEGIN IMMEDIATE
 * transaction. append writes an entry and, when m_holds.end reports true, deletes the claim row in
 * the same transaction; release deletes it with no entry, and the destructor deletes claims still
 * held.
 */
#include "station/sqlite/SqliteStationRecord.h"

#include "base/IoError.h"

#include <sqlite3.h>

#include <ctime>

namespace vk {
namespace {

// One prepared statement; its texts and numbers are bound, never put into the SQL.
class Statement {
public:
    // A failed prepare leaves m_statement null, so ok() reports it; the reason stays in the
    // connection's error message, which fail() reads.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no separate path.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    void bind(int at, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may be a temporary
        // such as the std::string built at the call site; the explicit size keeps any NUL bytes
        // inside the text.
        sqlite3_bind_text(m_statement, at, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int at, int64_t number) { sqlite3_bind_int64(m_statement, at, number); }
    void bind(int at, double number) { sqlite3_bind_double(m_statement, at, number); }
    void bindNull(int at) { sqlite3_bind_null(m_statement, at); }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(m_statement); }
    // A NULL column reads as an empty string. The byte count is taken after sqlite3_column_text
    // has turned the value into text, so it matches the returned bytes.
    std::string text(int column) const {
        const auto* text = sqlite3_column_text(m_statement, column);
        return text ? std::string(
                          reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }
    int64_t number(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// id gives insertion order, which query's ORDER BY id and claim's latest-pass lookup rely on. The
// (serial, result) index serves that lookup. serial is the claims' primary key, so there is at
// most one claim per serial, and since holds epoch seconds.
const char* const kCreateTables =
    "CREATE TABLE station_entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, station TEXT NOT NULL,"
    " serial TEXT NOT NULL, path TEXT NOT NULL, vendor_id INTEGER NOT NULL,"
    " product_id INTEGER NOT NULL, format TEXT NOT NULL, snapshot TEXT NOT NULL,"
    " snapshot_sha256 TEXT NOT NULL, result TEXT NOT NULL, blocks INTEGER NOT NULL,"
    " failed_blocks TEXT NOT NULL, verify INTEGER NOT NULL, seconds REAL NOT NULL);"
    "CREATE INDEX station_entries_serial ON station_entries (serial, result);"
    "CREATE TABLE station_claims ("
    " serial TEXT PRIMARY KEY, station TEXT NOT NULL, run TEXT NOT NULL,"
    " since INTEGER NOT NULL);";

// Fixes the column order for both the INSERT placeholders ?1 to ?14 and the SELECT columns 0 to
// 13; the bind and read indexes below must stay in step with it.
const char* const kEntryColumns =
    "time, station, serial, path, vendor_id, product_id, format, snapshot, snapshot_sha256,"
    " result, blocks, failed_blocks, verify, seconds";

// Rolls the open transaction back unless it was committed (`done`): a step that throws leaves
// the database as it was.
struct Rollback {
    sqlite3* db;
    bool done = false;
    // Each guard is made only after its BEGIN succeeded, so it rolls back only a transaction of
    // its own; the ROLLBACK's result is ignored.
    ~Rollback() {
        if (!done)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

} // namespace

SqliteStationRecord::SqliteStationRecord(const std::string& path, Use use)
    : m_path(path), m_run(newStationRunId()) {
    // Reading opens read-only, so a missing file fails here instead of being created; Station
    // creates it.
    const int flags =
        use == Use::Reading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // FULLMUTEX serialises use of the one connection across threads. A handle can come back even
    // on failure and is closed here; a null handle means SQLite could not allocate one.
    if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw IoError("Cannot open record " + name() + ": " + reason);
    }
    // Another station's transaction is waited for, not failed at once.
    sqlite3_busy_timeout(m_db, 15000);
    // The destructor does not run for a constructor that throws, so the handle is closed here
    // before the error goes on.
    try {
        if (use == Use::Station) {
            // Readers (velmarko record) do not wait for the stations; each commit is on the
            // disk before it returns.
            if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                             nullptr, nullptr) != SQLITE_OK)
                fail("cannot be opened");
        }
        prepareTables(use);
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteStationRecord::~SqliteStationRecord() {
    if (!m_db)
        return;
    // The claims of boards that never ended (a station stopped at once) are given back.
    for (const auto& [serial, holds] : m_holds.held()) {
        // Failures are ignored because a destructor must not throw; a claim row left behind ages
        // past staleSeconds and can then be taken over by claim().
        Statement drop(m_db, "DELETE FROM station_claims WHERE serial = ?1 AND run = ?2");
        if (drop.ok()) {
            drop.bind(1, serial);
            drop.bind(2, m_run);
            drop.step();
        }
    }
    sqlite3_close(m_db);
}

// The message comes from sqlite3_errmsg, so fail must be called right after the failing call,
// before another call replaces the message.
void SqliteStationRecord::fail(const std::string& what) const {
    throw IoError("Record " + name() + " " + what + ": " + sqlite3_errmsg(m_db));
}

void SqliteStationRecord::prepareTables(Use use) {
    // One station makes the tables; the others wait for it and find them.
    if (sqlite3_exec(m_db, use == Use::Station ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        fail("cannot be read");
    Rollback rollback{m_db};
    // The schema table marks a station record: its absence means the file was never set up.
    Statement exists(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                           "'velmarko_record_schema'");
    if (!exists.ok() || exists.step() != SQLITE_ROW)
        fail("cannot be read");
    // Station holds the write lock from BEGIN IMMEDIATE here, so two stations starting together
    // cannot both find no tables. The tables and the version row are made in this one transaction,
    // so a failure leaves none of them.
    if (exists.number(0) == 0) {
        if (use == Use::Reading)
            throw IoError("Record " + name() + " holds no station record");
        if (sqlite3_exec(m_db, kCreateTables, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(m_db,
                         ("CREATE TABLE velmarko_record_schema (version INTEGER NOT NULL);"
                          "INSERT INTO velmarko_record_schema (version) VALUES (" +
                          std::to_string(kStationRecordSchemaVersion) + ");")
                             .c_str(),
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("cannot get its tables");
    } else {
        // Only a newer version is refused. For example, tables of version 3 under a program that
        // knows 2 throw here, while version 1 or 2 is accepted as it is.
        Statement version(m_db, "SELECT max(version) FROM velmarko_record_schema");
        if (!version.ok() || version.step() != SQLITE_ROW)
            fail("cannot be read");
        if (version.number(0) > kStationRecordSchemaVersion)
            throw IoError("Record " + name() + " has tables of version " +
                          std::to_string(version.number(0)) + "; this velmarko knows version " +
                          std::to_string(kStationRecordSchemaVersion) +
                          " at most: use the newer velmarko that made it");
    }
    // Reading commits too, which ends its read transaction. done is set only after COMMIT
    // succeeds, so a failed COMMIT is still rolled back.
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot get its tables");
    rollback.done = true;
}

StationClaimAnswer SqliteStationRecord::claim(const StationClaimRequest& request) {
    StationClaimAnswer answer;
    // A claim need not outlive a power cut (the station goes with it; a claim lost is a board
    // written again, never twice at once): it is not synced, which keeps the boards' start
    // quick. Other stations see it as soon as it is committed. Entries are synced.
    if (sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot be written");
    Rollback rollback{m_db};
    // The claim's age is now minus the since that the claiming run wrote, both in whole epoch
    // seconds.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    {
        Statement held(m_db, "SELECT station, run, since FROM station_claims WHERE serial = ?1");
        if (!held.ok())
            fail("cannot be read");
        held.bind(1, request.serial);
        const int row = held.step();
        // A row of this same run is no obstacle, so a station may claim its own serial again.
        // Another run's claim counts as in progress while its age is at most staleSeconds: with
        // since 1000 and staleSeconds 60, now 1030 returns InProgress and writes nothing, while
        // now 1100 goes on and notes whom it takes over from.
        if (row == SQLITE_ROW && held.text(1) != m_run) {
            if (now - held.number(2) <= request.staleSeconds) {
                answer.kind = StationClaimAnswer::Kind::InProgress;
                answer.station = held.text(0);
                answer.time = isoUtcTime(held.number(2));
                return answer;
            }
            answer.takenOverFrom = held.text(0);
            answer.takenOverSince = isoUtcTime(held.number(2));
        } else if (row != SQLITE_ROW && row != SQLITE_DONE) {
            fail("cannot be read");
        }
    }
    // request.again skips the pass check, so a board that passed can be written again.
    if (!request.again) {
        Statement passed(m_db, "SELECT station, time, path FROM station_entries WHERE serial = ?1 "
                               "AND result = 'pass' ORDER BY id DESC LIMIT 1");
        if (!passed.ok())
            fail("cannot be read");
        passed.bind(1, request.serial);
        const int row = passed.step();
        if (row == SQLITE_ROW) {
            answer.kind = StationClaimAnswer::Kind::Passed;
            answer.pass =
                RecordedPass{request.serial, passed.text(1), passed.text(2), passed.text(0)};
            // A Passed answer takes no claim, so the takeover noted above is cleared; the rollback
            // leaves any stale claim in place.
            answer.takenOverFrom.reset();
            return answer;
        }
        if (row != SQLITE_DONE)
            fail("cannot be read");
    }
    // Because serial is the primary key, REPLACE overwrites a stale claim of another run or this
    // run's earlier one, and since is reset to now.
    Statement take(m_db, "INSERT OR REPLACE INTO station_claims (serial, station, run, since) "
                         "VALUES (?1, ?2, ?3, ?4)");
    if (!take.ok())
        fail("cannot be written");
    take.bind(1, request.serial);
    take.bind(2, request.station);
    take.bind(3, m_run);
    take.bind(4, now);
    if (take.step() != SQLITE_DONE ||
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot be written");
    rollback.done = true;
    // The hold is noted only after COMMIT succeeded, so a claim that failed to be written leaves
    // nothing to end.
    m_holds.take(request.serial);
    return answer;
}

void SqliteStationRecord::append(const StationRecordEntry& entry) {
    // end() is asked before writing. When it returns true, the claim row is deleted in the same
    // transaction as the entry, so both commit or neither does.
    const bool last = m_holds.end(entry.serial);
    // The synchronous setting stays on the connection after claim lowered it, so append sets FULL
    // again before its own write.
    if (sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot be written");
    Rollback rollback{m_db};
    Statement insert(m_db, (std::string("INSERT INTO station_entries (") + kEntryColumns +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                            "?14)")
                               .c_str());
    if (!insert.ok())
        fail("cannot be written");
    insert.bind(1, entry.time);
    insert.bind(2, entry.station);
    insert.bind(3, entry.serial);
    insert.bind(4, entry.path);
    insert.bind(5, static_cast<int64_t>(entry.vendorId));
    insert.bind(6, static_cast<int64_t>(entry.productId));
    insert.bind(7, entry.format);
    insert.bind(8, entry.snapshot);
    insert.bind(9, entry.snapshotSha256);
    // Stored as the words that claim's pass lookup and query's result filter match.
    insert.bind(10, std::string(entry.passed ? "pass" : "fail"));
    insert.bind(11, entry.blocks);
    // Kept as text; query turns it back with failedBlocksFrom.
    insert.bind(12, failedBlocksText(entry.failedBlocks));
    insert.bind(13, static_cast<int64_t>(entry.verify ? 1 : 0));
    insert.bind(14, entry.seconds);
    if (insert.step() != SQLITE_DONE)
        fail("cannot be written");
    if (last) {
        Statement drop(m_db, "DELETE FROM station_claims WHERE serial = ?1 AND run = ?2");
        if (!drop.ok())
            fail("cannot be written");
        drop.bind(1, entry.serial);
        drop.bind(2, m_run);
        if (drop.step() != SQLITE_DONE)
            fail("cannot be written");
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot be written");
    rollback.done = true;
}

// Runs only when end() returns true. It is a single autocommitted DELETE; a row already replaced
// by another run matches nothing, which still steps to SQLITE_DONE.
void SqliteStationRecord::release(const std::string& serial) {
    if (!m_holds.end(serial))
        return;
    Statement drop(m_db, "DELETE FROM station_claims WHERE serial = ?1 AND run = ?2");
    if (!drop.ok())
        fail("cannot be written");
    drop.bind(1, serial);
    drop.bind(2, m_run);
    if (drop.step() != SQLITE_DONE)
        fail("cannot be written");
}

std::vector<StationRecordEntry> SqliteStationRecord::query(const StationRecordFilter& filter) {
    // A filter left empty leaves its parameter unbound, and so NULL, which makes its clause true;
    // ?1 appears twice but is bound once. For example, serial "A1" with passed false and no since
    // selects serial = 'A1' AND result = 'fail'. time is compared as text.
    Statement select(m_db, (std::string("SELECT ") + kEntryColumns +
                            " FROM station_entries WHERE (?1 IS NULL OR serial = ?1) AND (?2 IS "
                            "NULL OR time >= ?2) AND (?3 IS NULL OR result = ?3) ORDER BY id")
                               .c_str());
    if (!select.ok())
        fail("cannot be read");
    if (filter.serial)
        select.bind(1, *filter.serial);
    if (filter.since)
        select.bind(2, *filter.since);
    if (filter.passed)
        select.bind(3, std::string(*filter.passed ? "pass" : "fail"));
    std::vector<StationRecordEntry> entries;
    for (;;) {
        const int row = select.step();
        if (row == SQLITE_DONE)
            break;
        // Any step result besides a row or done throws, and the rows collected so far are dropped.
        if (row != SQLITE_ROW)
            fail("cannot be read");
        StationRecordEntry entry;
        entry.time = select.text(0);
        entry.station = select.text(1);
        entry.serial = select.text(2);
        entry.path = select.text(3);
        // The cast keeps the low 16 bits of the stored integer.
        entry.vendorId = static_cast<uint16_t>(select.number(4));
        entry.productId = static_cast<uint16_t>(select.number(5));
        entry.format = select.text(6);
        entry.snapshot = select.text(7);
        entry.snapshotSha256 = select.text(8);
        // Any stored result other than "pass" reads as a failure.
        entry.passed = select.text(9) == "pass";
        entry.blocks = select.number(10);
        entry.failedBlocks = failedBlocksFrom(select.text(11));
        entry.verify = select.number(12) != 0;
        entry.seconds = select.real(13);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace vk
