// Timing of "velmarko read" against the simulated board on loopback TCP, run by hand:
//
//   read_bench [--quick]
//
// A read of 100 blocks costs 2 x 100 + 1 ticks when every answer comes within its tick: at
// "!T1" that is 201 ms, at the default 100 ms 20.1 s. The board runs in a thread of its own, as
// it would in a process of its own. Then the idle load of an event loop that runs the window's
// timers (100 ms and 1000 ms), as a share of one core. --quick leaves out the 100 ms read.
#include "cli/ReadWriteCommand.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kBlocks = 100;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A format file of kBlocks blocks, one two-byte value each; "!T" line only when interval > 0.
std::string formatFile(int interval) {
    std::ostringstream text;
    if (interval > 0)
        text << "!T" << interval << "\n";
    text << "[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block)
        text << ">" << block << "\nValue " << block << ":val2:1:0:30000:0\n";
    return text.str();
}

// Reads the blocks once and prints the time against the ideal of 2 x blocks + 1 ticks.
void timeRead(const std::filesystem::path& dir, quint16 port, int interval) {
    const std::string format = (dir / ("bench" + std::to_string(interval) + ".vkf")).string();
    std::ofstream(format) << formatFile(interval);
    const int tick = interval > 0 ? interval : 100;
    std::ostringstream out, err;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    const int code = vk::runReadCommand({"-d", dir.string(), "--format", format, "--tcp",
                                         "127.0.0.1:" + std::to_string(port), "--out",
                                         (dir / "out.fmc").string()},
                                        out, err);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double ideal = (2.0 * kBlocks + 1) * tick;
    std::printf("read of %d blocks at %d ms: %.1f ms (ideal %.0f ms, %.3fx), cpu %.0f ms, exit "
                "%d%s%s\n",
                kBlocks, tick, ms, ideal, ms / ideal, (cpuSeconds() - cpuBefore) * 1000.0, code,
                err.str().empty() ? "" : ", ", err.str().c_str());
}

// CPU share of one core used by an event loop running the given timers for `seconds`.
void idleLoad(const std::vector<int>& intervals, int seconds) {
    QEventLoop loop;
    std::vector<std::unique_ptr<QTimer>> timers;
    int ticks = 0;
    for (const int interval : intervals) {
        timers.push_back(std::make_unique<QTimer>());
        QObject::connect(timers.back().get(), &QTimer::timeout, [&ticks] { ++ticks; });
        timers.back()->start(interval);
    }
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
    std::string names;
    for (const int interval : intervals)
        names += (names.empty() ? "" : " + ") + std::to_string(interval) + " ms";
    std::printf("idle loop with %s timer(s): %.3f%% of one core (%d ticks in %.1f s)\n",
                names.c_str(), 100.0 * cpu / wall, ticks, wall);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vk-read-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    QThread boardThread;
    boardThread.start();
    std::promise<quint16> port;
    auto* board = new vk::BoardServer();
    board->moveToThread(&boardThread);
    QMetaObject::invokeMethod(
        board,
        [&] {
            board->listen("127.0.0.1", 0);
            port.set_value(board->serverPort());
        },
        Qt::QueuedConnection);
    const quint16 boardPort = port.get_future().get();

    timeRead(dir, boardPort, 1);
    timeRead(dir, boardPort, 1);
    if (!quick)
        timeRead(dir, boardPort, 0);
    idleLoad({100}, 10);
    idleLoad({1000}, 10);
    idleLoad({100, 1000}, 10);

    QMetaObject::invokeMethod(
        board, [&] { delete board; }, Qt::BlockingQueuedConnection);
    boardThread.quit();
    boardThread.wait();
    std::filesystem::remove_all(dir);
    return 0;
}
