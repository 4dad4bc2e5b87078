// The station's record: its lines (what a board got, read back as the passes of serials) and
// its file (appended in whole lines, synced, a torn last line ended before the next one, and
// the failures that stop the station).
#include "cli/StationOptions.h"
#include "station/StationRecordFile.h"
#include "station/StationRecordLine.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

#include "base/IoError.h"
#include "cli/ArgumentReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vk::test::readFile;
using vk::test::writeFile;

// Builds one fixed record entry, so that each line built from it can be compared as text. A pass
// has 16 blocks and no failed blocks; a failure has 15 blocks and failed blocks 23 and 24.
vk::StationRecordEntry entry(const std::string& serial, bool passed) {
    vk::StationRecordEntry e;
    e.time = "2026-12-17T08:01:02Z";
    e.station = "line-2";
    e.serial = serial;
    e.path = "/dev/hidraw3";
    // The ids are written in decimal: 0x04D8 appears in the line as 1240, and 0x0042 appears as
    // 66.
    e.vendorId = 0x04D8;
    e.productId = 0x0042;
    e.format = "motor.vkf";
    e.snapshot = "motor-1.fmc";
    // 64 characters, the length of a SHA-256 digest in hex.
    e.snapshotSha256 = std::string(64, 'a');
    e.passed = passed;
    e.blocks = passed ? 16 : 15;
    e.failedBlocks = passed ? std::vector<int32_t>{} : std::vector<int32_t>{23, 24};
    e.verify = true;
    // 0.4123 appears in the line as 0.412, rounded to three decimals.
    e.seconds = 0.4123;
    return e;
}

TEST(StationRecordLine, IsOneJsonLineWhosePassReadsBack) {
    // Keys come out in a fixed order, a failure reads "result": "fail", and the line ends with
    // exactly one "\n".
    EXPECT_EQ(vk::stationRecordLine(entry("1234", false)),
              "{\"time\": \"2026-12-17T08:01:02Z\", \"station\": \"line-2\", \"serial\": "
              "\"1234\", \"path\": \"/dev/hidraw3\", \"vendor_id\": 1240, \"product_id\": 66, "
              "\"format\": "
              "\"motor.vkf\", \"snapshot\": \"motor-1.fmc\", \"snapshot_sha256\": \"" +
                  std::string(64, 'a') +
                  "\", \"result\": \"fail\", \"blocks\": 15, \"failed_blocks\": [23, 24], "
                  "\"verify\": true, \"seconds\": 0.412}\n");
    // A serial is any text a board reports: quotes, backslashes, line ends and other scripts
    // come back as they went in, and the line stays one line.
    for (const std::string serial : {"1234", "a\"b\\c", "line\nend", "Größe-✓", "tab\there"}) {
        SCOPED_TRACE(serial);
        const std::string line = vk::stationRecordLine(entry(serial, true));
        // The only line end is the last character, so a line end inside the serial must have been
        // escaped.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        const auto pass = vk::recordedPass(line);
        ASSERT_TRUE(pass.has_value());
        EXPECT_EQ(pass->serial, serial);
        EXPECT_EQ(pass->time, "2026-12-17T08:01:02Z");
        EXPECT_EQ(pass->path, "/dev/hidraw3");
    }
}

// Returns no pass for a failure, an empty serial, a torn line, trailing text after the object, or
// an object missing a comma.
TEST(StationRecordLine, OnlyAWholePassLineWithASerialIsAPass) {
    const std::string pass = vk::stationRecordLine(entry("1234", true));
    const std::vector<std::string> noPass{
        vk::stationRecordLine(entry("1234", false)), // a failure
        vk::stationRecordLine(entry("", true)),      // a board without a serial
        pass.substr(0, pass.size() / 2),             // torn
        pass.substr(0, pass.size() - 2),             // torn just before its end
        "",
        "not json",
        "{\"serial\": \"1\", \"result\": \"pass\"} trailing",
        "{\"serial\": \"1\" \"result\": \"pass\"}",
    };
    for (const std::string& line : noPass) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(vk::recordedPass(line).has_value());
    }
    // A final line without its line end still counts when it is otherwise whole.
    EXPECT_TRUE(vk::recordedPass(pass.substr(0, pass.size() - 1)).has_value()); // no line end
}

TEST(StationRecordFile, AppendsWholeSyncedLinesAndEndsATornLineFirst) {
    vk::test::TempFolder folder;
    const std::string path = folder.file("record.jsonl");
    const std::string earlier = vk::stationRecordLine(entry("1", true));
    // The first 30 characters of a line, with no line end, left as a crash would leave it.
    const std::string torn = vk::stationRecordLine(entry("2", true)).substr(0, 30);
    writeFile(path, earlier + torn);
    {
        vk::StationRecordFile record(path);
        // Only serial "1" counts, because the torn line is no pass.
        ASSERT_EQ(record.passes().size(), 1u);
        EXPECT_EQ(record.passes().at("1").path, "/dev/hidraw3");
        record.append(vk::stationRecordLine(entry("3", true)));
        record.append(vk::stationRecordLine(entry("4", false)));
        // Passes grow as lines are appended, without reading the file again.
        EXPECT_EQ(record.passes().count("3"), 1u); // kept as boards pass
        EXPECT_EQ(record.passes().count("4"), 0u);
    }
    // A "\n" is written after the torn text before the first new line, so the new line does not
    // join the torn one and can still be read.
    EXPECT_EQ(readFile(path), earlier + torn + "\n" + vk::stationRecordLine(entry("3", true)) +
                                  vk::stationRecordLine(entry("4", false)));
    // Read again, the file holds the passes of both runs.
    EXPECT_EQ(vk::StationRecordFile(path).passes().size(), 2u);
}

TEST(StationRecordFile, FailuresToOpenAreReported) {
    vk::test::TempFolder folder;
    // Opening fails in the constructor when the parent folder is missing.
    EXPECT_THROW(vk::StationRecordFile(folder.file("missing/record.jsonl")), vk::IoError);
    EXPECT_THROW(vk::StationRecordFile(folder.dir()), vk::IoError); // a folder
}

TEST(StationRecordFile, FailuresToWriteAreReported) {
#ifdef _WIN32
    GTEST_SKIP() << "a full device and a file size limit are POSIX things";
#else
    vk::test::TempFolder folder;
    // /dev/full opens but refuses each write. A pass is only recorded once its line is written, so
    // passes stay empty.
    vk::StationRecordFile full("/dev/full");
    EXPECT_THROW(full.append(vk::stationRecordLine(entry("1", true))), vk::IoError);
    EXPECT_TRUE(full.passes().empty());

    // A line cut short by the size limit (EFBIG, as a full disk cuts it): the next line starts
    // on a line of its own.
    const std::string path = folder.file("limited.jsonl");
    const std::string first = vk::stationRecordLine(entry("1", true));
    vk::StationRecordFile record(path);
    {
        // The size limit leaves room for the first line and 10 bytes of the second, so the second
        // append is cut short and throws.
        const vk::test::FileSizeLimit limit(first.size() + 10);
        record.append(first);
        EXPECT_THROW(record.append(vk::stationRecordLine(entry("2", true))), vk::IoError);
    }
    EXPECT_EQ(record.passes().count("2"), 0u);
    record.append(vk::stationRecordLine(entry("3", true)));
    const std::string text = readFile(path);
    EXPECT_EQ(text.substr(text.size() - first.size() - 1),
              "\n" + vk::stationRecordLine(entry("3", true)));
    // Parsing the whole file skips the cut line and finds "3".
    EXPECT_TRUE(vk::recordedPasses(readFile(path)).count("3"));
#endif
}

TEST(StationOptions, CommandLine) {
    using Args = std::vector<std::string>;
    const Args base{"--format", "f.vkf", "--in", "s.fmc"};
    // Copies the required --format and --in and appends `extra`.
    const auto with = [&](Args extra) {
        Args all = base;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const auto options = vk::parseStationOptions(
        with({"-d/docs", "--verify", "--fast", "--record", "r.jsonl", "--count", "3", "--again",
              "--tcp", "127.0.0.1:1", "--tcp", "[::1]:2"}));
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->documents, "/docs");
    EXPECT_TRUE(options->verify && options->fast && options->again);
    EXPECT_EQ(options->record, "r.jsonl");
    EXPECT_EQ(options->count, 3);
    ASSERT_EQ(options->tcp.size(), 2u);
    EXPECT_EQ(options->tcp[1].host, "::1");
    EXPECT_EQ(options->tcp[1].port, 2);

    // Each of these throws: a missing --in or --format, a count of 0 or "x", port 0, the same
    // --tcp twice, an empty --record, or an unknown option.
    for (const Args& wrong :
         {Args{"--format", "f.vkf"}, Args{"--in", "s.fmc"}, with({"--count", "0"}),
          with({"--count", "x"}), with({"--tcp", "127.0.0.1:0"}),
          with({"--tcp", "h:1", "--tcp", "h:1"}), with({"--record", ""}), with({"--partial"})}) {
        SCOPED_TRACE(::testing::PrintToString(wrong));
        EXPECT_THROW(vk::parseStationOptions(wrong), vk::UsageError);
    }
}

} // namespace
