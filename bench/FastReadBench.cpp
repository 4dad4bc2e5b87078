// Timing of the answer-driven cycle against "velmarko board" running in a process of its own on
// loopback TCP, side by side with the round-trip time of a plain request/answer loop measured in
// the same run. Run by hand:
//
//   fast_read_bench
//
// The read is timed the way the window and "velmarko read --fast" run it, over a connection that
// is already open: the exchange session with its TCP link, its tick timer restarted by each
// request, the cycle with the form and its log file, the record of each block's traffic. The
// clock runs from the first request handed to the link to the session's report of the end, which
// comes with the last answer handled, so it holds the 100 exchanges and nothing that a read does
// once (connection, format parse, snapshot output). The whole command, start to exit, is timed
// as well, on a line of its own.
//
// Aim: a fast read of 100 blocks takes at most 1.5 x 100 round trips, and under 50 ms; a board
// that drops a tenth of its answers (--drop 0.1 --seed 3) is still read completely, in under
// 100 ms.
#include "cli/ReadWriteCommand.h"
#include "device/BoardJob.h"
#include "device/ExchangeSession.h"
#include "format/FormState.h"
#include "format/FormatParser.h"
#include "net/TcpFrame.h"
#include "params/LogFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBlocks = 100;
constexpr int kRuns = 5;

std::string formatText() {
    std::ostringstream text;
    text << "[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block)
        text << ">" << block << "\nValue " << block << ":val2:1:0:30000:0\n";
    return text.str();
}

vk::THidData readRequest(int block) {
    return vk::THidData{0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(0x80 + block), 0};
}

double elapsedMs(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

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

// Mean time of one read request and its answer over a plain blocking socket, in milliseconds.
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
        const vk::TRequestFrame frame = vk::buildRequestFrame(readRequest(i % kBlocks));
        socket.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        while (socket.bytesAvailable() < static_cast<qint64>(vk::kAnswerFrameLength))
            if (!socket.waitForReadyRead(5000))
                return -1;
        socket.read(vk::kAnswerFrameLength);
    }
    return elapsedMs(clock) / (count - kBlocks);
}

// The session's TCP link to the board, open; false when it did not come up.
bool openLink(QCoreApplication& application, vk::ExchangeSession& session, quint16 port) {
    bool up = false;
    const QMetaObject::Connection upped =
        QObject::connect(&session, &vk::ExchangeSession::linkUp, [&] {
            up = true;
            application.quit();
        });
    const QMetaObject::Connection lost =
        QObject::connect(&session, &vk::ExchangeSession::linkLost, [&] { application.quit(); });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&] { application.quit(); });
    timeout.start(10000);
    if (session.connectTcp(QStringLiteral("127.0.0.1"), port) ==
        vk::ExchangeSession::Connect::Connected)
        application.exec();
    QObject::disconnect(upped);
    QObject::disconnect(lost);
    return up;
}

// 100 requests and their answers through the session's connection manager and the event loop,
// each request sent from the handler of the previous answer, in milliseconds: the path the cycle
// takes, without the cycle (the idle session still sees each answer).
double eventLoopPingMs(QCoreApplication& application, vk::ExchangeSession& session) {
    vk::ConnectionManager& connection = session.linkForMeasurement();
    int answers = 0;
    QElapsedTimer clock;
    const QMetaObject::Connection answered =
        QObject::connect(&connection, &vk::ConnectionManager::received, [&] {
            if (++answers < kBlocks)
                connection.send(readRequest(answers));
            else
                application.quit();
        });
    clock.start();
    connection.send(readRequest(0));
    application.exec();
    QObject::disconnect(answered);
    return elapsedMs(clock);
}

struct CycleRead {
    double ms = -1;        // first request handed to the link to the end of the read
    int requests = 0;      // requests sent; kBlocks when none was repeated
    bool complete = false; // every block read, none given up
};

// One fast read of the 100 blocks by the session over its open link, into `form` (the session's
// form, loaded anew as the window loads a format file); its lines go to `log`, or nowhere when it
// is null.
CycleRead cycleRead(QCoreApplication& application, vk::ExchangeSession& session,
                    vk::FormState& form, const vk::FormModel& model, const vk::LogFile* log) {
    form.load(model);
    form.ShowForm();
    if (log)
        session.setLogWriter([log](const std::string& line) { log->LOG(line); });
    else
        session.setLogWriter(nullptr);
    CycleRead result;
    QElapsedTimer clock;
    const QMetaObject::Connection sent = QObject::connect(
        &session, &vk::ExchangeSession::trafficRecorded, [&](const vk::BlockTrafficEvent& event) {
            if (event.kind != vk::BlockTrafficEvent::Kind::Request)
                return;
            if (!clock.isValid())
                clock.start();
            ++result.requests;
        });
    // The read as every front end runs it: a job, judged by its verdict.
    vk::BoardJob job(session, vk::JobRequest{});
    QObject::connect(&job, &vk::BoardJob::ended, [&](const vk::JobVerdict& verdict) {
        result.ms = elapsedMs(clock);
        result.complete = verdict.passed();
        application.quit();
    });
    if (job.start(true)) // the first request goes out at once
        application.exec();
    QObject::disconnect(sent);
    return result;
}

// One "velmarko read" of the 100 blocks, start to exit: its time in milliseconds and its exit
// status.
std::pair<double, int> timeReadCommand(const std::filesystem::path& dir, quint16 port, bool fast) {
    const std::string format = (dir / "bench.vkf").string();
    std::ofstream(format) << formatText();
    std::vector<std::string> args{"-d",   dir.string(), "--format",
                                  format, "--tcp",      "127.0.0.1:" + std::to_string(port)};
    if (fast)
        args.push_back("--fast");
    std::ostringstream out, err;
    QElapsedTimer clock;
    clock.start();
    const int code = vk::runReadCommand(args, out, err);
    return {elapsedMs(clock), code};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vk-fast-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const vk::LogFile log(dir.string() + "/");
    const vk::FormModel model = vk::parseFormat(formatText(), {});
    {
        const BoardProcess board({});
        vk::FormState form;
        vk::ExchangeSessionSettings settings;
        settings.tickIntervalMs = std::max(1, model.settings.timerInterval);
        vk::ExchangeSession session(form, nullptr, settings);
        session.setFast(true);
        if (!openLink(application, session, board.port())) {
            std::printf("no connection to the board on port %u\n", board.port());
            return 1;
        }
        session.startTicks();
        cycleRead(application, session, form, model, &log); // warms the path up
        for (int run = 0; run < kRuns; ++run) {
            const double rtt = roundTripMs(board.port());
            const double ping = eventLoopPingMs(application, session);
            const CycleRead read = cycleRead(application, session, form, model, &log);
            const CycleRead unlogged = cycleRead(application, session, form, model, nullptr);
            std::printf("round trip %.3f ms; fast read of %d blocks %.2f ms = %.2f x %d round "
                        "trips (aim <= 1.5, < 50 ms), %d requests, %s; event-loop ping loop "
                        "%.2f ms = %.2f x; the read without its log file %.2f ms = %.2f x\n",
                        rtt, kBlocks, read.ms, read.ms / (kBlocks * rtt), kBlocks, read.requests,
                        read.complete ? "complete" : "blocks given up", ping,
                        ping / (kBlocks * rtt), unlogged.ms, unlogged.ms / (kBlocks * rtt));
        }
        session.stopTicks();
        session.disconnect();
        for (int run = 0; run < 3; ++run) {
            const auto [ms, code] = timeReadCommand(dir, board.port(), true);
            std::printf("the whole \"read --fast\" command, start to exit: %.1f ms, exit %d\n", ms,
                        code);
        }
        const auto [ticked, code] = timeReadCommand(dir, board.port(), false);
        std::printf("the same read tick-driven at 100 ms: %.0f ms, exit %d\n", ticked, code);
    }
    {
        // The same reads side by side against a board that drops a tenth of its answers: each
        // lost answer costs the wait the measured round trips give before the request goes out
        // again.
        const BoardProcess board({"--drop", "0.1", "--seed", "3"});
        vk::FormState form;
        vk::ExchangeSessionSettings settings;
        settings.tickIntervalMs = std::max(1, model.settings.timerInterval);
        vk::ExchangeSession session(form, nullptr, settings);
        session.setFast(true);
        if (!openLink(application, session, board.port())) {
            std::printf("no connection to the dropping board on port %u\n", board.port());
            return 1;
        }
        session.startTicks();
        const CycleRead first = cycleRead(application, session, form, model, &log);
        std::printf("first fast read of the dropping board on a new link: %.2f ms, %d requests, "
                    "%s\n",
                    first.ms, first.requests, first.complete ? "complete" : "blocks given up");
        for (int run = 0; run < kRuns; ++run) {
            const CycleRead read = cycleRead(application, session, form, model, &log);
            const vk::RoundTripEstimate& trips = session.cycle().roundTrips();
            std::printf("fast read of %d blocks, board dropping 10%% of its answers: %.2f ms "
                        "(aim < 100 ms), %d requests, %s; round trip %.3f ms +- %.3f ms, "
                        "resend wait %.2f ms\n",
                        kBlocks, read.ms, read.requests,
                        read.complete ? "complete" : "blocks given up", trips.meanMs(),
                        trips.variationMs(), trips.resendWaitMs(settings.tickIntervalMs));
        }
        session.stopTicks();
        session.disconnect();
        for (int run = 0; run < 3; ++run) {
            const auto [ms, code] = timeReadCommand(dir, board.port(), true);
            std::printf("fast read, board dropping 10%% of its answers: %.0f ms, exit %d\n", ms,
                        code);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
