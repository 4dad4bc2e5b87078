// Timing of the answer-driven cycle ("velmarko read --fast") against "velmarko board" running
// in a process of its own on loopback TCP, side by side with the round-trip time of a plain
// request/answer loop measured in the same run. Run by hand:
//
//   fast_read_bench
//
// Aim: a fast read of 100 blocks takes at most 1.5 x 100 round trips, and under 50 ms; a board
// that drops answers (--drop 0.1) is still read completely, only slower.
#include "cli/ReadWriteCommand.h"
#include "net/TcpFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBlocks = 100;
constexpr int kRuns = 5;

// "velmarko board" in its own process, listening on a free loopback port.
class BoardProcess {
public:
    explicit BoardProcess(QStringList failureModes) {
        QStringList args{"board", "--listen", "127.0.0.1:0"};
        args += failureModes;
        m_process.start(QStringLiteral(VK_VELMARKO_PROGRAM), args);
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        m_port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
    }
    ~BoardProcess() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// Mean time of one read request and its answer over a plain socket, in milliseconds.
double roundTripMs(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return -1;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QElapsedTimer clock;
    const int count = 10 * kBlocks;
    for (int i = 0; i < count; ++i) {
        if (i == kBlocks) // the first hundred warm the path up
            clock.start();
        vk::THidData request{0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(0x80 + i % kBlocks), 0};
        const vk::TRequestFrame frame = vk::buildRequestFrame(request);
        socket.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        while (socket.bytesAvailable() < static_cast<qint64>(vk::kAnswerFrameLength))
            if (!socket.waitForReadyRead(5000))
                return -1;
        socket.read(vk::kAnswerFrameLength);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6 / (count - kBlocks);
}

// One read of the 100 blocks; its time in milliseconds and its exit status.
std::pair<double, int> timeRead(const std::filesystem::path& dir, quint16 port, bool fast) {
    const std::string format = (dir / "bench.vkf").string();
    std::ostringstream text;
    text << "[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block)
        text << ">" << block << "\nValue " << block << ":val2:1:0:30000:0\n";
    std::ofstream(format) << text.str();
    std::vector<std::string> args{"-d",   dir.string(), "--format",
                                  format, "--tcp",      "127.0.0.1:" + std::to_string(port)};
    if (fast)
        args.push_back("--fast");
    std::ostringstream out, err;
    QElapsedTimer clock;
    clock.start();
    const int code = vk::runReadCommand(args, out, err);
    return {static_cast<double>(clock.nsecsElapsed()) / 1e6, code};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vk-fast-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        const BoardProcess board({});
        for (int run = 0; run < kRuns; ++run) {
            const double rtt = roundTripMs(board.port());
            const auto [ms, code] = timeRead(dir, board.port(), true);
            std::printf("round trip %.3f ms; fast read of %d blocks %.1f ms = %.2f x %d round "
                        "trips (aim <= 1.5, < 50 ms), exit %d\n",
                        rtt, kBlocks, ms, ms / (kBlocks * rtt), kBlocks, code);
        }
        const auto [ticked, code] = timeRead(dir, board.port(), false);
        std::printf("the same read tick-driven at 100 ms: %.0f ms, exit %d\n", ticked, code);
    }
    {
        const BoardProcess board({"--drop", "0.1", "--seed", "3"});
        for (int run = 0; run < 3; ++run) {
            const auto [ms, code] = timeRead(dir, board.port(), true);
            std::printf("fast read, board dropping 10%% of its answers: %.0f ms, exit %d\n", ms,
                        code);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
