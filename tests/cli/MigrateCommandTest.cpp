// "velmarko migrate" on real files in a temporary folder: the new snapshot, the report and the
// exit status.
#include "cli/MigrateCommand.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using vk::test::readFile;
using vk::test::TempFolder;
using vk::test::writeFile;

// One in-process run of the command: exit status, standard output and the report from standard
// error, so a test can check all three together.
struct MigrateRun {
    int status;
    std::string out, err;
};

// Runs the command on string streams instead of the process's own, so nothing reaches the console
// and each call starts from empty output.
MigrateRun migrate(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = vk::runMigrateCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// A firmware update: "Limit" moved to block 2 with a narrower range, "Ramp" took its place,
// "Old gain" went and "Mode" gained an entry.
const char* const kOld = "[Drive]\n>1\nSpeed:val2:1:0:3000:1500\nLimit:val1:3:0:50:20\n"
                         "Old gain:val1:4:0:100:10\nMode:select:5:Slow;Fast:Slow\n";
// In the new layout "Limit" takes the range 0 to 40, so an old value of 50 falls outside it and 30
// fits. "Ramp" now sits at block 1 byte 3 with the default 9.
const char* const kNew = "[Drive]\n>1\nSpeed:val2:1:0:3000:1500\nRamp:val1:3:0:50:9\n"
                         "Mode:select:5:Slow;Fast;Turbo:Slow\n>2\nLimit:val1:1:0:40:20\n";

class MigrateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(m_old, kOld);
        writeFile(m_new, kNew);
    }
    // Writes an old-layout snapshot with CRLF line ends in which only the value of "Limit" changes
    // from test to test.
    std::string snapshot(const std::string& name, const std::string& limit) const {
        const std::string path = m_folder.file(name);
        writeFile(path, "$01, 1, 0,\"Speed\",1200\r\n$01, 3, 0,\"Limit\"," + limit +
                            "\r\n$01, 4, 0,\"Old gain\",7\r\n$01, 5, 0,\"Mode\",Fast\r\n");
        return path;
    }

    // Must be declared before m_old and m_new, because members are set up in declaration order and
    // both paths are taken from this folder.
    TempFolder m_folder;
    std::string m_old = m_folder.file("old.vkf");
    std::string m_new = m_folder.file("new.vkf");
};

TEST_F(MigrateCommandTest, WritesTheNewSnapshotAndReportsEachDecision) {
    const std::string old = snapshot("old.fmc", "50");
    const std::string out = m_folder.file("new.fmc");
    MigrateRun r = migrate({"--from", m_old, "--to", m_new, "--out", out, old});
    // "Ramp" is new, "Limit" is out of range and "Old gain" is dropped, so the run ends with
    // kExitDecisions rather than kExitMigrated.
    EXPECT_EQ(r.status, vk::kExitDecisions);
    EXPECT_EQ(r.out, "");
    // The two unchanged settings are "Speed" and "Mode". "Fast" is still an entry of the longer
    // list, so Mode's value carries over.
    EXPECT_EQ(r.err, "new \"Ramp\" = 9 (default)\n"
                     "out of range \"Limit\" 50 \u2192 20 (default; new range 0 to 40)\n"
                     "dropped \"Old gain\" (was 7)\n"
                     "2 settings carried over unchanged\n");
    // The output follows the new layout: "Ramp" takes byte 3 of block $01, "Old gain" is gone, and
    // "Limit" moves to $02 1 with its default of 20.
    EXPECT_EQ(readFile(out), "$01, 1, 0,\"Speed\",1200\r\n$01, 3, 0,\"Ramp\",9\r\n"
                             "$01, 5, 0,\"Mode\",Fast\r\n$02, 1, 0,\"Limit\",20\r\n");

    // Without --out the snapshot goes to standard output; the report as JSON.
    r = migrate({"--json", "--from", m_old, "--to", m_new, old});
    EXPECT_EQ(r.status, vk::kExitDecisions);
    // Standard output must hold exactly the bytes that the --out run wrote to its file.
    EXPECT_EQ(r.out, readFile(out));
    // Only the report's first line is compared whole. Each decision object is then searched for on
    // its own.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "{\"carried\": false, \"unchanged\": 2, \"decisions\": [\n");
    EXPECT_NE(r.err.find("{\"decision\": \"out of range\", \"label\": \"Limit\", \"from\": "
                         "{\"block\": 1, \"pos\": 3, \"bit\": 0}, \"to\": {\"block\": 2, \"pos\": "
                         "1, \"bit\": 0}, \"old\": \"50\", \"new\": \"20\", \"detail\": \"new "
                         "range 0 to 40\", \"line\": null}"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("{\"decision\": \"dropped\", \"label\": \"Old gain\", \"from\": "
                         "{\"block\": 1, \"pos\": 4, \"bit\": 0}, \"to\": null, \"old\": \"7\", "
                         "\"new\": null"),
              std::string::npos)
        << r.err;
}

// "Old gain" stays at byte 4, "Mode" still lists "Fast", and 30 fits 0 to 40. A move is then the
// only decision, which gives kExitMigrated.
TEST_F(MigrateCommandTest, ExitsZeroWhenEveryOldValueIsCarriedUnchanged) {
    // The same layout change, with the old file standing in for "Ramp" and "Old gain".
    writeFile(m_new, "[Drive]\n>1\nSpeed:val2:1:0:3000:1500\nOld gain:val1:4:0:100:10\n"
                     "Mode:select:5:Fast;Slow:Slow\n>2\nLimit:val1:1:0:40:20\n");
    const MigrateRun r = migrate({"--from", m_old, "--to", m_new, snapshot("old.fmc", "30")});
    EXPECT_EQ(r.status, vk::kExitMigrated) << r.err;
    // The three unchanged settings are "Speed", "Old gain" and "Mode".
    EXPECT_EQ(r.err, "moved \"Limit\" $01 3 \u2192 $02 1\n3 settings carried over unchanged\n");
    EXPECT_EQ(r.out, "$01, 1, 0,\"Speed\",1200\r\n$01, 4, 0,\"Old gain\",7\r\n"
                     "$01, 5, 0,\"Mode\",Fast\r\n$02, 1, 0,\"Limit\",30\r\n");
}

TEST_F(MigrateCommandTest, UsageAndFileErrorsExitTwoAndWriteNothing) {
    const std::string old = snapshot("old.fmc", "30");
    const std::string other = m_folder.file("other.fmc");
    // "Ramp" at $01 3 is where the old format has "Limit", so the labels disagree on that line.
    writeFile(other, "$01, 3, 0,\"Ramp\",30\r\n");
    const std::string out = m_folder.file("out.fmc");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--to", m_new, old}, "--from OLD.vkf is missing"},
        {{"--from", m_old, old}, "--to NEW.vkf is missing"},
        {{"--from", m_old, "--to", m_new}, "one old snapshot file is needed, not 0"},
        {{"--from", m_old, "--to", m_new, "--color", old}, "unknown argument \"--color\""},
        {{"--from", m_folder.file("none.vkf"), "--to", m_new, "--out", out, old}, "none.vkf"},
        {{"--from", m_old, "--to", m_new, "--out", out, m_folder.file("none.fmc")}, "none.fmc"},
        {{"--from", m_old, "--to", m_new, "--out", old, old},
         "--out \"" + old + "\" is the input file"},
        {{"--from", m_old, "--to", m_new, "--out", m_new, old}, "is the input file"},
        {{"--from", m_old, "--to", m_new, "--out", m_folder.dir(), old}, "is not replaced"},
        // A snapshot of the new file given as an old one.
        {{"--from", m_old, "--to", m_new, "--out", out, other},
         other + ": line 1: \"Ramp\" in the file, \"Limit\" at block $01 byte 3\n"
                 "velmarko migrate: nothing was migrated: "},
    };
    // Each case must fail with status 2, write nothing to standard output and leave the --out path
    // uncreated. This holds even where --out names an input file or a folder.
    for (const Case& c : cases) {
        const MigrateRun r = migrate(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(vk::test::exists(out)) << c.message;
    }
    // The input snapshot keeps its content even in the case whose --out named it.
    EXPECT_EQ(readFile(old).substr(0, 22), "$01, 1, 0,\"Speed\",1200");
}

} // namespace
