// Timing of the production-line station: four simulated boards of 40 blocks each, answering
// 2 ms after each request (a full-speed board polled every 1 ms), configured and read back by
// one station, side by side in one run with one "write --verify" of one such board; then the
// station's threads and memory with four boards in progress, at the start and after 20 boards
// seen. Run by hand:
//
//   station_bench
//
// Both commands run as velmarko runs them (in this process, on its event loop): the format
// file parsed, the snapshot checked, the boards found through VELMARKO_HID_SIM's file, each
// board's session with its USB link and reading thread, the answer-driven cycle (--fast) with
// its log lines, the read back compared.
//
// Aims: the station takes at most 1.5 x the time of the one write; its threads and memory
// grow with the boards in progress, not with the boards seen.
#include "cli/ReadWriteCommand.h"
#include "cli/StationCommand.h"

#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBlocks = 40;
constexpr int kBoards = 4;
constexpr int kRuns = 5;
constexpr int kBatches = 6; // of kBoards boards each: the last batch comes after 20 boards seen

std::filesystem::path g_dir;

std::string path(const std::string& name) {
    return (g_dir / name).string();
}

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(path(name + ".new"), std::ios::binary | std::ios::trunc) << text;
    std::filesystem::rename(path(name + ".new"), path(name));
}

// Boards `first` to `first + count - 1`, each on its own path, answering 2 ms late.
void plug(int first, int count) {
    std::ostringstream text;
    text << "{\"devices\": [";
    for (int i = first; i < first + count; ++i)
        text << (i > first ? ",\n" : "\n") << "{\"vendor_id\": \"04D8\", \"product_id\": \"0042\", "
             << "\"product\": \"Controller\", \"serial\": \"" << 1000 + i
             << "\", \"format\": \"board.vkf\", \"path\": \"sim/" << i
             << "\", \"faults\": {\"answer_delay_ms\": 2}}";
    text << "\n]}\n";
    writeFile("boards.json", text.str());
}

vk::EnvironmentLookup environment() {
    return [](const std::string& name) {
        if (name == "HOME")
            return g_dir.string();
        return name == "VELMARKO_HID_SIM" ? path("boards.json") : std::string();
    };
}

// A line of /proc/self/status as a number ("Threads", "VmRSS" in kB).
long status(const std::string& key) {
    std::ifstream file("/proc/self/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

double writeMs() {
    std::ostringstream out, err;
    QElapsedTimer clock;
    clock.start();
    const int code =
        vk::runWriteCommand({"-d", path("docs"), "--format", path("station.vkf"), "--usb", "1",
                             "--in", path("snapshot.fmc"), "--verify", "--fast"},
                            environment(), out, err);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return code == 0 ? ms : -1;
}

// With `record`, each board's serial is claimed in it and its entry recorded there (--again:
// the serials come back each run).
double stationMs(const std::string& record = std::string()) {
    std::ostringstream out, err;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> args{
        "-d",       path("docs"), "--format", path("station.vkf"),    "--in", path("snapshot.fmc"),
        "--verify", "--fast",     "--count",  std::to_string(kBoards)};
    if (!record.empty())
        args.insert(args.end(), {"--record", record, "--again"});
    const int code = vk::runStationCommand(args, environment(), out, err);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return code == 0 && out.str().find("[4 passed, 0 failed]") != std::string::npos ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    g_dir =
        std::filesystem::temp_directory_path() / ("vk-station-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir / "docs");
    std::ostringstream format, snapshot;
    format << "!V$04D8\n!T100\n[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block) {
        format << ">" << block << "\nValue " << block << ":val2:1:0:30000:0\n";
        char line[64];
        std::snprintf(line, sizeof line, "$%02X, 1, 0,\"Value %d\",%d\r\n", block, block,
                      100 + block);
        snapshot << line;
    }
    writeFile("station.vkf", format.str());
    writeFile("board.vkf", format.str());
    writeFile("snapshot.fmc", snapshot.str());

    const double ideal = 2.0 * kBlocks * 2.0; // the write and the read back, 2 ms a request
    for (int run = 0; run < kRuns; ++run) {
        plug(0, 1);
        const double one = writeMs();
        plug(0, kBoards);
        const double four = stationMs();
        std::printf("write --verify of 1 board: %.1f ms (%.2f x %d x 2 ms); station of %d boards: "
                    "%.1f ms = %.2f x the one write (aim <= 1.5)\n",
                    one, one / ideal, 2 * kBlocks, kBoards, four, four / one);
    }
    // The same station with its record in a database: the claims and entries on the record's
    // thread.
    vk::test::PostgresServer postgres;
    std::vector<std::pair<std::string, std::string>> records{
        {"sqlite", "sqlite:" + path("record.db")}};
    if (postgres.problem().empty())
        records.emplace_back("postgresql", postgres.database("bench"));
    else
        std::printf("postgresql record skipped: %s\n", postgres.problem().c_str());
    for (const auto& [kind, record] : records)
        for (int run = 0; run < kRuns; ++run) {
            plug(0, 1);
            const double one = writeMs();
            plug(0, kBoards);
            const double four = stationMs(record);
            std::printf("%s record: write --verify of 1 board: %.1f ms; station of %d boards: "
                        "%.1f ms = %.2f x the one write (aim <= 1.5)\n",
                        kind.c_str(), one, kBoards, four, four / one);
        }

    // Batches of four boards, each plugged in once the batch before has ended: the threads and
    // memory with the first four in progress, and with the last four after 20 boards seen.
    plug(0, kBoards);
    std::ostringstream out, err;
    int batch = 0;
    long threadsFirst = 0, threadsLast = 0, rssFirst = 0, rssLast = 0;
    const long threadsBefore = status("Threads");
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const std::string text = out.str();
        const std::string done = "[" + std::to_string((batch + 1) * kBoards) + " passed";
        if (text.find(done) != std::string::npos && batch + 1 < kBatches) {
            ++batch;
            plug(batch * kBoards, kBoards);
            return;
        }
        const long threads = status("Threads");
        const long rss = status("VmRSS");
        if (batch == 0) {
            threadsFirst = std::max(threadsFirst, threads);
            rssFirst = std::max(rssFirst, rss);
        } else if (batch == kBatches - 1) {
            threadsLast = std::max(threadsLast, threads);
            rssLast = std::max(rssLast, rss);
        }
    });
    sample.start(2);
    const int code = vk::runStationCommand({"-d", path("docs"), "--format", path("station.vkf"),
                                            "--in", path("snapshot.fmc"), "--verify", "--fast",
                                            "--count", std::to_string(kBatches * kBoards)},
                                           environment(), out, err);
    sample.stop();
    std::printf("threads: %ld before the station; at most %ld with the first %d boards in "
                "progress, %ld with the last %d after %d boards seen; memory (VmRSS) %ld kB / "
                "%ld kB (exit %d)\n",
                threadsBefore, threadsFirst, kBoards, threadsLast, kBoards,
                (kBatches - 1) * kBoards, rssFirst, rssLast, code);
    std::printf("after the station: %ld threads, %ld kB\n", status("Threads"), status("VmRSS"));
    std::filesystem::remove_all(g_dir);
    return 0;
}
