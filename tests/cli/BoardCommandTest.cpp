// "velmarko board": the board's blocks from a format file, its options, and the simulator
// as a separate process that a signal stops.
#include "cli/BoardCommand.h"
#include "tests/support/QtTestSupport.h"

#include "format/FormatParser.h"
#include "net/TcpFrame.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <sstream>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using vk::BoardModel;

constexpr int kWaitMs = 5000; // upper bound for an event that should come at once
const std::string kFixture = std::string(VK_TEST_DATA) + "/cli/board.vkf";

TEST(BoardCommand, FormDefaultsBecomeTheBoardsBytes) {
    vk::FormState form;
    form.load(vk::loadFormatFile(kFixture, vk::FormatSettings{}));
    BoardModel board;
    vk::putFormValues(form, board);
    // 300 big-endian at 1; bits 0 and 3 of byte 3; "Fast" is entry 1; "abc" is not a number
    // and the item at 6 with two bytes does not fit, so byte 5 stays 0; -1 in byte 6.
    EXPECT_EQ(board.block(5), (BoardModel::TBlock{0x01, 0x2C, 0x09, 0x01, 0x00, 0xFF}));
    // An item of a group that the selector hides has its default on the board as well.
    EXPECT_EQ(board.block(6), (BoardModel::TBlock{0x2A, 0, 0, 0, 0, 0}));
    EXPECT_EQ(board.block(7), BoardModel::TBlock{});
}

TEST(BoardCommand, ValuesOnlyTouchTheirOwnBytesAndBits) {
    vk::FormState form;
    form.load(vk::loadFormatFile(kFixture, vk::FormatSettings{}));
    form.setChecked(1, false); // Brake, bit 0 of byte 3
    BoardModel board;
    board.setBlock(5, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55});
    vk::putFormValues(form, board);
    EXPECT_EQ(board.block(5), (BoardModel::TBlock{0x01, 0x2C, 0x5C, 0x01, 0x55, 0xFF}));
}

TEST(BoardCommand, HelpNamesEveryFailureMode) {
    std::ostringstream out, err;
    ASSERT_EQ(vk::runBoardCommand({"--help"}, out, err), 0);
    for (int mode = 0; mode <= static_cast<int>(vk::BoardFailure::CloseAfter); ++mode) {
        const std::string name(vk::boardFailureName(static_cast<vk::BoardFailure>(mode)));
        // Every failure mode of the model is an option of the same name.
        EXPECT_NE(out.str().find("--" + name + " "), std::string::npos) << name;
    }
}

TEST(BoardCommand, UsageAndFileErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--listen", "127.0.0.1:70000"},
        {"--listen", "127.0.0.1:x"},
        {"--drop", "2"},
        {"--drop", "half"},
        {"--silent-blocks", "1,200"},
        {"--silent-blocks", "1,,2"},
        {"--close-after", "0"},
        {"--delay"},
        {"--split=1"},
        {"--format", std::string(VK_TEST_DATA) + "/cli/no-such-file.vkf"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(vk::runBoardCommand(args, out, err), 2);
        EXPECT_EQ(err.str().rfind("velmarko board: ", 0), 0u) << err.str();
    }
}

TEST(BoardCommand, AnAddressInUseExitsWithOne) {
    vk::test::ensureCoreApplication();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    std::ostringstream out, err;
    EXPECT_EQ(vk::runBoardCommand({"--listen", "127.0.0.1:" + std::to_string(taken.serverPort())},
                                  out, err),
              1);
    EXPECT_NE(err.str().find("cannot listen on 127.0.0.1:"), std::string::npos);
}

// The board as its own process on a free port.
class BoardProcess {
public:
    // `maxFiles`: the process's limit of open file descriptors (POSIX); 0 leaves it as inherited.
    explicit BoardProcess(const QStringList& options, unsigned maxFiles = 0) {
#ifndef _WIN32
        if (maxFiles > 0)
            m_process.setChildProcessModifier([maxFiles] {
                const rlimit limit{maxFiles, maxFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            });
#else
        (void)maxFiles;
#endif
        m_process.start(VK_VELMARKO_PROGRAM,
                        QStringList{"board", "--listen", "127.0.0.1:0"} + options);
    }
    ~BoardProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }
    // The port of the "listening on 127.0.0.1:PORT" line; 0 when none came.
    quint16 port() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(kWaitMs))
                return 0;
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (!line.startsWith("listening on 127.0.0.1:"))
            return 0;
        return static_cast<quint16>(line.section(':', -1).toUInt());
    }
    QProcess& process() {
        return m_process;
    }

private:
    QProcess m_process;
};

// Sends one request and returns the message of the answer frame (nullopt when none came).
std::optional<vk::THidData> ask(quint16 port, const vk::THidData& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kWaitMs))
        return std::nullopt;
    const vk::TRequestFrame frame = vk::buildRequestFrame(request);
    socket.write(reinterpret_cast<const char*>(frame.data()), 20);
    QByteArray in;
    while (in.size() < 24 && socket.waitForReadyRead(kWaitMs))
        in += socket.readAll();
    if (in.size() != 24)
        return std::nullopt;
    vk::FrameAssembler frames;
    return frames.feed({reinterpret_cast<const uint8_t*>(in.constData()), 24}).at(0);
}

TEST(BoardCommand, ServesUntilStoppedBySignal) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no signals to send to another process";
#else
    vk::test::ensureCoreApplication();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        BoardProcess board({"--format", QString::fromStdString(kFixture), "--verbose"});
        const quint16 port = board.port();
        ASSERT_NE(port, 0);
        const auto answer = ask(port, {0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0});
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, (vk::THidData{0xF0, 0x01, 0x2C, 0x09, 0x01, 0x00, 0xFF, 0x85, 0}));

        ::kill(static_cast<pid_t>(board.process().processId()), signal);
        ASSERT_TRUE(board.process().waitForFinished(kWaitMs));
        EXPECT_EQ(board.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(board.process().exitCode(), 0);
        const QString log = QString::fromUtf8(board.process().readAllStandardOutput());
        EXPECT_TRUE(log.contains("request  F0 00 00 00 00 00 00 85\n")) << log.toStdString();
        EXPECT_TRUE(log.contains("answer   F0 01 2C 09 01 00 FF 85\n")) << log.toStdString();
    }
#endif
}

TEST(BoardCommand, FailureModeOptionsReachTheBoard) {
    vk::test::ensureCoreApplication();
    BoardProcess board({"--wrong-marker", "--split", "--delay=10"});
    const quint16 port = board.port();
    ASSERT_NE(port, 0);
    const auto answer = ask(port, {0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0});
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (vk::THidData{0xF1, 0, 0, 0, 0, 0, 0, 0x85, 0}));
}

// Out of file descriptors, the board stops accepting for a while instead of spinning on the
// connections it cannot take, says so once, and takes connections again once descriptors are
// free.
TEST(BoardCommand, OutOfFileDescriptorsItPausesSaysSoOnceAndAcceptsAgain) {
#ifdef VK_SANITIZED
    // The sanitizers' own checks open descriptors (a pipe to test whether memory can be read),
    // so with none left they take a sound member call for a fault and stop the board.
    GTEST_SKIP() << "the sanitizer runtime needs file descriptors of its own";
#elif defined(_WIN32)
    GTEST_SKIP() << "a limit of open files for another process is a POSIX thing";
#else
    vk::test::ensureCoreApplication();
    BoardProcess board({}, 24);
    const quint16 port = board.port();
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QByteArray errors;
    const bool said = vk::test::waitFor(
        [&] {
            errors += board.process().readAllStandardError();
            return errors.contains("cannot accept a connection");
        },
        kWaitMs);
    ASSERT_TRUE(said) << errors.toStdString();
    // Several tries to accept go by while the descriptors stay used up.
    QTest::qWait(5 * vk::BoardServer::kAcceptPauseMs);
    clients.clear();

    const auto answer = ask(port, {0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0});
    EXPECT_TRUE(answer);
    ::kill(static_cast<pid_t>(board.process().processId()), SIGTERM);
    ASSERT_TRUE(board.process().waitForFinished(kWaitMs));
    errors += board.process().readAllStandardError();
    EXPECT_EQ(errors.count("velmarko board: cannot accept a connection"), 1)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("out of file descriptors")) << errors.toStdString();
#endif
}

} // namespace
