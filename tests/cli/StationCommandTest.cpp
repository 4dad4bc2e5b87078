// "velmarko station" on virtual boards (VELMARKO_HID_SIM, plugged and unplugged by rewriting
// the boards' file while the station runs) and on boards behind TCP (the board simulator on
// loopback): every board configured once per plug-in and read back, a board that leaves during
// its write, duplicate serials, the record and its failures, a stop with boards in progress.
#include "cli/StationCommand.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/SimulatedBoardsFile.h"
#include "tests/support/StationBoards.h"
#include "tests/support/TestFiles.h"

#include "base/IoError.h"
#include "sim/BoardServer.h"
#include "station/StationRecordOpening.h"
#include "tests/support/PostgresServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vk::test::linesOf;
using vk::test::readFile;
using vk::test::writeFile;
using namespace vk::test::station;

constexpr int kWaitMs = 30000;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// The lines that begin with `start`.
std::vector<std::string> linesStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text))
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

QJsonObject json(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    return document.object();
}

class StationCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::test::ensureCoreApplication();
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() /
                ("vk-station-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_dir / "docs");
        writeFile(path("board.vkf"), formatText(300, 42, 7));
        writeFile(path("station.vkf"), formatText(100, 10, 5));
        writeFile(path("good.fmc"), kSnapshot);
        // For boards that answer late: 100 ms for each answer.
        writeFile(path("slow.vkf"), formatText(100, 10, 5, 100));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Plugs exactly these boards.
    void plug(const std::vector<std::string>& boards) {
        vk::test::plugBoards(path("boards.json"), boards);
    }

    vk::EnvironmentLookup environment() const {
        return vk::test::environmentWithBoards(m_dir.string(), path("boards.json"));
    }

    std::vector<std::string> args(std::vector<std::string> extra,
                                  const std::string& format = "station.vkf") const {
        std::vector<std::string> all{"-d",         path("docs"), "--format",
                                     path(format), "--in",       path("good.fmc")};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    // Runs the station in this process; each step's action runs once its text has appeared on
    // standard output, the steps in order.
    struct Step {
        std::string after;
        std::function<void()> action;
    };
    Outcome station(const std::vector<std::string>& arguments, std::vector<Step> steps = {}) {
        std::ostringstream out, err;
        std::size_t next = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            while (next < steps.size() && out.str().find(steps[next].after) != std::string::npos)
                steps[next++].action();
        });
        QElapsedTimer clock;
        clock.start();
        bool stopped = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A broken station must not hold the tests: it is stopped as Ctrl+C stops it.
            if (!stopped && clock.elapsed() > kWaitMs) {
                stopped = true;
                ADD_FAILURE() << "the station did not end";
                std::raise(SIGINT);
            }
        });
        watch.start(5);
        Outcome outcome;
        outcome.code = vk::runStationCommand(arguments, environment(), out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        EXPECT_EQ(next, steps.size()) << "steps not taken\n" << outcome.out << outcome.err;
        return outcome;
    }

    std::filesystem::path m_dir;
};

TEST_F(StationCommandTest, BoardsPresentAndPluggedInAreEachConfiguredOnceAndReadBack) {
    plug({board("a", "1001"), board("b", "1002")});
    // Once the first two passed: a third board comes; the two stay plugged in. Then the first
    // leaves and comes back: plugged in again, it is a new board (--again: its serial passed).
    const Outcome outcome =
        station(args({"--verify", "--record", path("record.jsonl"), "--count", "4", "--again"}),
                {{"[2 passed",
                  [&] {
                      plug({board("a", "1001"), board("b", "1002"), board("c", "1003")});
                  }},
                 {"[3 passed",
                  [&] {
                      plug({board("b", "1002"), board("c", "1003")});
                  }},
                 {"[3 passed", [&] {
                      // The station must see the board gone before it comes back.
                      vk::test::waitFor([] { return false; }, 300);
                      plug({board("b", "1002"), board("c", "1003"), board("a", "1001")});
                  }}});
    EXPECT_EQ(outcome.code, 0) << outcome.out << outcome.err;
    const std::vector<std::string> passes = linesStarting(outcome.out, "PASS ");
    ASSERT_EQ(passes.size(), 4u) << outcome.out << outcome.err;
    EXPECT_TRUE(linesStarting(outcome.out, "FAIL ").empty());
    std::vector<std::string> serials;
    for (const std::string& line : passes) {
        EXPECT_NE(line.find(" 3 blocks "), std::string::npos) << line;
        serials.push_back(line.substr(line.find("(serial ") + 8, 4));
    }
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, (std::vector<std::string>{"1001", "1001", "1002", "1003"}));
    EXPECT_NE(outcome.out.find("[4 passed, 0 failed]"), std::string::npos);

    // One record line per board, each a whole JSON object; the snapshot named by its bytes.
    const std::vector<std::string> records = linesOf(readFile(path("record.jsonl")));
    ASSERT_EQ(records.size(), 4u);
    const std::string sha256 =
        QCryptographicHash::hash(QByteArray::fromStdString(kSnapshot), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    for (const std::string& line : records) {
        const QJsonObject record = json(line);
        EXPECT_EQ(record["result"].toString(), "pass");
        EXPECT_EQ(record["blocks"].toInt(), 3);
        EXPECT_EQ(record["failed_blocks"].toArray().size(), 0);
        EXPECT_TRUE(record["verify"].toBool());
        EXPECT_EQ(record["vendor_id"].toInt(), 0x04D8);
        EXPECT_EQ(record["product_id"].toInt(), 0x0042);
        EXPECT_EQ(record["format"].toString(), "station.vkf");
        EXPECT_EQ(record["snapshot"].toString(), "good.fmc");
        EXPECT_EQ(record["snapshot_sha256"].toString().toStdString(), sha256);
        EXPECT_TRUE(record["path"].toString().startsWith("sim/"));
        EXPECT_TRUE(record["time"].toString().endsWith("Z"));
    }
}

TEST_F(StationCommandTest, BoardLeavingDuringItsWriteFailsWithWhatWasDoneAndTheOthersPass) {
    // The board unplugs itself on taking its second request: block $01 is confirmed, $02 was
    // sent and never confirmed, $03 never sent.
    plug({board("a", "1001"), board("gone", "1002", "\"removed_after\": 2"), board("c", "1003")});
    const Outcome outcome =
        station(args({"--verify", "--record", path("record.jsonl"), "--count", "3"}));
    EXPECT_EQ(outcome.code, 1) << outcome.out << outcome.err;
    EXPECT_EQ(linesStarting(outcome.out, "PASS ").size(), 2u) << outcome.out;
    const std::vector<std::string> failures = linesStarting(outcome.out, "FAIL ");
    ASSERT_EQ(failures.size(), 1u) << outcome.out;
    EXPECT_NE(failures[0].find("Controller (serial 1002) left during the write"), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[0].find("blocks confirmed by the board: $01"), std::string::npos);
    EXPECT_NE(failures[0].find("blocks never sent: $03"), std::string::npos);
    EXPECT_NE(outcome.out.find("[2 passed, 1 failed]"), std::string::npos);

    bool recorded = false;
    for (const std::string& line : linesOf(readFile(path("record.jsonl")))) {
        const QJsonObject record = json(line);
        if (record["serial"].toString() != "1002")
            continue;
        recorded = true;
        EXPECT_EQ(record["result"].toString(), "fail");
        EXPECT_EQ(record["blocks"].toInt(), 1);
        EXPECT_EQ(record["failed_blocks"].toArray(), (QJsonArray{2, 3}));
    }
    EXPECT_TRUE(recorded);
}

TEST_F(StationCommandTest, BoardUnpluggedDuringItsWriteFailsWithEveryBlockAccountedFor) {
    // The slow board answers 40 ms late; it is unplugged (the boards' file rewritten without
    // it) once the quick one has passed, while it is still writing its three blocks.
    plug({board("quick", "1001"), board("slow", "1002", "\"answer_delay_ms\": 40")});
    const Outcome outcome =
        station(args({"--record", path("record.jsonl"), "--fast", "--count", "2"}, "slow.vkf"),
                {{"PASS Controller (serial 1001)", [&] { plug({board("quick", "1001")}); }}});
    EXPECT_EQ(outcome.code, 1) << outcome.out << outcome.err;
    const std::vector<std::string> failures = linesStarting(outcome.out, "FAIL ");
    ASSERT_EQ(failures.size(), 1u) << outcome.out;
    // How far its write got depends on how fast the quick board passed; what it did and did
    // not do is said either way.
    EXPECT_EQ(failures[0].rfind("FAIL Controller (serial 1002) left during the write (the board "
                                "is gone): blocks ",
                                0),
              0u)
        << failures[0];
    // What the record says was done and not done adds up to the three blocks.
    bool recorded = false;
    for (const std::string& line : linesOf(readFile(path("record.jsonl")))) {
        const QJsonObject record = json(line);
        if (record["serial"].toString() == "1002") {
            recorded = true;
            EXPECT_EQ(record["result"].toString(), "fail");
            EXPECT_EQ(record["blocks"].toInt() + record["failed_blocks"].toArray().size(), 3);
        }
    }
    EXPECT_TRUE(recorded);
}

TEST_F(StationCommandTest, BoardsOfOneSerialAreConfiguredByPathUntilTheSerialPassed) {
    // Two boards of one serial at the start are two boards; a third of that serial, plugged in
    // after they passed, is skipped by its serial and told so; the other board still counts.
    plug({board("a", "7"), board("b", "7")});
    const Outcome outcome =
        station(args({"--record", path("record.jsonl"), "--count", "3"}),
                {{"[2 passed",
                  [&] {
                      plug({board("a", "7"), board("b", "7"), board("c", "7")});
                  }},
                 {"SKIP ", [&] {
                      plug({board("a", "7"), board("b", "7"), board("c", "7"), board("d", "8")});
                  }}});
    EXPECT_EQ(outcome.code, 0) << outcome.out << outcome.err;
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 7)").size(), 2u) << outcome.out;
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 8)").size(), 1u) << outcome.out;
    const std::vector<std::string> skips = linesStarting(outcome.out, "SKIP ");
    ASSERT_EQ(skips.size(), 1u) << outcome.out;
    EXPECT_NE(skips[0].find("Controller (serial 7): passed before, "), std::string::npos);
    EXPECT_NE(skips[0].find(" at sim/"), std::string::npos) << skips[0];
    EXPECT_NE(skips[0].find("--again configures it again"), std::string::npos);

    std::vector<QString> paths;
    for (const std::string& line : linesOf(readFile(path("record.jsonl"))))
        if (json(line)["serial"].toString() == "7")
            paths.push_back(json(line)["path"].toString());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<QString>{"sim/a", "sim/b"}));
}

TEST_F(StationCommandTest, SerialThatPassedBeforeIsSkippedUnlessAgain) {
    // An earlier run's record: serial 1001 passed; the file ends in a torn line.
    const std::string earlier =
        "{\"time\": \"2026-12-17T08:01:02Z\", \"serial\": \"1001\", \"path\": \"sim/old\", "
        "\"result\": \"pass\"}\n";
    const std::string torn = "{\"time\": \"2026-12-17T08:02:00Z\", \"serial\": \"10";
    writeFile(path("record.jsonl"), earlier + torn);
    plug({board("a", "1001"), board("b", "1002")});

    const Outcome first = station(args({"--record", path("record.jsonl"), "--count", "1"}));
    EXPECT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_EQ(linesStarting(first.out, "SKIP Controller (serial 1001): passed before, "
                                       "2026-12-17T08:01:02Z at sim/old; --again configures it "
                                       "again")
                  .size(),
              1u)
        << first.out;
    EXPECT_EQ(linesStarting(first.out, "PASS Controller (serial 1002)").size(), 1u) << first.out;

    const Outcome again =
        station(args({"--record", path("record.jsonl"), "--count", "2", "--again"}));
    EXPECT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_EQ(linesStarting(again.out, "PASS ").size(), 2u) << again.out;
    EXPECT_TRUE(linesStarting(again.out, "SKIP ").empty()) << again.out;

    // The earlier lines stay as they were; the torn one got its line end before the next.
    const std::string record = readFile(path("record.jsonl"));
    ASSERT_EQ(record.rfind(earlier + torn + "\n{", 0), 0u) << record;
    const std::vector<std::string> lines = linesOf(record);
    ASSERT_EQ(lines.size(), 5u) << record;
    for (std::size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(json(lines[i])["result"].toString(), "pass");
}

TEST_F(StationCommandTest, FilesThatStopTheStationBeforeAnyBoardIsTouched) {
    plug({board("a", "1001")});
    writeFile(path("short.fmc"), "$01, 1, 0,\"Speed\",500\r\n"); // no Limit, Boost
    writeFile(path("wide.fmc"), "$01, 1, 0,\"Speed\",5000\r\n$02, 1, 0,\"Limit\",60\r\n"
                                "$03, 1, 0,\"Boost\",20\r\n"); // out of range
    writeFile(path("labels.fmc"), "$01, 1, 0,\"Ramp\",500\r\n$02, 1, 0,\"Limit\",60\r\n"
                                  "$03, 1, 0,\"Boost\",20\r\n");
    struct Case {
        std::string snapshot;
        std::string record;
        int code;
        std::string said;
    };
    const std::vector<Case> cases{
        {"short.fmc", "record.jsonl", 2, "velmarko write would refuse"},
        {"wide.fmc", "record.jsonl", 2, "lies outside its range"},
        {"labels.fmc", "record.jsonl", 2, "\"Ramp\" in the file"},
        {"missing.fmc", "record.jsonl", 2, "missing.fmc"},
        {"good.fmc", "no-such-folder/record.jsonl", 3, "Cannot open record file"},
        {"good.fmc", "station.vkf", 2, "is the format file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot + " " + c.record);
        std::vector<std::string> arguments{"-d",       path("docs"),
                                           "--format", path("station.vkf"),
                                           "--in",     path(c.snapshot),
                                           "--record", path(c.record),
                                           "--count",  "1"};
        std::ostringstream out, err;
        EXPECT_EQ(vk::runStationCommand(arguments, environment(), out, err), c.code);
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), ""); // not even waiting
    }
    // No board was written to: the first run that may touch it finds the board's values.
    EXPECT_FALSE(std::filesystem::exists(path("docs/velmarkoset.log")));
}

TEST_F(StationCommandTest, RecordThatCannotBeWrittenStartsNoNewBoard) {
#ifdef _WIN32
    GTEST_SKIP() << "a device that is always full (/dev/full) is a POSIX thing";
#else
    // The first board ends quickly (answer-driven, it waits for no tick); the second is still
    // writing when the record fails, so it finishes and is tried; the third, plugged in after
    // the failure, is never started.
    plug({board("a", "1001"), board("slow", "1002", "\"answer_delay_ms\": 40")});
    const Outcome outcome =
        station(args({"--record", "/dev/full", "--fast"}, "slow.vkf"),
                {{"PASS Controller (serial 1001)", [&] {
                      plug({board("a", "1001"), board("slow", "1002", "\"answer_delay_ms\": 40"),
                            board("c", "1003")});
                  }}});
    EXPECT_EQ(outcome.code, 3) << outcome.out << outcome.err;
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 1001)").size(), 1u);
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 1002)").size(), 1u)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("1003"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("no new board is started"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Controller (serial 1002) is not recorded"), std::string::npos);
#endif
}

TEST_F(StationCommandTest, TwoBoardsBehindTcpOneAnsweringLate) {
    vk::BoardServer first;
    ASSERT_TRUE(first.listen("127.0.0.1", 0));
    // A free port for the second, which starts listening only later: until then its
    // connections are refused, which is no failure.
    uint16_t latePort = 0;
    {
        vk::BoardServer probe;
        ASSERT_TRUE(probe.listen("127.0.0.1", 0));
        latePort = probe.serverPort();
    }
    vk::BoardServer late;
    const std::string firstEndpoint = "127.0.0.1:" + std::to_string(first.serverPort());
    const std::string lateEndpoint = "127.0.0.1:" + std::to_string(latePort);
    const Outcome outcome = station(
        args({"--verify", "--record", path("record.jsonl"), "--count", "2", "--tcp", firstEndpoint,
              "--tcp", lateEndpoint}),
        {{"PASS TCP " + firstEndpoint, [&] { ASSERT_TRUE(late.listen("127.0.0.1", latePort)); }}});
    EXPECT_EQ(outcome.code, 0) << outcome.out << outcome.err;
    EXPECT_EQ(
        linesStarting(outcome.out, "PASS TCP " + firstEndpoint + " (no serial) 3 blocks").size(),
        1u)
        << outcome.out;
    EXPECT_EQ(
        linesStarting(outcome.out, "PASS TCP " + lateEndpoint + " (no serial) 3 blocks").size(), 1u)
        << outcome.out;
    // Both boards hold the snapshot's values.
    for (const vk::BoardServer* server : {&first, &late}) {
        EXPECT_EQ(server->model().block(1)[0] * 256 + server->model().block(1)[1], 500);
        EXPECT_EQ(server->model().block(2)[0], 60);
        EXPECT_EQ(server->model().block(3)[0], 20);
    }
    for (const std::string& line : linesOf(readFile(path("record.jsonl")))) {
        EXPECT_EQ(json(line)["serial"].toString(), "");
        EXPECT_EQ(json(line)["result"].toString(), "pass");
    }
}

// A board that keeps nothing and answers every request, writes included, as a read of zeros
// confirms no block: it fails, and the record says so.
TEST_F(StationCommandTest, BoardThatAnswersEveryRequestAsAReadFails) {
    vk::BoardSettings settings;
    settings.failures = {vk::BoardFailure::NoStore, vk::BoardFailure::ReadFlagAlways};
    vk::BoardServer server(settings);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    const std::string endpoint = "127.0.0.1:" + std::to_string(server.serverPort());
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "answer-driven" : "tick-driven");
        std::filesystem::remove(path("record.jsonl"));
        std::vector<std::string> extra{"--verify", "--record", path("record.jsonl"), "--count", "1",
                                       "--tcp",    endpoint};
        if (fast)
            extra.push_back("--fast");
        const Outcome outcome = station(args(extra));
        EXPECT_NE(outcome.code, 0) << outcome.out << outcome.err;
        EXPECT_TRUE(linesStarting(outcome.out, "PASS ").empty()) << outcome.out;
        EXPECT_EQ(linesStarting(outcome.out, "FAIL TCP " + endpoint +
                                                 " (no serial) blocks $01 $02 $03 not confirmed")
                      .size(),
                  1u)
            << outcome.out;
        const std::vector<std::string> lines = linesOf(readFile(path("record.jsonl")));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(json(lines[0])["result"].toString(), "fail");
        EXPECT_EQ(server.model().block(1)[0], 0);
    }
}

// What a board or a record says is printed with its control characters escaped: a serial with
// a line end does not split the line, and a record line without a time says so.
TEST_F(StationCommandTest, BoardTextsArePrintedWithControlCharactersEscaped) {
    writeFile(path("record.jsonl"), "{\"serial\": \"10\\n01\", \"result\": \"pass\"}\n");
    plug({board("a", "10\\n01"), board("b", "10\\u001b[2J02")});
    const Outcome outcome = station(args({"--record", path("record.jsonl"), "--count", "1"}));
    EXPECT_EQ(outcome.code, 0) << outcome.out << outcome.err;
    EXPECT_EQ(linesStarting(outcome.out, "SKIP Controller (serial 10\\x0A01): passed before, at "
                                         "an unknown time; --again configures it again")
                  .size(),
              1u)
        << outcome.out;
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 10\\x1B[2J02)").size(), 1u)
        << outcome.out;
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos);
}

// The record names by its hash the very snapshot that was written, also while the file is
// replaced again and again as the station starts.
TEST_F(StationCommandTest, RecordNamesTheSnapshotThatWasWritten) {
    const std::string other = "$01, 1, 0,\"Speed\",700\r\n$02, 1, 0,\"Limit\",70\r\n"
                              "$03, 1, 0,\"Boost\",30\r\n";
    const auto sha = [](const std::string& text) {
        return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    };
    const std::map<std::string, int> speedOf{{sha(kSnapshot), 500}, {sha(other), 700}};
    vk::BoardServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    const std::string endpoint = "127.0.0.1:" + std::to_string(server.serverPort());
    std::atomic<bool> done{false};
    std::thread replacer([&] {
        for (int i = 0; !done; ++i) {
            const std::string next = path("next.fmc");
            writeFile(next, i % 2 ? kSnapshot : other);
            // On Windows a file the station has open cannot be replaced: the next turn tries
            // again.
            std::error_code busy;
            std::filesystem::rename(next, path("good.fmc"), busy);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // The replacing stops with the test, also when an assertion ends it early.
    struct StopReplacing {
        std::atomic<bool>& done;
        std::thread& replacer;
        ~StopReplacing() {
            done = true;
            replacer.join();
        }
    } const stopReplacing{done, replacer};
    for (int run = 0; run < 60; ++run) {
        std::filesystem::remove(path("record.jsonl"));
        const Outcome outcome = station(
            args({"--record", path("record.jsonl"), "--count", "1", "--fast", "--tcp", endpoint}));
#ifdef _WIN32
        // On Windows a file cannot be opened in the moment it is replaced: the station stops
        // before any board, saying so, and the run is made again.
        if (outcome.code == 2 && outcome.err.find("Permission denied") != std::string::npos) {
            --run;
            continue;
        }
#endif
        ASSERT_EQ(outcome.code, 0) << outcome.out << outcome.err;
        const std::vector<std::string> lines = linesOf(readFile(path("record.jsonl")));
        ASSERT_EQ(lines.size(), 1u);
        const auto speed = speedOf.find(json(lines[0])["snapshot_sha256"].toString().toStdString());
        ASSERT_NE(speed, speedOf.end()) << lines[0];
        EXPECT_EQ(server.model().block(1)[0] * 256 + server.model().block(1)[1], speed->second)
            << "run " << run;
    }
}

TEST_F(StationCommandTest, CtrlCLetsTheBoardsInProgressFinishAndBeRecorded) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no Ctrl+C to send to another process";
#else
    // Slow boards: each answer 30 ms late, so that the stop comes while they write.
    plug({board("a", "1001", "\"answer_delay_ms\": 30"),
          board("b", "1002", "\"answer_delay_ms\": 30")});
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.string()));
    env.insert("VELMARKO_HID_SIM", QString::fromStdString(path("boards.json")));
    process.setProcessEnvironment(env);
    QStringList arguments;
    for (const std::string& arg : args({"--verify", "--record", path("record.jsonl")}, "slow.vkf"))
        arguments << QString::fromStdString(arg);
    process.start(VK_VELMARKO_PROGRAM, QStringList{"station"} + arguments);
    ASSERT_TRUE(process.waitForStarted(kWaitMs));
    // The boards are writing once the cycle has logged its first lines.
    ASSERT_TRUE(vk::test::waitFor([&] { return readFile(path("docs/velmarkoset.log")).size() > 0; },
                                  kWaitMs));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(
        vk::test::waitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs));
    const std::string out = process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << out << err;
    EXPECT_EQ(linesStarting(out, "PASS ").size(), 2u) << out << err;
    EXPECT_NE(err.find("stopping: no new board is started"), std::string::npos) << err;
    EXPECT_EQ(linesOf(readFile(path("record.jsonl"))).size(), 2u);
#endif
}

// One server for the whole program: starting one takes a second or two.
vk::test::PostgresServer& postgres() {
    static vk::test::PostgresServer server;
    return server;
}

// The stations of a line share one database: two stations, each with the same four serials
// plugged in, configure each serial once between them; the other station skips it.
TEST_F(StationCommandTest, TwoStationsOnOneDatabaseConfigureEachSerialOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no Ctrl+C to send to another process";
#else
    std::vector<std::string> sources;
    if (vk::sqliteRecordsBuilt())
        sources.push_back("sqlite:" + path("line.db"));
    if (vk::postgresqlRecordsBuilt() && postgres().problem().empty())
        sources.push_back(postgres().database("two_stations"));
    if (sources.empty())
        GTEST_SKIP() << "no database record in this build, or " << postgres().problem();
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        std::vector<std::unique_ptr<QProcess>> stations;
        for (const std::string name : {"one", "two"}) {
            // Each station has boards of its own, with the same serials.
            const std::string boards = path("boards-" + name + ".json");
            std::vector<std::string> list;
            for (const std::string serial : {"4001", "4002", "4003", "4004"})
                list.push_back(board(name + serial, serial));
            vk::test::plugBoards(boards, list);
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", QString::fromStdString(m_dir.string()));
            env.insert("VELMARKO_HID_SIM", QString::fromStdString(boards));
            process->setProcessEnvironment(env);
            QStringList arguments{"station"};
            for (const std::string& arg :
                 args({"--record", source, "--station-name", "station-" + name}))
                arguments << QString::fromStdString(arg);
            process->start(VK_VELMARKO_PROGRAM, arguments);
            ASSERT_TRUE(process->waitForStarted(kWaitMs));
            stations.push_back(std::move(process));
        }
        // Both end once the record holds the four serials (each station is stopped as Ctrl+C
        // stops it).
        EXPECT_TRUE(vk::test::waitFor(
            [&] {
                try {
                    return vk::openStationRecord(source, vk::StationRecordUse::Reading)
                               ->query({})
                               .size() >= 4;
                } catch (const vk::IoError&) {
                    return false;
                }
            },
            kWaitMs));
        std::string out;
        for (auto& process : stations) {
            ::kill(static_cast<pid_t>(process->processId()), SIGINT);
            ASSERT_TRUE(vk::test::waitFor([&] { return process->state() == QProcess::NotRunning; },
                                          kWaitMs));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            out += process->readAllStandardOutput().toStdString();
        }
        std::multiset<std::string> passed;
        for (const std::string& line : linesStarting(out, "PASS "))
            passed.insert(line.substr(line.find("(serial ") + 8, 4));
        EXPECT_EQ(passed, (std::multiset<std::string>{"4001", "4002", "4003", "4004"})) << out;
        // The other station said why it left each serial alone.
        EXPECT_EQ(linesStarting(out, "SKIP ").size(), 4u) << out;
        for (const std::string& line : linesStarting(out, "SKIP "))
            EXPECT_TRUE(line.find(": in progress at station-") != std::string::npos ||
                        line.find(": passed at station-") != std::string::npos)
                << line;
        const auto entries =
            vk::openStationRecord(source, vk::StationRecordUse::Reading)->query({});
        ASSERT_EQ(entries.size(), 4u);
        for (const vk::StationRecordEntry& entry : entries)
            EXPECT_TRUE(entry.station == "station-one" || entry.station == "station-two");
    }
#endif
}

TEST_F(StationCommandTest, SecondStationOnOneRecordFileIsRefusedBeforeAnyBoard) {
    plug({board("a", "1001")});
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.string()));
    env.insert("VELMARKO_HID_SIM", QString::fromStdString(path("boards.json")));
    first.setProcessEnvironment(env);
    QStringList arguments{"station"};
    for (const std::string& arg : args({"--record", path("record.jsonl")}))
        arguments << QString::fromStdString(arg);
    first.start(VK_VELMARKO_PROGRAM, arguments);
    ASSERT_TRUE(first.waitForStarted(kWaitMs));
    std::string firstOut;
    ASSERT_TRUE(vk::test::waitFor(
        [&] {
            firstOut += first.readAllStandardOutput().toStdString();
            return firstOut.find("PASS ") != std::string::npos;
        },
        kWaitMs));

    std::ostringstream out, err;
    EXPECT_EQ(
        vk::runStationCommand(args({"--record", path("record.jsonl")}), environment(), out, err),
        3);
    EXPECT_NE(err.str().find("is in use by another station"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");

#ifdef _WIN32
    // Windows has no Ctrl+C to send to another process: the first station is ended outright.
    first.kill();
    ASSERT_TRUE(vk::test::waitFor([&] { return first.state() == QProcess::NotRunning; }, kWaitMs));
#else
    ::kill(static_cast<pid_t>(first.processId()), SIGINT);
    ASSERT_TRUE(vk::test::waitFor([&] { return first.state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(linesOf(readFile(path("record.jsonl"))).size(), 1u);
#endif
}

TEST_F(StationCommandTest, DatabaseGoneDuringARunKeepsTheLinesInALocalFile) {
    if (!vk::postgresqlRecordsBuilt() || !postgres().problem().empty())
        GTEST_SKIP() << "no PostgreSQL record: " << postgres().problem();
    const std::string source = postgres().database("gone_during_run");
    // As with a full disk: the first board ends quickly, the second is still writing when the
    // database goes; the third, plugged in after, is never started.
    plug({board("a", "1001"), board("slow", "1002", "\"answer_delay_ms\": 40")});
    const Outcome outcome =
        station(args({"--record", source, "--fast"}, "slow.vkf"),
                {{"PASS Controller (serial 1001)", [&] {
                      postgres().stop();
                      plug({board("a", "1001"), board("slow", "1002", "\"answer_delay_ms\": 40"),
                            board("c", "1003")});
                  }}});
    postgres().start();
    EXPECT_EQ(outcome.code, 3) << outcome.out << outcome.err;
    EXPECT_EQ(linesStarting(outcome.out, "PASS Controller (serial 1002)").size(), 1u)
        << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("1003"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("no new board is started"), std::string::npos) << outcome.err;
    const std::string kept = "Controller (serial 1002) is not recorded: its line is kept in ";
    const std::size_t at = outcome.err.find(kept);
    ASSERT_NE(at, std::string::npos) << outcome.err;
    const std::string file =
        outcome.err.substr(at + kept.size(), outcome.err.find('\n', at) - at - kept.size());
    EXPECT_NE(file.find("record-unsent-"), std::string::npos);
    const std::vector<std::string> lines = linesOf(readFile(file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json(lines[0])["serial"].toString(), "1002");
    EXPECT_EQ(json(lines[0])["result"].toString(), "pass");
}

TEST_F(StationCommandTest, ClaimLeftByAKilledStationIsTakenOverOnceStale) {
    if (!vk::sqliteRecordsBuilt())
        GTEST_SKIP() << "sqlite: records are not in this build";
    const std::string source = "sqlite:" + path("line.db");
    // Station A writes a slow board of serial 5001 and is killed during its write: its claim
    // stays in the record.
    vk::test::plugBoards(path("boards-a.json"), {board("a", "5001", "\"answer_delay_ms\": 400")});
    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.string()));
    env.insert("VELMARKO_HID_SIM", QString::fromStdString(path("boards-a.json")));
    killed.setProcessEnvironment(env);
    std::filesystem::create_directories(path("docs-a"));
    QStringList arguments{"station"};
    for (const std::string& arg :
         {std::string("-d"), path("docs-a"), std::string("--format"), path("slow.vkf"),
          std::string("--in"), path("good.fmc"), std::string("--record"), source,
          std::string("--station-name"), std::string("station-a"), std::string("--fast")})
        arguments << QString::fromStdString(arg);
    killed.start(VK_VELMARKO_PROGRAM, arguments);
    ASSERT_TRUE(killed.waitForStarted(kWaitMs));
    ASSERT_TRUE(vk::test::waitFor(
        [&] { return readFile(path("docs-a/velmarkoset.log")).size() > 0; }, kWaitMs));
    killed.kill();
    ASSERT_TRUE(vk::test::waitFor([&] { return killed.state() == QProcess::NotRunning; }, kWaitMs));

    // Station B finds the serial in progress at A while the claim is younger than the limit
    // (the job's time limit and a minute)...
    plug({board("b", "5001")});
    const Outcome busy = station(args({"--record", source, "--station-name", "station-b"}),
                                 {{"SKIP ", [] { std::raise(SIGINT); }}});
    EXPECT_EQ(busy.code, 0) << busy.out << busy.err;
    EXPECT_EQ(
        linesStarting(busy.out, "SKIP Controller (serial 5001): in progress at station-a").size(),
        1u)
        << busy.out;
    EXPECT_TRUE(linesStarting(busy.out, "PASS ").empty());

    // ...and takes it over once it is older than the limit (here made short for the test: one
    // second), naming the station that left it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const vk::EnvironmentLookup base = environment();
    std::ostringstream out, err;
    const int code = vk::runStationCommand(
        args({"--record", source, "--station-name", "station-b", "--count", "1"}),
        [base](const std::string& name) {
            return name == "VELMARKO_TEST_CLAIM_LIMIT_S" ? std::string("1") : base(name);
        },
        out, err);
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_EQ(linesStarting(out.str(), "PASS Controller (serial 5001)").size(), 1u) << out.str();
    EXPECT_NE(err.str().find("station station-a"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("takes the board over"), std::string::npos) << err.str();
    const auto entries = vk::openStationRecord(source, vk::StationRecordUse::Reading)->query({});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].station, "station-b");
}

TEST_F(StationCommandTest, DatabaseThatCannotBeReachedStopsTheStationBeforeAnyBoard) {
    plug({board("a", "1001")});
    std::vector<std::pair<std::string, std::string>> cases;
    if (vk::postgresqlRecordsBuilt())
        cases.emplace_back("postgresql://line:s3cret@/production?host=" + path("no-server"),
                           "postgresql://line:***@/production");
    if (vk::sqliteRecordsBuilt())
        cases.emplace_back("sqlite:" + path("no-such-folder/line.db"), "sqlite:");
    if (cases.empty())
        GTEST_SKIP() << "no database record in this build";
    for (const auto& [source, named] : cases) {
        SCOPED_TRACE(source);
        std::ostringstream out, err;
        EXPECT_EQ(vk::runStationCommand(args({"--record", source, "--count", "1"}), environment(),
                                        out, err),
                  3);
        EXPECT_NE(err.str().find(named), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), ""); // not even waiting
    }
    EXPECT_FALSE(std::filesystem::exists(path("docs/velmarkoset.log")));
}

} // namespace
