// The station's record of each kind (a JSON-lines file, an SQLite database on a temporary file,
// a PostgreSQL database on a server of the test's own): the claims that keep a serial to one
// station, the entries and their query, hostile serial text, the version of the tables, and
// "velmarko record" listing them in its three forms.
#include "cli/RecordCommand.h"
#include "station/StationRecordOpening.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include "base/IoError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { File, Sqlite, Postgresql };

std::string kindName(Kind kind) {
    // Used by INSTANTIATE_TEST_SUITE_P below as the suffix of each test's name, so a failure shows
    // which kind of record it ran on. Anything that is neither File nor Sqlite is named
    // "postgresql".
    return kind == Kind::File ? "file" : kind == Kind::Sqlite ? "sqlite" : "postgresql";
}

// One server for the whole program: starting one takes a second or two.
vk::test::PostgresServer& server() {
    // A function-local static is built on the first call only, so the server starts only when a
    // PostgreSQL test reaches SetUp and is then shared by every later test. A non-empty problem()
    // means it could not start, and those tests are skipped.
    static vk::test::PostgresServer instance;
    return instance;
}

// Builds the same fields from the same arguments each time, so a later call serves as the expected
// value for an entry read back. A passed entry has 3 blocks and no failed blocks; a failed one has
// 1 block and failed blocks {2, 3}. The path is "sim/" plus the serial, so odd serials reach the
// path too.
vk::StationRecordEntry entry(const std::string& serial, bool passed, const std::string& time,
                             const std::string& station = "line-1") {
    vk::StationRecordEntry e;
    e.time = time;
    e.station = station;
    e.serial = serial;
    e.path = "sim/" + serial;
    // The CSV form prints these in decimal: 0x04D8 is 1240 and 0x0042 is 66, as the expected CSV
    // line checks.
    e.vendorId = 0x04D8;
    e.productId = 0x0042;
    e.format = "board.vkf";
    e.snapshot = "good.fmc";
    // Sixty-four characters, the length of a SHA-256 in hex; the CSV test rebuilds the same string
    // to compare.
    e.snapshotSha256 = std::string(64, 'b');
    e.passed = passed;
    e.blocks = passed ? 3 : 1;
    e.failedBlocks = passed ? std::vector<int32_t>{} : std::vector<int32_t>{2, 3};
    e.verify = true;
    e.seconds = 0.25;
    return e;
}

class StationRecordKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Postgresql && !server().problem().empty())
            GTEST_SKIP() << server().problem();
        if (GetParam() == Kind::Sqlite && !vk::sqliteRecordsBuilt())
            GTEST_SKIP() << "sqlite: records are not in this build";
        if (GetParam() == Kind::Postgresql && !vk::postgresqlRecordsBuilt())
            GTEST_SKIP() << "postgresql: records are not in this build";
        // Shared by every PostgreSQL test in the program, so each gets a new database, kinds_1,
        // kinds_2 and so on, on the one server and never sees entries left by another test.
        static int count = 0;
        switch (GetParam()) {
        case Kind::File:
            m_source = m_folder.file("record.jsonl");
            break;
        case Kind::Sqlite:
            // The "sqlite:" prefix on the path is what selects the SQLite kind from the source
            // string; a bare path is the JSON-lines file.
            m_source = "sqlite:" + m_folder.file("record.db");
            break;
        case Kind::Postgresql:
            m_source = server().database("kinds_" + std::to_string(++count));
            break;
        }
    }
    std::unique_ptr<vk::StationRecord> open() {
        // Every call opens a new handle with Station use, the mode that takes claims. Tests use
        // this to act as a second station, or to close and reopen and read what was stored.
        return vk::openStationRecord(m_source, vk::StationRecordUse::Station);
    }
    vk::StationClaimRequest request(const std::string& serial, const std::string& station,
                                    bool again = false, int64_t stale = 600) {
        // The fields are serial, station, again and the stale limit. The take-over test sleeps 2.1
        // s against a limit of 1, which is consistent with the limit being in seconds.
        return vk::StationClaimRequest{serial, station, again, stale};
    }
    int list(std::vector<std::string> args, std::string& out, std::string& err) {
        // The source goes first, as the command line would give it. The exit codes the tests
        // expect are 0 for a listing, 2 for bad usage and 3 when the record cannot be opened.
        args.insert(args.begin(), m_source);
        std::ostringstream o, e;
        const int code = vk::runRecordCommand(args, o, e);
        out = o.str();
        err = e.str();
        return code;
    }

    vk::test::TempFolder m_folder;
    std::string m_source;
};

using Kinds = vk::StationClaimAnswer::Kind;

TEST_P(StationRecordKinds, PassedSerialIsSkippedUnlessAgainAndEntriesComeBackAsWritten) {
    {
        // The scope closes this handle before the record is reopened, so the checks below read
        // what was stored rather than what one object holds.
        auto record = open();
        ASSERT_EQ(record->claim(request("1001", "line-1")).kind, Kinds::Granted);
        record->append(entry("1001", true, "2026-12-17T08:00:00Z"));
        ASSERT_EQ(record->claim(request("1002", "line-1")).kind, Kinds::Granted);
        record->append(entry("1002", false, "2026-12-17T09:00:00Z"));
        ASSERT_EQ(record->claim(request("1003", "line-1")).kind, Kinds::Granted);
        // Release ends the claim without an entry, so 1003 is neither passed nor held.
        record->release("1003"); // a board that ended without an entry
    }
    auto record = open();
    // A passed serial asked for by another station is not granted. The answer carries the passing
    // entry's station, time and path.
    const vk::StationClaimAnswer passed = record->claim(request("1001", "line-2"));
    EXPECT_EQ(passed.kind, Kinds::Passed);
    EXPECT_EQ(passed.pass.station, "line-1");
    EXPECT_EQ(passed.pass.time, "2026-12-17T08:00:00Z");
    EXPECT_EQ(passed.pass.path, "sim/1001");
    // again = true overrides the pass and grants the claim.
    EXPECT_EQ(record->claim(request("1001", "line-2", true)).kind, Kinds::Granted);
    EXPECT_EQ(record->claim(request("1002", "line-2")).kind, Kinds::Granted); // failed before
    EXPECT_EQ(record->claim(request("1003", "line-2")).kind, Kinds::Granted); // released

    // An empty filter returns every entry in the order written. Comparing whole lines through
    // stationRecordLine checks every field, not only the serial.
    const std::vector<vk::StationRecordEntry> all = record->query({});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(vk::stationRecordLine(all[0]),
              vk::stationRecordLine(entry("1001", true, "2026-12-17T08:00:00Z")));
    EXPECT_EQ(vk::stationRecordLine(all[1]),
              vk::stationRecordLine(entry("1002", false, "2026-12-17T09:00:00Z")));
    struct Case {
        vk::StationRecordFilter filter;
        std::vector<std::string> serials;
    };
    // Filter fields are serial, since and passed. Since 08:30 drops the 08:00 entry, while since
    // exactly 08:00 keeps it, so the bound is inclusive. The last case asks for serial 1001 that
    // failed; 1001 only passed, so filters combine and nothing matches.
    const std::vector<Case> cases{
        {{std::string("1002"), std::nullopt, std::nullopt}, {"1002"}},
        {{std::nullopt, std::string("2026-12-17T08:30:00Z"), std::nullopt}, {"1002"}},
        {{std::nullopt, std::string("2026-12-17T08:00:00Z"), std::nullopt}, {"1001", "1002"}},
        {{std::nullopt, std::nullopt, true}, {"1001"}},
        {{std::string("1001"), std::nullopt, false}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> serials;
        for (const vk::StationRecordEntry& e : record->query(c.filter))
            serials.push_back(e.serial);
        EXPECT_EQ(serials, c.serials);
    }
}

TEST_P(StationRecordKinds, SerialInProgressAtAnotherStationIsTheirsUntilItsClaimIsStale) {
    if (GetParam() == Kind::File) {
        // One station at a time on a file: the second is refused at its start.
        auto first = open();
        try {
            open();
            ADD_FAILURE() << "a second station opened the file";
        } catch (const vk::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("in use by another station"), std::string::npos);
        }
        // Reading it while a station runs is fine.
        EXPECT_NO_THROW(vk::openStationRecord(m_source, vk::StationRecordUse::Reading));
        return;
    }
    auto first = open();
    auto second = open();
    ASSERT_EQ(first->claim(request("2001", "line-1")).kind, Kinds::Granted);
    // Two boards of one serial at one station are two boards.
    ASSERT_EQ(first->claim(request("2001", "line-1")).kind, Kinds::Granted);
    const vk::StationClaimAnswer busy = second->claim(request("2001", "line-2", true));
    // A claim held by another station wins over again.
    EXPECT_EQ(busy.kind, Kinds::InProgress); // even with --again
    EXPECT_EQ(busy.station, "line-1");
    // The first of the two boards ends: the serial is still held by the other.
    first->append(entry("2001", false, "2026-12-17T08:00:00Z"));
    EXPECT_EQ(second->claim(request("2001", "line-2")).kind, Kinds::InProgress);
    // The first station stops answering; once its claim is older than the limit it is taken
    // over, and the station that left it is named.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const vk::StationClaimAnswer taken = second->claim(request("2001", "line-2", false, 1));
    EXPECT_EQ(taken.kind, Kinds::Granted);
    ASSERT_TRUE(taken.takenOverFrom.has_value());
    EXPECT_EQ(*taken.takenOverFrom, "line-1");
    // After the take-over, line-1 is refused; its older claim no longer holds the serial.
    EXPECT_EQ(first->claim(request("2001", "line-1")).kind, Kinds::InProgress);
    // Its entry ends the claim: the serial is free, and passed.
    second->append(entry("2001", true, "2026-12-17T08:05:00Z", "line-2"));
    const vk::StationClaimAnswer passed = first->claim(request("2001", "line-1"));
    EXPECT_EQ(passed.kind, Kinds::Passed);
    EXPECT_EQ(passed.pass.station, "line-2");
}

TEST_P(StationRecordKinds, HostileSerialTextStaysData) {
    // Quotes, SQL comment text, a backslash, non-ASCII letters, commas and a newline; the station
    // name has a quote too. Each must come back unchanged and match only itself in a serial
    // filter, on every kind.
    const std::vector<std::string> serials{"x'); DROP TABLE station_entries; --", "\" OR 1=1 --",
                                           "a'b\\c", "Größe,\"q\"\nline"};
    {
        auto record = open();
        for (const std::string& serial : serials) {
            ASSERT_EQ(record->claim(request(serial, "line'1")).kind, Kinds::Granted) << serial;
            record->append(entry(serial, true, "2026-12-17T08:00:00Z", "line'1"));
        }
    }
    auto record = open();
    // One entry per serial, none lost or merged, and the table still answers.
    EXPECT_EQ(record->query({}).size(), serials.size());
    for (const std::string& serial : serials) {
        vk::StationRecordFilter filter;
        filter.serial = serial;
        const auto found = record->query(filter);
        ASSERT_EQ(found.size(), 1u) << serial;
        EXPECT_EQ(found[0].serial, serial);
        EXPECT_EQ(found[0].station, "line'1");
        // Claims match the hostile serial the same way the query does.
        EXPECT_EQ(record->claim(request(serial, "line-2")).kind, Kinds::Passed) << serial;
    }
}

TEST_P(StationRecordKinds, RecordCommandListsEntriesInItsThreeForms) {
    {
        auto record = open();
        // Entries are appended without claims; append alone writes them.
        record->append(entry("3001", true, "2026-12-17T08:00:00Z"));
        record->append(entry("a,\"b\"", false, "2026-12-18T08:00:00Z", "line-2"));
        record->append(entry("3001", true, "2026-12-19T08:00:00Z", "line-2"));
    }
    std::string out, err;
    // The plain form gives one line per entry. It writes "block" for a count of 1, lists failed
    // blocks in brackets and shows the serial unquoted.
    ASSERT_EQ(list({}, out, err), 0) << err;
    EXPECT_EQ(out, "2026-12-17T08:00:00Z PASS serial 3001 at line-1 sim/3001 good.fmc 3 blocks, "
                   "read back 0.25 s\n"
                   "2026-12-18T08:00:00Z FAIL serial a,\"b\" at line-2 sim/a,\"b\" good.fmc 1 "
                   "block, failed [2, 3], read back 0.25 s\n"
                   "2026-12-19T08:00:00Z PASS serial 3001 at line-2 sim/3001 good.fmc 3 blocks, "
                   "read back 0.25 s\n");
    // Serial 3001 since the bare date 2026-12-18 leaves only the third entry; --json prints
    // exactly the line stationRecordLine makes.
    ASSERT_EQ(list({"--json", "--serial", "3001", "--since", "2026-12-18"}, out, err), 0) << err;
    EXPECT_EQ(out, vk::stationRecordLine(entry("3001", true, "2026-12-19T08:00:00Z", "line-2")));
    // The CSV has a header and CRLF line ends. Fields holding commas or quotes are quoted with
    // inner quotes doubled, failed blocks are separated by spaces and seconds have three decimals.
    ASSERT_EQ(list({"--csv", "--result", "fail"}, out, err), 0) << err;
    EXPECT_EQ(out, "time,station,serial,path,vendor_id,product_id,format,snapshot,"
                   "snapshot_sha256,result,blocks,failed_blocks,verify,seconds\r\n"
                   "2026-12-18T08:00:00Z,line-2,\"a,\"\"b\"\"\",\"sim/a,\"\"b\"\"\",1240,66,"
                   "board.vkf,good.fmc," +
                       std::string(64, 'b') + ",fail,1,2 3,true,0.250\r\n");
    // No match is not an error: exit 0 and nothing printed.
    ASSERT_EQ(list({"--serial", "none"}, out, err), 0) << err;
    EXPECT_EQ(out, "");

    struct Usage {
        std::vector<std::string> args;
        std::string said;
    };
    for (const Usage& u : std::vector<Usage>{{{"--since", "yesterday"}, "--since yesterday"},
                                             {{"--result", "maybe"}, "pass or fail"},
                                             {{"--json", "--csv"}, "exclude each other"}}) {
        // Each bad usage exits 2, and the message names the problem.
        EXPECT_EQ(list(u.args, out, err), 2);
        EXPECT_NE(err.find(u.said), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, StationRecordKinds,
                         ::testing::Values(Kind::File, Kind::Sqlite, Kind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

TEST(StationRecordOpening, RecordsThatCannotBeOpenedAreNamedWithoutTheirPassword) {
    vk::test::TempFolder folder;
    struct Case {
        std::string source;
        std::string said;
    };
    std::vector<Case> cases{
        {folder.file("missing.jsonl"), "missing.jsonl"},
    };
    if (vk::sqliteRecordsBuilt())
        cases.push_back({"sqlite:" + folder.file("missing.db"), "sqlite:"});
    // The host is a path that does not exist in the temp folder, so the connection fails. The
    // message must show the URL with *** where the password was.
    if (vk::postgresqlRecordsBuilt())
        cases.push_back({"postgresql://velmarko:s3cret@/x?host=" + folder.dir() + "none",
                         "postgresql://velmarko:***@/x"});
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(vk::runRecordCommand({c.source}, out, err), 3) << c.source;
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        // The password must not appear anywhere in the error text.
        EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << err.str();
    }
}

TEST(StationRecordOpening, TablesOfANewerVersionAreRefused) {
    if (!vk::sqliteRecordsBuilt())
        GTEST_SKIP() << "sqlite: records are not in this build";
    vk::test::TempFolder folder;
    const std::string path = folder.file("record.db");
    // Opening with Station use creates the tables, so the schema table exists for sqlite3 to
    // change.
    vk::openStationRecord("sqlite:" + path, vk::StationRecordUse::Station);
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlite3 program is needed to change the tables";
    // Stores version 99, above what this code writes, to stand for tables from a newer program.
    ASSERT_EQ(std::system(("sqlite3 " + path +
                           " 'UPDATE velmarko_record_schema SET version = 99' 2>/dev/null")
                              .c_str()),
              0)
        << "the sqlite3 program is needed";
    // Both uses refuse, and the message names the version found.
    for (const auto use : {vk::StationRecordUse::Station, vk::StationRecordUse::Reading}) {
        try {
            vk::openStationRecord("sqlite:" + path, use);
            ADD_FAILURE() << "opened";
        } catch (const vk::IoError& e) {
            EXPECT_NE(std::string(e.what()).find("version 99"), std::string::npos) << e.what();
        }
    }
}

} // namespace
