// "velmarko read" and "velmarko write" against the simulated board on loopback TCP: what
// reaches the board, what comes back, the log, the exit status and the messages.
#include "cli/ReadWriteCommand.h"
#include "cli/DiffCommand.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestFiles.h"

#include "exchange/Codec.h"
#include "files/Snapshot.h"
#include "format/FormatParser.h"
#include "format/ItemModel.h"
#include "sim/BoardFormValues.h"
#include "sim/BoardServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif

namespace {

using vk::test::readFile;
using vk::test::writeFile;

using vk::BoardFailure;
using vk::BoardServer;
using vk::BoardSettings;
using vk::FormState;
using vk::TItem;
using vk::ValueControl;

constexpr int kWaitMs = 20000; // upper bound for a subprocess to finish its work
const std::string kMotor = std::string(VK_EXAMPLES) + "/motor.vkf";

// The text with its "!T" and "!C" lines replaced: a fast tick keeps the tests short.
std::string withTiming(const std::string& text, int intervalMs, int repeat) {
    std::string result = "!T" + std::to_string(intervalMs) + "\n!C" + std::to_string(repeat) + "\n";
    for (const std::string_view line : vk::splitLines(text))
        if (line.rfind("!T", 0) != 0 && line.rfind("!C", 0) != 0)
            result += std::string(line) + "\n";
    return result;
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class ReadWriteCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::test::ensureCoreApplication();
        std::random_device random;
        m_dir = std::filesystem::temp_directory_path() /
                ("vk-cli-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_dir / "docs");
        m_format = path("motor.vkf");
        writeFile(m_format, withTiming(readFile(kMotor), 5, 20));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string docs() const { return (m_dir / "docs").string(); }

    void startBoard(const BoardSettings& settings = {}) {
        m_board = std::make_unique<BoardServer>(settings);
        ASSERT_TRUE(m_board->listen("127.0.0.1", 0));
    }
    std::string endpoint() const {
        return "127.0.0.1:" + std::to_string(m_board ? m_board->serverPort() : 0);
    }

    // The tool's folders all inside the test's folder.
    vk::EnvironmentLookup environment() const {
        const std::string home = m_dir.string();
        return [home](const std::string& name) { return name == "HOME" ? home : std::string(); };
    }

    Outcome read(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"-d", docs(), "--format", m_format, "--tcp", endpoint()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(true, args);
    }
    Outcome write(const std::string& snapshot, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"-d",    docs(),     "--format", m_format,
                                      "--tcp", endpoint(), "--in",     snapshot};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(false, args);
    }
    Outcome verify(const std::string& snapshot, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"-d",    docs(),     "--format", m_format,
                                      "--tcp", endpoint(), "--in",     snapshot};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        Outcome outcome;
        outcome.code = vk::runVerifyCommand(args, environment(), out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }
    // The shown form's defaults as a snapshot file.
    std::string defaultsSnapshot() {
        const std::string snapshot = path("defaults.fmc");
        vk::saveSnapshotFile(shownForm(), snapshot);
        return snapshot;
    }
    Outcome run(bool reading, const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Outcome outcome;
        outcome.code = reading ? vk::runReadCommand(args, environment(), out, err)
                               : vk::runWriteCommand(args, environment(), out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    // The form as the window shows it right after loading the format file.
    FormState shownForm() const {
        FormState form;
        form.load(vk::loadFormatFile(m_format, vk::FormatSettings{}));
        form.ShowForm();
        return form;
    }

    std::string log() const { return readFile(docs() + "/velmarkoset.log"); }

    std::filesystem::path m_dir;
    std::string m_format;
    std::unique_ptr<BoardServer> m_board;
};

// The text the form shows for an item: what a snapshot line carries.
std::string formValue(const FormState& form, std::size_t i) {
    const TItem& item = form.items()[i];
    const vk::ItemValue& value = form.value(i);
    switch (item.control) {
    case ValueControl::Edit:
        return value.text;
    case ValueControl::Check:
        return value.checked ? "-1" : "0";
    case ValueControl::List:
        return value.selected < 0 ? "" : item.entries.at(static_cast<std::size_t>(value.selected));
    case ValueControl::None:
        break;
    }
    return "";
}

// The same item's value as the board holds it, decoded straight from the board's bytes.
std::string boardValue(const vk::BoardModel& board, const TItem& item) {
    const vk::BoardModel::TBlock bytes = board.block(item.BLOCKNUM);
    vk::THidData message{};
    std::copy(bytes.begin(), bytes.end(), message.begin() + 1);
    const uint8_t byte = message.at(static_cast<std::size_t>(item.BLOCKPOS));
    switch (item.control) {
    case ValueControl::Edit:
        return vk::VALTOSTR(vk::READVAL(message, item.BLOCKPOS, item.SIZE), item.VALTYPE,
                            item.SIZE);
    case ValueControl::Check:
        return (byte >> item.BYTEPOS) & 1 ? "-1" : "0";
    case ValueControl::List:
        return byte < item.entries.size() ? item.entries[byte] : "?";
    case ValueControl::None:
        break;
    }
    return "";
}

// A value for every item that differs from item to item and from variant to variant, written
// as the form shows it after a read (so that it comes back as the same text). Edit values
// span the whole range their size can carry, signs included for decimal items.
void fillForm(FormState& form, unsigned variant, int mode, bool brake, bool expert) {
    const auto& items = form.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        const uint64_t spread = (i + 1) * 2654435761u + variant * 40503u;
        switch (item.control) {
        case ValueControl::Edit: {
            const int bits = 8 * item.SIZE;
            const bool isSigned = item.VALTYPE.empty() && item.SIZE != 3;
            const int64_t low = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
            const int64_t span = item.SIZE == 3 ? (int64_t{1} << 24)
                                 : isSigned     ? (int64_t{1} << bits)
                                                : (int64_t{1} << (bits - 1));
            const auto value = static_cast<int32_t>(low + static_cast<int64_t>(spread % span));
            form.setText(i, vk::VALTOSTR(value, item.VALTYPE, item.SIZE));
            break;
        }
        case ValueControl::Check:
            form.setChecked(i, item.label == "Brake installed" ? brake : (spread >> 7) % 2 == 1);
            break;
        case ValueControl::List: {
            int index = static_cast<int>(spread % item.entries.size());
            if (item.label == "Control mode")
                index = mode;
            if (item.label == "View")
                index = expert ? 1 : 0;
            form.setSelected(i, index);
            break;
        }
        case ValueControl::None:
            break;
        }
    }
    form.ShowForm();
}

TEST_F(ReadWriteCommandTest, WrittenValuesReachTheBoardAndComeBackUnchanged) {
    startBoard();
    struct Variant {
        int mode;
        bool brake;
        bool expert;
    };
    // Together the variants show every group box of the file, so every item is written.
    const Variant variants[] = {{0, true, true}, {1, false, false}, {2, true, false}};
    std::set<std::size_t> written;
    for (unsigned v = 0; v < std::size(variants); ++v) {
        SCOPED_TRACE(v);
        FormState sent = shownForm();
        fillForm(sent, v, variants[v].mode, variants[v].brake, variants[v].expert);
        const std::string snapshot = path("sent.fmc");
        vk::saveSnapshotFile(sent, snapshot);

        // The values span each item's bytes, beyond the ranges the file gives them.
        const Outcome wrote = write(snapshot, {"--force"});
        ASSERT_EQ(wrote.code, vk::kExitDone) << wrote.err;
        for (std::size_t i = 0; i < sent.items().size(); ++i) {
            const TItem& item = sent.items()[i];
            if (!sent.inVisibleGroup(i) || item.BLOCKPOS == -1)
                continue;
            written.insert(i);
            EXPECT_EQ(boardValue(m_board->model(), item), formValue(sent, i)) << item.label;
        }

        const Outcome got = read({"--out", path("got.fmc")});
        ASSERT_EQ(got.code, vk::kExitDone) << got.err;
        // Read back into a form and compare item by item. The group-choice list ("selgroup")
        // is not stored on the board: the reading form keeps its default choice, so the groups
        // that only another choice shows are left out.
        FormState back = shownForm();
        ASSERT_TRUE(vk::loadSnapshotFile(back, path("got.fmc")).ok());
        std::size_t compared = 0;
        for (std::size_t i = 0; i < sent.items().size(); ++i) {
            if (!sent.inVisibleGroup(i) || sent.items()[i].BLOCKPOS == -1)
                continue;
            const bool expertOnly = sent.model().groups[sent.items()[i].group].GROUPID == "EXPERT";
            if (expertOnly)
                continue;
            ++compared;
            EXPECT_EQ(formValue(back, i), formValue(sent, i)) << sent.items()[i].label;
        }
        EXPECT_GT(compared, 0u);
        // Nothing extra either: the read's snapshot holds exactly the lines of the snapshot
        // sent, but for the groups that only the other group choice shows.
        std::size_t sentLines = 0;
        for (std::size_t i = 0; i < sent.items().size(); ++i)
            if (sent.inVisibleGroup(i) &&
                sent.model().groups[sent.items()[i].group].GROUPID != "EXPERT")
                ++sentLines;
        EXPECT_EQ(vk::splitLines(readFile(path("got.fmc"))).size(), sentLines);
    }
    std::size_t exchanged = 0;
    const FormState all = shownForm();
    for (std::size_t i = 0; i < all.items().size(); ++i)
        if (all.items()[i].BLOCKPOS != -1)
            ++exchanged;
    EXPECT_EQ(written.size(), exchanged); // every item of the file went to the board
}

TEST_F(ReadWriteCommandTest, ReadLogsItsMessagesAndWritesTheSnapshotToStdout) {
    BoardSettings settings;
    startBoard(settings);
    const Outcome got = read();
    ASSERT_EQ(got.code, vk::kExitDone) << got.err;
    // Zeros lie outside some items' ranges: each is named, and nothing else is said.
    for (const std::string_view line : vk::splitLines(got.err)) {
        EXPECT_EQ(line.rfind("velmarko read: \"", 0), 0u) << line;
        EXPECT_NE(line.find("0 lies outside its range "), std::string_view::npos) << line;
    }
    // The first block of the file is $10, read with the offset 128.
    const std::string text = log();
    EXPECT_NE(text.find("> F0 00 00 00 00 00 00 90 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("received: F0,"), std::string::npos);
    // The board starts with zeros: every list shows its first entry, every field 0.
    EXPECT_NE(got.out.find("$10, 1, 0,\"Control mode\",Speed\r\n"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find("$10, 4, 0,\"Rated current mA\",0\r\n"), std::string::npos);
}

TEST_F(ReadWriteCommandTest, BlockGivenUpIsNamedAndNoSnapshotIsWritten) {
    writeFile(m_format, withTiming(readFile(kMotor), 20, 3));
    BoardSettings settings;
    settings.failures = {BoardFailure::SilentBlocks};
    settings.silentBlocks = {0x12, 0x1A};
    startBoard(settings);
    const Outcome got = read({"--out", path("got.fmc")});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("velmarko read: Device not responding to request $12\n"
                           "velmarko read: Device not responding to request $1A\n"),
              std::string::npos)
        << got.err;
    EXPECT_NE(log().find("Device not responding to request $12\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("got.fmc")));
}

TEST_F(ReadWriteCommandTest, AnswersThatNeverFitEndTheCycle) {
    writeFile(m_format, withTiming(readFile(kMotor), 5, 1));
    for (const BoardFailure failure :
         {BoardFailure::WrongBlock, BoardFailure::WrongMarker, BoardFailure::BlockByte55}) {
        SCOPED_TRACE(std::string(vk::boardFailureName(failure)));
        BoardSettings settings;
        settings.failures = {failure};
        startBoard(settings);
        const Outcome got = read();
        EXPECT_EQ(got.code, vk::kExitNotAnswered);
        EXPECT_NE(got.err.find("Device not responding to request $10\n"), std::string::npos);
        EXPECT_EQ(got.out, "");
    }
}

TEST_F(ReadWriteCommandTest, SplitAndLateAnswersStillArrive) {
    writeFile(m_format, withTiming(readFile(kMotor), 50, 20));
    BoardSettings settings;
    settings.failures = {BoardFailure::SplitFrames, BoardFailure::DelayAnswers};
    settings.delayMs = 5;
    startBoard(settings);
    const Outcome got = read();
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_NE(got.out.find("$10, 1, 0,\"Control mode\",Speed\r\n"), std::string::npos);
}

TEST_F(ReadWriteCommandTest, IncompleteSnapshotSendsNothing) {
    startBoard();
    FormState form = shownForm();
    const auto& items = form.items();
    const auto rated = std::find_if(items.begin(), items.end(), [](const TItem& item) {
        return item.label == "Rated current mA";
    });
    ASSERT_NE(rated, items.end());
    form.setText(static_cast<std::size_t>(rated - items.begin()), "");
    vk::saveSnapshotFile(form, path("empty.fmc"));
    // The field is named with its block and the line its value came from.
    const std::string text = readFile(path("empty.fmc"));
    const std::size_t at = text.find("\"Rated current mA\"");
    ASSERT_NE(at, std::string::npos);
    const auto line =
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    const Outcome wrote = write(path("empty.fmc"));
    EXPECT_EQ(wrote.code, vk::kExitNotAllFilled);
    EXPECT_EQ(wrote.err, "velmarko write: Not all fields are filled: \"Rated current mA\" (block " +
                             vk::blockNumberText(rated->BLOCKNUM) + ", snapshot line " +
                             std::to_string(line) + ") is empty\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(m_board->connectionCount(), 0);
}

TEST_F(ReadWriteCommandTest, FailedOrLostConnectionExitsWithThree) {
    // Refused: nobody listens on the port.
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const std::string port = std::to_string(probe.serverPort());
        probe.close();
        const Outcome got =
            run(true, {"-d", docs(), "--format", m_format, "--tcp", "127.0.0.1:" + port});
        EXPECT_EQ(got.code, vk::kExitNotAnswered);
        EXPECT_NE(got.err.find("velmarko read: TCP error with 127.0.0.1:" + port + ": "),
                  std::string::npos)
            << got.err;
    }
    // Lost: the board closes the connection in the middle of the cycle.
    BoardSettings settings;
    settings.failures = {BoardFailure::CloseAfter};
    settings.closeAfterRequests = 3;
    startBoard(settings);
    const Outcome got = read();
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("the connection was closed by the board"), std::string::npos) << got.err;
    EXPECT_EQ(got.out, "");
}

TEST_F(ReadWriteCommandTest, BoardClosingAfterItsLastAnswerLeavesNothingUndone) {
    // One shown block: the board closes the connection right after answering it.
    writeFile(m_format, withTiming(readFile(std::string(VK_TEST_DATA) + "/cli/board.vkf"), 50, 20));
    BoardSettings settings;
    settings.failures = {BoardFailure::CloseAfter};
    settings.closeAfterRequests = 1;
    startBoard(settings);
    const Outcome got = read();
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_NE(got.out.find("$05, 1, 0,\"Speed\",0\r\n"), std::string::npos) << got.out;
    EXPECT_EQ(m_board->model().requestCount(), 1);
}

TEST_F(ReadWriteCommandTest, UsageAndFileErrorsExitWithTwo) {
    startBoard();
#ifdef _WIN32
    // Windows has no FIFOs; its device names in a folder are no regular files either.
    const std::string notAFile = path("NUL");
#else
    const std::string notAFile = path("fifo");
    ASSERT_EQ(::mkfifo(notAFile.c_str(), 0600), 0);
#endif
    writeFile(path("bad.fmc"), "$10, 1, 0,\"Control mode\",Speed\r\n$xx, 1, 0,\"Bad\",1\r\n");
    const std::string tcp = endpoint();
    struct Case {
        bool reading;
        std::vector<std::string> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {true, {"--tcp", tcp}, "--format FILE is missing"},
        {true,
         {"--format", m_format},
         "--tcp HOST:PORT, --usb N, --serial S or --path P is missing"},
        {true, {"--format", m_format, "--usb", "first"}, "--usb needs a number"},
        {true, {"--format", m_format, "--usb", "1", "--tcp", tcp}, "give one of them"},
        {true,
         {"--format", m_format, "--usb", "1", "--serial", "5678"},
         "--usb and --serial name two boards: give one of them"},
        {false,
         {"--format", m_format, "--path", "sim/a", "--in", "x", "--serial", "5678"},
         "--path and --serial name two boards: give one of them"},
        {true,
         {"--format", m_format, "--tcp", tcp, "--path", "sim/a"},
         "--tcp and --path name two boards: give one of them"},
        {true, {"--format", m_format, "--serial="}, "--serial needs a value"},
        {true, {"--format", m_format, "--tcp", "127.0.0.1:x"}, "--tcp needs HOST:PORT"},
        {true, {"--format", m_format, "--tcp", tcp, "--in", "x"}, "unknown argument \"--in\""},
        {false, {"--format", m_format, "--tcp", tcp}, "--in SNAPSHOT is missing"},
        {true, {"--format", path("none.vkf"), "--tcp", tcp}, "none.vkf"},
        {false, {"--format", m_format, "--tcp", tcp, "--in", path("none.fmc")}, "none.fmc"},
        {false, {"--format", m_format, "--tcp", tcp, "--in", path("bad.fmc")}, "Line 2: "},
        {true, {"--format", m_format, "--tcp", tcp, "--out", path("no/such/dir.fmc")}, "dir.fmc"},
        {true, {"--format", m_format, "--tcp", "127.0.0.1:0"}, "from 1 to 65535"},
        {true, {"--format", m_format, "--tcp", tcp, "-d"}, "-d needs a value"},
        // Neither a FIFO (a device) nor a file far too large is read: the command must not hang.
        {true, {"--format", notAFile, "--tcp", tcp}, "not a regular file"},
        {false, {"--format", m_format, "--tcp", tcp, "--in", notAFile}, "not a regular file"},
        {false,
         {"--format", m_format, "--tcp", tcp, "--in", path("huge.fmc")},
         "larger than 16 MB"},
    };
    writeFile(path("huge.fmc"), "");
    std::filesystem::resize_file(path("huge.fmc"), vk::kMaxTextFileSize + 1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        std::vector<std::string> args{"-d" + docs()};
        args.insert(args.end(), test.args.begin(), test.args.end());
        const Outcome got = run(test.reading, args);
        EXPECT_EQ(got.code, vk::kExitUsage);
        EXPECT_NE(got.err.find(test.expected), std::string::npos) << got.err;
    }
}

TEST_F(ReadWriteCommandTest, BoardAndReadAsSeparateProcesses) {
    QProcess board;
    board.start(VK_VELMARKO_PROGRAM,
                {"board", "--listen", "127.0.0.1:0", "--format", QString::fromStdString(kMotor)});
    ASSERT_TRUE(board.waitForStarted(kWaitMs));
    while (!board.canReadLine())
        ASSERT_TRUE(board.waitForReadyRead(kWaitMs));
    const QString listening = QString::fromUtf8(board.readLine()).trimmed();
    ASSERT_TRUE(listening.startsWith("listening on 127.0.0.1:")) << listening.toStdString();

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.string()));
    reader.setProcessEnvironment(env);
    reader.start(VK_VELMARKO_PROGRAM,
                 {"read", "-d", QString::fromStdString(docs()), "--format",
                  QString::fromStdString(m_format), "--tcp", listening.section(' ', -1)});
    ASSERT_TRUE(reader.waitForFinished(kWaitMs));
    EXPECT_EQ(reader.exitCode(), vk::kExitDone) << reader.readAllStandardError().toStdString();

    // The board starts from the file's defaults: the read gives the defaults back, and the
    // group choice, which the board does not store, keeps its own.
    const FormState expected = shownForm();
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), vk::saveSnapshot(expected));

#ifdef _WIN32
    board.kill(); // a console program gets no signal from another process on Windows
    ASSERT_TRUE(board.waitForFinished(kWaitMs));
#else
    board.terminate(); // SIGTERM
    ASSERT_TRUE(board.waitForFinished(kWaitMs));
    EXPECT_EQ(board.exitCode(), 0);
#endif
}

std::size_t itemIndex(const FormState& form, const std::string& label) {
    for (std::size_t i = 0; i < form.items().size(); ++i)
        if (form.items()[i].label == label)
            return i;
    ADD_FAILURE() << "no item " << label;
    return 0;
}

TEST_F(ReadWriteCommandTest, WriteRefusesASnapshotThatDoesNotGiveEveryValue) {
    startBoard();
    const std::string full = vk::saveSnapshot(shownForm());
    const auto lines = vk::splitLines(full);
    std::string cut;
    for (std::size_t n = 0; n < 3; ++n)
        cut += std::string(lines.at(n)) + "\r\n";
    struct Case {
        const char* name;
        std::string snapshot;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "\"Control mode\" (block $10, byte 1) has no line in the file"},
        {"another board's", "$50, 1, 0,\"Gain\",3\r\n", "line 1 names no item of the format file"},
        {"cut short", cut, "\"Supply voltage mV\" (block $11, byte 2) has no line in the file"},
        {"an extra line", full + "$3F, 1, 0,\"Other\",1\r\n", "names no item of the format file"},
    };
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("in.fmc"), c.snapshot);
        const Outcome wrote = write(path("in.fmc"));
        EXPECT_EQ(wrote.code, vk::kExitUsage);
        EXPECT_NE(wrote.err.find(c.problem), std::string::npos) << wrote.err;
        EXPECT_NE(wrote.err.find("velmarko write: nothing was sent\n"), std::string::npos);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(m_board->connectionCount(), 0);
}

TEST_F(ReadWriteCommandTest, PartialWriteKeepsWhatTheBoardHolds) {
    startBoard();
    FormState onBoard = shownForm();
    onBoard.setText(itemIndex(onBoard, "Rated current mA"), "1234");
    onBoard.setText(itemIndex(onBoard, "Ramp time ms"), "777");
    vk::putFormValues(onBoard, m_board->model());
    const auto before = m_board->model().block(0x10);
    writeFile(path("one.fmc"), "$10, 3, 0,\"Pole pairs\",7\r\n");

    EXPECT_EQ(write(path("one.fmc")).code, vk::kExitUsage); // without --partial: refused
    const Outcome wrote = write(path("one.fmc"), {"--partial"});
    ASSERT_EQ(wrote.code, vk::kExitDone) << wrote.err;
    const auto block10 = m_board->model().block(0x10);
    EXPECT_EQ(block10[2], 7); // byte 3 of the message
    for (const std::size_t byte : {0u, 1u, 3u, 4u, 5u})
        EXPECT_EQ(block10[byte], before[byte]) << byte;
    EXPECT_EQ((block10[3] << 8) | block10[4], 1234); // rated current at bytes 4 and 5
    const auto block11 = m_board->model().block(0x11);
    EXPECT_EQ((block11[4] << 8) | block11[5], 777); // ramp time at bytes 5 and 6
}

TEST_F(ReadWriteCommandTest, WriteRefusesValuesOutsideTheirRangeOrBytesUnlessForced) {
    startBoard();
    FormState form = shownForm();
    form.setText(itemIndex(form, "Pole pairs"), "200");
    form.setText(itemIndex(form, "Rated current mA"), "4294969796");
    vk::saveSnapshotFile(form, path("wide.fmc"));
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    const Outcome refused = write(path("wide.fmc"));
    EXPECT_EQ(refused.code, vk::kExitNotAllFilled);
    // Beyond its byte and outside its range: beyond its byte, as the window says it.
    EXPECT_NE(refused.err.find("velmarko write: \"Pole pairs\" (block $10, byte 3) 200 does not "
                               "fit its 1 byte: it would reach the board as -56\n"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("\"Rated current mA\" (block $10, byte 4) 4294969796 does not "
                               "fit its 2 bytes: it would reach the board as 2500\n"),
              std::string::npos)
        << refused.err;
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);

    const Outcome forced = write(path("wide.fmc"), {"--force"});
    EXPECT_EQ(forced.code, vk::kExitDone) << forced.err;
    EXPECT_EQ(m_board->model().block(0x10)[2], 200);
}

TEST_F(ReadWriteCommandTest, WriteThatStopsPartWaySaysWhatTheBoardHolds) {
    writeFile(m_format, withTiming(readFile(kMotor), 5, 2));
    vk::saveSnapshotFile(shownForm(), path("all.fmc"));
    struct Case {
        BoardFailure failure;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The board answers the third request, then closes the connection.
        {BoardFailure::CloseAfter,
         {"velmarko write: blocks confirmed by the board: $10 $11 $12\n",
          "velmarko write: blocks never sent: $13"}},
        {BoardFailure::SilentBlocks,
         {"velmarko write: blocks confirmed by the board: $10 $12 $13",
          "velmarko write: blocks sent without confirmation: $11\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(vk::boardFailureName(c.failure)));
        BoardSettings settings;
        settings.failures = {c.failure};
        settings.closeAfterRequests = 3;
        settings.silentBlocks = {0x11};
        startBoard(settings);
        const Outcome wrote = write(path("all.fmc"));
        EXPECT_EQ(wrote.code, vk::kExitNotAnswered);
        for (const std::string& line : c.expected)
            EXPECT_NE(wrote.err.find(line), std::string::npos) << wrote.err;
    }
}

// A write's answer to a read carries no values: the read asks again, gives the block up and
// writes no snapshot.
// A format file's "!T0" (or less) runs the cycle at the smallest tick, as the window does: the
// read reaches the board and ends.
TEST_F(ReadWriteCommandTest, ReadAtAnIntervalOfZeroOrLessRunsAtTheSmallestTick) {
    startBoard();
    for (const int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        writeFile(m_format, withTiming(readFile(kMotor), interval, 2));
        const Outcome got = read();
        EXPECT_EQ(got.code, vk::kExitDone) << got.err;
        EXPECT_NE(got.out.find("$10, 1, 0,\"Control mode\",Speed\r\n"), std::string::npos);
    }
}

TEST_F(ReadWriteCommandTest, ReadGivesUpABlockAnsweredWithoutTheReadFlag) {
    BoardSettings settings;
    settings.failures = {BoardFailure::NoReadFlag};
    startBoard(settings);
    const Outcome got = read({"--out", path("got.fmc")});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("velmarko read: Device not responding to request $10\n"),
              std::string::npos)
        << got.err;
    EXPECT_FALSE(std::filesystem::exists(path("got.fmc")));
}

TEST_F(ReadWriteCommandTest, LogThatCannotBeWrittenIsSaidOnceAndLeavesTheStatus) {
    startBoard();
    // The board shows the groups the file does, so that the partial write reads every block
    // it writes.
    vk::putFormValues(shownForm(), m_board->model());
    writeFile(path("not-a-folder"), "");
    vk::saveSnapshotFile(shownForm(), path("all.fmc"));
    const std::vector<Outcome> outcomes = {
        run(true, {"-d", path("not-a-folder"), "--format", m_format, "--tcp", endpoint()}),
        run(false, {"-d", path("not-a-folder"), "--format", m_format, "--tcp", endpoint(), "--in",
                    path("all.fmc"), "--partial"}),
    };
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.code, vk::kExitDone) << outcome.err;
        const std::string said = "no line could be written to the log: ";
        const std::size_t first = outcome.err.find(said);
        EXPECT_NE(first, std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find(said, first + 1), std::string::npos) << outcome.err;
    }
}

// A FIFO where the log belongs is no log: the read says so once and goes on, and ends as
// --timeout bounds it (opening the FIFO would wait for a reader for ever).
TEST_F(ReadWriteCommandTest, FifoWhereTheLogBelongsIsSaidAndTheReadGoesOn) {
#ifdef _WIN32
    GTEST_SKIP() << "a FIFO in a folder is a POSIX thing";
#else
    startBoard();
    vk::putFormValues(shownForm(), m_board->model());
    ASSERT_EQ(::mkfifo((docs() + "/velmarkoset.log").c_str(), 0600), 0);
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(m_dir.string()));
    reader.setProcessEnvironment(env);
    reader.start(VK_VELMARKO_PROGRAM, {"read", "-d", QString::fromStdString(docs()), "--format",
                                       QString::fromStdString(m_format), "--tcp",
                                       QString::fromStdString(endpoint()), "--timeout", "5"});
    // The board answers from this process's event loop.
    const bool ended =
        vk::test::waitFor([&reader] { return reader.state() == QProcess::NotRunning; }, kWaitMs);
    if (!ended) {
        reader.kill();
        reader.waitForFinished(kWaitMs);
    }
    ASSERT_TRUE(ended) << "the read waited on the FIFO";
    const std::string err = reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.exitCode(), vk::kExitDone) << err;
    EXPECT_NE(err.find("no line could be written to the log: Cannot open log file"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("it is a FIFO, not a regular file"), std::string::npos) << err;
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), vk::saveSnapshot(shownForm()));
#endif
}

TEST_F(ReadWriteCommandTest, SnapshotFileIsReplacedOnlyByACompleteOne) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is made with a file size limit, which Windows lacks";
#else
    startBoard();
    vk::putFormValues(shownForm(), m_board->model());
    const std::string old = "$10, 1, 0,\"Control mode\",Torque\r\n";
    writeFile(path("got.fmc"), old);
    Outcome got;
    {
        // As on a full disk: the new snapshot cannot be written to its end.
        vk::test::FileSizeLimit limit(200);
        got = read({"--out", path("got.fmc")});
    }
    EXPECT_EQ(got.code, vk::kExitUsage);
    EXPECT_NE(got.err.find("File too large"), std::string::npos) << got.err;
    EXPECT_EQ(readFile(path("got.fmc")), old);
    EXPECT_EQ(read({"--out", path("got.fmc")}).code, vk::kExitDone);
    EXPECT_EQ(readFile(path("got.fmc")), vk::saveSnapshot(shownForm()));
#endif
}

// A read replaces only a regular file that may be written and that is none of its own files
// (the format file, the log file, by any name): anything else is refused before the board is
// asked for a block, and stays as it was.
TEST_F(ReadWriteCommandTest, ReadRefusesAnOutThatItMustNotReplace) {
    startBoard();
    vk::putFormValues(shownForm(), m_board->model());
    const std::string log = docs() + "/velmarkoset.log";
    writeFile(log, "earlier run\r\n");
    writeFile(path("kept.fmc"), "kept\r\n");
    // Read-only: mode 0444, or the read-only attribute on Windows.
    namespace fs = std::filesystem;
    fs::permissions(path("kept.fmc"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(path("links"));
    const std::string formatText = readFile(m_format);
    struct Case {
        bool reading;
        std::vector<std::string> options;
        std::string expected;
    };
    std::vector<Case> cases = {
        {true, {"--out", path("kept.fmc")}, "is read-only: it is not replaced"},
        {true, {"--out", path("links/../motor.vkf")}, "is the format file"},
        {true, {"--out", docs() + "/./velmarkoset.log"}, "is the log file"},
        {true, {"--out", path("docs")}, "is a folder"},
        {false, {"--in", log}, "--in \"" + log + "\" is the log file"},
    };
#ifdef _WIN32
    // The names Windows keeps for devices, in any folder.
    cases.push_back({true, {"--out", path("NUL.fmc")}, "is a device"});
#else
    ASSERT_EQ(::mkfifo(path("fifo.fmc").c_str(), 0600), 0);
    fs::create_symlink(m_format, path("links/format-link.fmc"));
    cases.push_back({true, {"--out", path("fifo.fmc")}, "is a FIFO (named pipe)"});
    cases.push_back({true, {"--out", path("links/format-link.fmc")}, "is the format file"});
    // A second null device where the test may make one (as root): a device is never replaced.
    if (::mknod(path("null.fmc").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({true, {"--out", path("null.fmc")}, "is a character device"});
#endif
    for (const Case& test : cases) {
        SCOPED_TRACE(test.options.back());
        const Outcome got = test.reading ? read(test.options) : write(test.options.back(), {});
        EXPECT_EQ(got.code, vk::kExitUsage);
        EXPECT_NE(got.err.find(test.expected), std::string::npos) << got.err;
        EXPECT_EQ(got.out, "");
    }
    EXPECT_EQ(m_board->model().requestCount(), 0);
    EXPECT_EQ(readFile(m_format), formatText);
    EXPECT_EQ(readFile(log), "earlier run\r\n");
    EXPECT_EQ(readFile(path("kept.fmc")), "kept\r\n");
    // Writable again, so that the test's folder can go (Windows deletes no read-only file).
    fs::permissions(path("kept.fmc"), fs::perms::owner_write, fs::perm_options::add);
#ifndef _WIN32
    EXPECT_EQ(fs::status(path("fifo.fmc")).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(path("links/format-link.fmc")));
#endif

    // The format file named by the log's name is refused too: the read would log into it.
    const Outcome logAsFormat = run(true, {"-d", docs(), "--format", log, "--tcp", endpoint()});
    EXPECT_EQ(logAsFormat.code, vk::kExitUsage);
    EXPECT_NE(logAsFormat.err.find("is the log file"), std::string::npos) << logAsFormat.err;
}

// "--out -" and "--out /dev/stdout" are standard output, as no --out is: the snapshot is written
// to it, and no file of either name is made or replaced.
TEST_F(ReadWriteCommandTest, OutDashAndDevStdoutAreStandardOutput) {
    startBoard();
    vk::putFormValues(shownForm(), m_board->model());
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        const Outcome got = read({"--out", name});
        EXPECT_EQ(got.code, vk::kExitDone) << got.err;
        EXPECT_EQ(got.out, vk::saveSnapshot(shownForm()));
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(ReadWriteCommandTest, ReadsOverIpv6) {
    m_board = std::make_unique<BoardServer>();
    if (!m_board->listen("::1", 0))
        GTEST_SKIP() << "no IPv6 loopback here";
    vk::putFormValues(shownForm(), m_board->model());
    const Outcome got = run(true, {"-d", docs(), "--format", m_format, "--tcp",
                                   "[::1]:" + std::to_string(m_board->serverPort())});
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_EQ(got.out, vk::saveSnapshot(shownForm()));
}

TEST_F(ReadWriteCommandTest, OutputThatCannotBeWrittenFailsTheCommand) {
#ifdef _WIN32
    GTEST_SKIP() << "a device that is always full (/dev/full) is a POSIX thing";
#else
    // The real program with its standard output on a device that is always full.
    startBoard();
    const QStringList commands[] = {
        {"check", "--json", QString::fromStdString(kMotor)},
        {"paths", "-d", QString::fromStdString(docs()), "-i", QString::fromStdString(docs() + "/")},
        {"read", "-d", QString::fromStdString(docs()), "--format", QString::fromStdString(m_format),
         "--tcp", QString::fromStdString(endpoint())},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        QProcess program;
        program.setStandardOutputFile("/dev/full");
        program.start(VK_VELMARKO_PROGRAM, command);
        ASSERT_TRUE(
            vk::test::waitFor([&] { return program.state() == QProcess::NotRunning; }, kWaitMs));
        EXPECT_EQ(program.exitCode(), 2);
        EXPECT_NE(program.readAllStandardError().toStdString().find("No space left on device"),
                  std::string::npos);
    }
#endif
}

} // namespace

namespace {

// Sets one edit item's value in the board's bytes, as a write of it would.
void setOnBoard(vk::BoardModel& board, const FormState& form, const std::string& label,
                int32_t value) {
    const auto& items = form.items();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const TItem& it) { return it.label == label; });
    ASSERT_NE(item, items.end()) << label;
    const vk::BoardModel::TBlock bytes = board.block(item->BLOCKNUM);
    vk::THidData message{};
    std::copy(bytes.begin(), bytes.end(), message.begin() + 1);
    vk::WRITEVAL(message, value, item->BLOCKPOS, item->SIZE);
    board.setBlockFromMessage(item->BLOCKNUM, message);
}

TEST_F(ReadWriteCommandTest, VerifyComparesTheBoardWithTheFileThroughItsSelectors) {
    startBoard();
    const std::string snapshot = defaultsSnapshot();
    ASSERT_EQ(write(snapshot).code, vk::kExitDone);
    Outcome got = verify(snapshot);
    EXPECT_EQ(got.code, vk::kExitEqual) << got.err;
    EXPECT_EQ(got.out, "");

    // "Kp speed" stands in the group the control mode "Speed" shows; "Kp current" in one it
    // hides, so the board's value there does not count.
    const FormState form = shownForm();
    setOnBoard(m_board->model(), form, "Kp speed", 999);
    setOnBoard(m_board->model(), form, "Kp current", 77);
    got = verify(snapshot);
    EXPECT_EQ(got.code, vk::kExitDiffers) << got.err;
    EXPECT_EQ(got.out, "$12, 3, 0,\"Kp speed\": file 250, board 999\n");
    got = verify(snapshot, {"--json"});
    EXPECT_EQ(got.code, vk::kExitDiffers) << got.err;
    EXPECT_EQ(got.out, "{\"equal\": false, \"differences\": [\n  {\"block\": 18, \"pos\": 3, "
                       "\"bit\": 0, \"label\": \"Kp speed\", \"file\": \"250\", "
                       "\"board\": \"999\"}\n]}\n");
}

TEST_F(ReadWriteCommandTest, WriteVerifyCatchesABoardThatConfirmsWithoutStoring) {
    const std::string snapshot = defaultsSnapshot();
    startBoard();
    Outcome got = write(snapshot, {"--verify"});
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_EQ(got.out, "");

    BoardSettings settings;
    settings.failures = {BoardFailure::NoStore};
    startBoard(settings); // a fresh board: every block holds zeros
    got = write(snapshot, {"--verify"});
    EXPECT_EQ(got.code, vk::kExitDiffers) << got.err;
    EXPECT_NE(got.out.find("$10, 3, 0,\"Pole pairs\": written 4, board 0\n"), std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("$11, 1, 0,\"Brake installed\": written -1, board 0\n"),
              std::string::npos)
        << got.out;
    // Without the brake the board's form hides the brake's group: its fields were written but
    // the board does not show them.
    EXPECT_NE(got.out.find("$17, 1, 0,\"Release delay ms\": written 150, board (not shown)\n"),
              std::string::npos)
        << got.out;
    // The control mode written (Speed, index 0) is what the board holds: not named.
    EXPECT_EQ(got.out.find("Control mode"), std::string::npos);
}

// A board that keeps nothing and answers every request, writes included, as a read of zeros:
// its answers confirm no write, so neither write nor its read back passes, and the form the
// read back compares with is what was meant, never what such answers put in.
TEST_F(ReadWriteCommandTest, WriteVerifyFailsOnABoardThatAnswersEveryRequestAsARead) {
    const std::string snapshot = defaultsSnapshot();
    BoardSettings settings;
    settings.failures = {BoardFailure::NoStore, BoardFailure::ReadFlagAlways};
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "answer-driven" : "tick-driven");
        startBoard(settings);
        std::vector<std::string> extra{"--verify", "--json"};
        if (fast)
            extra.push_back("--fast");
        const Outcome got = write(snapshot, extra);
        EXPECT_EQ(got.code, vk::kExitNotAnswered) << got.err;
        EXPECT_EQ(got.out.find("\"equal\": true"), std::string::npos) << got.out;
        EXPECT_NE(got.err.find("velmarko write: Device not responding to request $10\n"),
                  std::string::npos)
            << got.err;
        EXPECT_NE(got.err.find("blocks sent without confirmation: $10"), std::string::npos)
            << got.err;
        EXPECT_EQ(verify(snapshot).code, vk::kExitDiffers);
    }
}

// A value is the whole fifth field of its line: a line with more after its value is refused,
// naming the file and the line, before anything is sent, by every command that reads it.
TEST_F(ReadWriteCommandTest, SnapshotValueWithMoreAfterItIsRefused) {
    startBoard();
    const std::string good = readFile(defaultsSnapshot());
    const std::size_t lineEnd = good.find("\r\n");
    ASSERT_NE(lineEnd, std::string::npos);
    struct Case {
        const char* what;
        std::string after; // put after the first line's value
        const char* named; // what the message shows of it
    };
    const Case cases[] = {
        {"a blank and more digits", " 500", "\"500\" follows the value"},
        {"a comma", ",5", "\"5\" follows the value"},
        {"a NUL", std::string("\0", 1) + "77", "\"77\" follows the value"},
        {"a unit", " mA", "\"mA\" follows the value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("more.fmc");
        writeFile(file, good.substr(0, lineEnd) + c.after + good.substr(lineEnd));
        QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
        for (const Outcome& got : {write(file), write(file, {"--partial"}), verify(file)}) {
            EXPECT_EQ(got.code, vk::kExitUsage) << got.err;
            EXPECT_NE(got.err.find(file + ": Line 1: "), std::string::npos) << got.err;
            EXPECT_NE(got.err.find(c.named), std::string::npos) << got.err;
        }
        std::ostringstream out, err;
        EXPECT_EQ(vk::runDiffCommand({"--format", m_format, file, file}, out, err), vk::kExitUsage)
            << err.str();
        EXPECT_NE(err.str().find("Line 1: "), std::string::npos) << err.str();
        QCoreApplication::processEvents();
        EXPECT_EQ(requests.count(), 0);
    }
}

TEST_F(ReadWriteCommandTest, VerifyWithAGivenUpBlockOrAFileErrorComparesNothing) {
    writeFile(m_format, withTiming(readFile(kMotor), 5, 2));
    const std::string snapshot = defaultsSnapshot();
    BoardSettings settings;
    settings.failures = {BoardFailure::SilentBlocks};
    settings.silentBlocks = {0x1A};
    startBoard(settings);
    Outcome got = verify(snapshot);
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("velmarko verify: Device not responding to request $1A\n"),
              std::string::npos)
        << got.err;
    EXPECT_EQ(got.out, "");

    writeFile(path("bad.fmc"), "$10, 1, 0,\"Control mode\",Speed\r\n$10\r\n");
    for (const std::string& file : {path("bad.fmc"), path("none.fmc")}) {
        got = verify(file);
        EXPECT_EQ(got.code, vk::kExitUsage) << file;
        EXPECT_NE(got.err.find(file), std::string::npos) << got.err;
        EXPECT_EQ(got.out, "");
    }
}

} // namespace

namespace {

TEST_F(ReadWriteCommandTest, FastCycleReadsWritesAndVerifiesAsTheTickDrivenOne) {
    writeFile(m_format, withTiming(readFile(kMotor), 50, 20));
    BoardSettings settings;
    settings.failures = {BoardFailure::DropAnswers};
    settings.dropRate = 0.2;
    settings.seed = 7;
    startBoard(settings);
    const std::string snapshot = defaultsSnapshot();
    Outcome got = write(snapshot, {"--fast", "--verify"});
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    got = verify(snapshot, {"--fast"});
    EXPECT_EQ(got.code, vk::kExitEqual) << got.err;
    const Outcome fast = read({"--fast"});
    EXPECT_EQ(fast.code, vk::kExitDone) << fast.err;
    const Outcome ticked = read();
    EXPECT_EQ(ticked.code, vk::kExitDone) << ticked.err;
    EXPECT_EQ(fast.out, ticked.out);

    writeFile(m_format, withTiming(readFile(kMotor), 5, 2));
    settings.failures = {BoardFailure::SilentBlocks};
    settings.silentBlocks = {0x18};
    startBoard(settings);
    std::filesystem::remove(docs() + "/velmarkoset.log");
    got = read({"--fast", "--out", path("got.fmc")});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("velmarko read: Device not responding to request $18\n"),
              std::string::npos)
        << got.err;
    // Four requests for the silent block ($98: block $18 with the read flag), as without --fast.
    const std::string text = log();
    size_t requests = 0;
    for (size_t at = text.find(" 98 "); at != std::string::npos; at = text.find(" 98 ", at + 1))
        ++requests;
    EXPECT_EQ(requests, 4u) << text;
    EXPECT_FALSE(std::filesystem::exists(path("got.fmc")));
}

// A block line of 128 or more, or a read offset other than 128, gives read requests that the
// board takes as writes of zeros (or as reads of another block), and write requests for
// another block. read, write and verify refuse such a file before they connect: exit 2, the
// line named, no request taken by the board and its blocks as they were.
TEST_F(ReadWriteCommandTest, FormatWhoseRequestsTheBoardWouldMistakeSendsNothing) {
    struct Case {
        const char* format;
        int line;
    };
    const Case cases[] = {
        {"!T5\n!C1\n[Main]\n>$12\nA:val1:1:0:255:7\n>$92\nB:val1:1:0:255:9\n", 6},
        {"!T5\n!C1\n<1\n[Main]\n>$12\nA:val1:1:0:255:7\n", 3},
        {"!T5\n!C1\n[Main]\n>$112\nA:val1:1:0:255:7\n", 4},
    };
    startBoard();
    const vk::BoardModel::TBlock held12{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const vk::BoardModel::TBlock held13{0x77, 0x12, 0x34, 0x56, 0x78, 0x9A};
    ASSERT_TRUE(m_board->model().setBlock(0x12, held12));
    ASSERT_TRUE(m_board->model().setBlock(0x13, held13));
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    const std::string snapshot = path("a.fmc");
    writeFile(snapshot, "$12, 1, 0,\"A\",7\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        writeFile(m_format, c.format);
        const std::string named = m_format + " line " + std::to_string(c.line) + ": ";
        const Outcome outcomes[] = {read({"--out", path("got.fmc")}), write(snapshot),
                                    write(snapshot, {"--partial"}), verify(snapshot)};
        for (const Outcome& got : outcomes) {
            EXPECT_EQ(got.code, vk::kExitUsage) << got.err;
            EXPECT_NE(got.err.find(named), std::string::npos) << got.err;
            EXPECT_NE(got.err.find("Nothing was sent"), std::string::npos) << got.err;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(requests.count(), 0);
        EXPECT_EQ(m_board->connectionCount(), 0);
        EXPECT_EQ(m_board->model().block(0x12), held12);
        EXPECT_EQ(m_board->model().block(0x13), held13);
        EXPECT_FALSE(std::filesystem::exists(path("got.fmc")));
    }
}

// Block $10 holds a shown list, a shown value and a shown bit, an item of a group that the list
// hides, and an unused byte.
const char* const kSharedBlock = R"(!T5
!C3
[Main]
>$10
Mode:select:1:Plain;Extra:Plain
Speed:val2:2:0:1000:100
Flag:check:4:0:0
{$10:SEL:1:EXTRA
[Extra]
Extra value:val1:5:0:100:0
}
)";

TEST_F(ReadWriteCommandTest, PartialWriteChangesOnlyTheNamedBytesAndBits) {
    writeFile(m_format, kSharedBlock);
    startBoard();
    // Bits 1-7 of byte 4 are no item's, byte 5 is the hidden item's, byte 6 is unused.
    const vk::BoardModel::TBlock before{0x00, 0x00, 0x64, 0b1010'0000, 77, 0x5A};
    ASSERT_TRUE(m_board->model().setBlock(0x10, before));
    writeFile(path("named.fmc"), "$10, 2, 0,\"Speed\",500\r\n$10, 4, 0,\"Flag\",-1\r\n");

    const Outcome wrote = write(path("named.fmc"), {"--partial", "--verify"});
    ASSERT_EQ(wrote.code, vk::kExitDone) << wrote.err;
    const vk::BoardModel::TBlock expected{0x00, 0x01, 0xF4, 0b1010'0001, 77, 0x5A};
    EXPECT_EQ(m_board->model().block(0x10), expected);

    // A board that confirms without keeping: verify names each byte that differs from the
    // bytes meant, as well as the fields.
    BoardSettings settings;
    settings.failures = {BoardFailure::NoStore};
    startBoard(settings);
    ASSERT_TRUE(m_board->model().setBlock(0x10, before));
    const Outcome lost = write(path("named.fmc"), {"--partial", "--verify"});
    EXPECT_EQ(lost.code, vk::kExitDiffers) << lost.err;
    EXPECT_NE(lost.err.find("velmarko write: block $10 byte 3: written $F4, board $64\n"),
              std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find("velmarko write: block $10 byte 4: written $A1, board $A0\n"),
              std::string::npos)
        << lost.err;
    EXPECT_EQ(lost.err.find("byte 5:"), std::string::npos) << lost.err;

    // The snapshot shows the hidden group: its block was read, so the write keeps the rest.
    startBoard();
    ASSERT_TRUE(m_board->model().setBlock(0x10, before));
    writeFile(path("extra.fmc"), "$10, 1, 0,\"Mode\",Extra\r\n$10, 5, 0,\"Extra value\",9\r\n");
    const Outcome extra = write(path("extra.fmc"), {"--partial"});
    ASSERT_EQ(extra.code, vk::kExitDone) << extra.err;
    EXPECT_EQ(m_board->model().block(0x10),
              (vk::BoardModel::TBlock{0x01, 0x00, 0x64, 0b1010'0000, 9, 0x5A}));
}

// Block $01's group is shown by the list of block $02 and block $00's by the list of block
// $01: the read passes both before it learns that they are shown.
const char* const kShownLater = R"(!T5
!C3
{$01:SEL:1:YES
[G0]
>$00
Z:val1:1:0:100:9
}
{$02:SEL:1:ON
[G1]
>$01
Sel1:select:1:No;Yes:No
}
[Main]
>$02
Mode:select:1:Off;On:Off
)";

TEST_F(ReadWriteCommandTest, ReadSaysWhenAShownFieldGotNoValue) {
    writeFile(m_format, kShownLater);
    startBoard();
    ASSERT_TRUE(m_board->model().setBlock(0x02, {1}));
    ASSERT_TRUE(m_board->model().setBlock(0x00, {42}));

    // The read goes over block $01 once more when block $02 shows its group.
    const Outcome got = read();
    ASSERT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_EQ(got.out, "$01, 1, 0,\"Sel1\",No\r\n$02, 1, 0,\"Mode\",On\r\n");

    // Block $01 then shows block $00's group, which nothing reads any more.
    ASSERT_TRUE(m_board->model().setBlock(0x01, {1}));
    const Outcome twice = read({"--out", path("got.fmc")});
    EXPECT_EQ(twice.code, vk::kExitNotAnswered);
    EXPECT_NE(twice.err.find("velmarko read: block $00 was not read: its group came to show "
                             "during the read\n"),
              std::string::npos)
        << twice.err;
    EXPECT_FALSE(std::filesystem::exists(path("got.fmc")));
}

TEST_F(ReadWriteCommandTest, ValuesOutsideTheirItemAreNamedAndFailOnlyAStrictRead) {
    startBoard();
    FormState onBoard = shownForm();
    vk::putFormValues(onBoard, m_board->model());
    vk::BoardModel::TBlock block10 = m_board->model().block(0x10);
    block10[1] = 7;   // Motor type: three entries
    block10[2] = 200; // Pole pairs: 1 to 32, and -56 as one signed byte
    ASSERT_TRUE(m_board->model().setBlock(0x10, block10));
    vk::saveSnapshotFile(onBoard, path("file.fmc"));

    const std::string outside =
        "\"Pole pairs\" (block $10, byte 3) -56 lies outside its range 1 to 32\n";
    const std::string noEntry =
        "\"Motor type\" (block $10, byte 2) 7 names no entry of its list (0 to 2)\n";
    const Outcome got = read({"--out", path("got.fmc")});
    EXPECT_EQ(got.code, vk::kExitDone) << got.err;
    EXPECT_NE(got.err.find("velmarko read: " + outside), std::string::npos) << got.err;
    EXPECT_NE(got.err.find("velmarko read: " + noEntry), std::string::npos) << got.err;
    EXPECT_TRUE(std::filesystem::exists(path("got.fmc")));

    const Outcome strict = read({"--out", path("strict.fmc"), "--strict"});
    EXPECT_EQ(strict.code, vk::kExitNotAllFilled) << strict.err;
    EXPECT_FALSE(std::filesystem::exists(path("strict.fmc")));

    const Outcome verified = verify(path("file.fmc"), {"--strict"});
    EXPECT_EQ(verified.code, vk::kExitNotAllFilled) << verified.err;
    EXPECT_NE(verified.err.find("velmarko verify: " + outside), std::string::npos) << verified.err;
}

TEST_F(ReadWriteCommandTest, TimeoutEndsACycleThatWouldTakeTooLong) {
    // A tick every 100 s: the first request would go out after 100 s.
    writeFile(m_format, withTiming(readFile(kMotor), 100000, 20));
    startBoard();
    vk::saveSnapshotFile(shownForm(), path("all.fmc"));

    const Outcome got = read({"--timeout", "1"});
    EXPECT_EQ(got.code, vk::kExitNotAnswered);
    EXPECT_NE(got.err.find("velmarko read: the command did not end within 1 s (--timeout)\n"),
              std::string::npos)
        << got.err;
    EXPECT_NE(got.err.find("velmarko read: blocks not read: $10 $11 "), std::string::npos)
        << got.err;
    EXPECT_EQ(got.out, "");

    const Outcome wrote = write(path("all.fmc"), {"--timeout=1"});
    EXPECT_EQ(wrote.code, vk::kExitNotAnswered);
    EXPECT_NE(wrote.err.find("velmarko write: blocks never sent: $10 $11"), std::string::npos)
        << wrote.err;
    EXPECT_EQ(m_board->model().requestCount(), 0);

    for (const char* bad : {"0", "-1", "2147484", "99999999999999999999999", "1s"}) {
        SCOPED_TRACE(bad);
        const Outcome refused = read({std::string("--timeout=") + bad});
        EXPECT_EQ(refused.code, vk::kExitUsage);
        EXPECT_NE(refused.err.find("--timeout"), std::string::npos) << refused.err;
    }
}

// Fields of every size and display type, with signed and unsigned ranges, covering bytes 1 to 6
// of each block; the last two bytes of block $26 are shown twice, in hexadecimal and decimal. A
// read of any bytes, written back without --force, puts the very same bytes on the board, and
// verify finds the board equal to the snapshot.
const char* const kEveryWidth = "!T5\n!C20\n[Widths]\n"
                                ">32\nD1:val1:1:-128:127\nH1$:val1:2:0:255\nB1%:val1:3:-128:127\n"
                                "D2:val2:4:-32768:32767\nHs$:val1:6:-128:127\n"
                                ">33\nH2$:val2:1:-32768:32767\nB2%:val2:3:0:65535\n"
                                "Hu$:val2:5:0:65535\n"
                                ">34\nD3:val3:1\nH3$:val3:4:0:16777215\n"
                                ">35\nB3%:val3:1\nBs%:val2:4:-32768:32767\nBu%:val1:6:0:255\n"
                                ">36\nD4:val4:1:-2147483648:2147483647\nDu:val1:5:-128:127\n"
                                "Hb$:val1:6:0:255\n"
                                ">37\nH4$:val4:1:-2147483648:2147483647\nBb%:val1:5:0:255\n"
                                "Dc:val1:6:-128:127\n"
                                ">38\nB4%:val4:1:-2147483648:2147483647\nHw$:val2:5:-32768:32767\n"
                                "Dw:val2:5:-32768:32767\n";

TEST_F(ReadWriteCommandTest, EveryReadValueIsWrittenBackByteForByte) {
    startBoard();
    writeFile(m_format, kEveryWidth);
    using Block = vk::BoardModel::TBlock;
    const std::vector<Block> patterns = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
        {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
        {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x80, 0x00, 0x80, 0x00, 0x80, 0x00}, {0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF},
        {0x80, 0x00, 0x00, 0x00, 0x80, 0x00}, {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF},
    };
    const Block other = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    for (const Block& pattern : patterns) {
        SCOPED_TRACE(vk::VALTOSTR(static_cast<int32_t>((pattern[0] << 24) | (pattern[1] << 16) |
                                                       (pattern[2] << 8) | pattern[3]),
                                  "$", 4) +
                     " " + std::to_string(pattern[4]) + " " + std::to_string(pattern[5]));
        for (int32_t block = 32; block <= 38; ++block)
            m_board->model().setBlock(block, pattern);
        const Outcome got = read({"--out", path("got.fmc")});
        ASSERT_EQ(got.code, vk::kExitDone) << got.err;
        EXPECT_EQ(got.err, "");

        for (int32_t block = 32; block <= 38; ++block)
            m_board->model().setBlock(block, other);
        const Outcome wrote = write(path("got.fmc"), {"--verify"});
        EXPECT_EQ(wrote.code, vk::kExitDone) << wrote.err << wrote.out << readFile(path("got.fmc"));
        for (int32_t block = 32; block <= 38; ++block)
            EXPECT_EQ(m_board->model().block(block), pattern) << "block " << block;
        const Outcome same = verify(path("got.fmc"));
        EXPECT_EQ(same.code, vk::kExitEqual) << same.out << same.err;
    }

    // Snapshots read before showed a negative byte or pair of bytes as eight hexadecimal
    // digits: such a file still writes the same bytes, and verify finds them equal.
    const Block ones = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int32_t block = 32; block <= 38; ++block)
        m_board->model().setBlock(block, ones);
    ASSERT_EQ(read({"--out", path("got.fmc")}).code, vk::kExitDone);
    std::string old;
    std::size_t widened = 0;
    const std::string readText = readFile(path("got.fmc"));
    for (const std::string_view line : vk::splitLines(readText)) {
        std::string text(line);
        for (const char* bytes : {",$FF", ",$FFFF"})
            if (text.size() >= std::strlen(bytes) &&
                text.compare(text.size() - std::strlen(bytes), std::string::npos, bytes) == 0) {
                text = text.substr(0, text.size() - std::strlen(bytes)) + ",$FFFFFFFF";
                ++widened;
            }
        old += text + "\r\n";
    }
    EXPECT_EQ(widened, 6u) << old;
    writeFile(path("old.fmc"), old);
    for (int32_t block = 32; block <= 38; ++block)
        m_board->model().setBlock(block, other);
    const Outcome wrote = write(path("old.fmc"), {"--verify"});
    EXPECT_EQ(wrote.code, vk::kExitDone) << wrote.err << wrote.out;
    for (int32_t block = 32; block <= 38; ++block)
        EXPECT_EQ(m_board->model().block(block), ones) << "block " << block;
    EXPECT_EQ(verify(path("old.fmc")).code, vk::kExitEqual);
}

// A snapshot that gives one field two values sends nothing unless --force, which writes the
// later one.
TEST_F(ReadWriteCommandTest, WriteRefusesTwoLinesForOneFieldUnlessForced) {
    startBoard();
    const std::string full = vk::saveSnapshot(shownForm());
    writeFile(path("twice.fmc"), full + "$10, 3, 0,\"Pole pairs\",9\r\n");
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    const Outcome refused = write(path("twice.fmc"));
    EXPECT_EQ(refused.code, vk::kExitUsage);
    EXPECT_NE(refused.err.find("twice.fmc: lines "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(" both give \"Pole pairs\" (block $10, byte 3) a value: 4, then 9; "
                               "line "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("velmarko write: nothing was sent (--force writes the later "
                               "line's value)\n"),
              std::string::npos)
        << refused.err;
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);

    const Outcome forced = write(path("twice.fmc"), {"--force"});
    EXPECT_EQ(forced.code, vk::kExitDone) << forced.err;
    EXPECT_EQ(m_board->model().block(0x10)[2], 9);
}

// List entries of one text but for letter case come back as the one the board holds.
TEST_F(ReadWriteCommandTest, ListEntriesThatDifferInCaseSurviveARoundTrip) {
    startBoard();
    writeFile(m_format, "!T5\n!C20\n[G]\n>9\nSpeed:select:1:Fast;FAST;fast:Fast\n");
    for (uint8_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        m_board->model().setBlock(9, {index, 0, 0, 0, 0, 0});
        ASSERT_EQ(read({"--out", path("got.fmc")}).code, vk::kExitDone);
        m_board->model().setBlock(9, {0x5A, 0, 0, 0, 0, 0});
        const Outcome wrote = write(path("got.fmc"));
        ASSERT_EQ(wrote.code, vk::kExitDone) << wrote.err;
        EXPECT_EQ(m_board->model().block(9)[0], index);
    }
}

// A decimal field given a 32-bit pattern says what it takes it for and what it can hold.
TEST_F(ReadWriteCommandTest, PatternInADecimalFieldIsNamedAsTheFieldTakesIt) {
    startBoard();
    writeFile(m_format, "!T5\n!C20\n[G]\n>9\nLevel:val1:1:0:255\n");
    writeFile(path("in.fmc"), "$09, 1, 0,\"Level\",$FFFFFFFF\r\n");
    const Outcome refused = write(path("in.fmc"));
    EXPECT_EQ(refused.code, vk::kExitNotAllFilled);
    EXPECT_NE(refused.err.find("velmarko write: \"Level\" (block $09, byte 1) $FFFFFFFF is -1 "
                               "here, which lies outside its range 0 to 255 (its 1 byte holds "
                               "-128 to 127)\n"),
              std::string::npos)
        << refused.err;
}

} // namespace

// Block $21's group is shown by the list of block $20, which the board holds, and block $22's by
// a list of group choices, which it does not; both groups start hidden.
const char* const kHiddenGroups = R"(!T5
!C3
[Main]
>$20
Mode:select:1:Plain;Extra:Plain
View:selgroup:x:Basic;Expert:Basic
{$20:SEL:1:EXTRA
[Extra]
>$21
Gain:val1:1:0:100:10
Limit:val2:2:0:1000:500
Enable:check:4:0:0
}
{$20:SEL:-1:EXPERT
[Expert]
>$22
Trim:val1:1:-50:50:0
Offset:val2:3:0:1000:0
}
)";

TEST_F(ReadWriteCommandTest, PartialWriteReadsTheBlocksOfGroupsTheSnapshotShows) {
    writeFile(m_format, kHiddenGroups);
    struct Case {
        const char* name;
        std::string snapshot;
        int32_t block;                  // the block of the group the snapshot shows
        vk::BoardModel::TBlock written; // that block after the write
        vk::BoardModel::TBlock block20; // block $20 after the write
    };
    // $21: Gain 33, Limit 300, Enable with bits 6 and 7 no item's, two unused bytes. $22: Trim
    // -5, an unused byte, Offset 600, two unused bytes.
    const vk::BoardModel::TBlock board20{0, 0x31, 0x32, 0x33, 0x34, 0x35};
    const vk::BoardModel::TBlock board21{33, 0x01, 0x2C, 0b1100'0001, 0x77, 0x88};
    const vk::BoardModel::TBlock board22{0xFB, 0x11, 0x02, 0x58, 0x99, 0xAA};
    const Case cases[] = {
        {"selector on the board",
         "$20, 1, 0,\"Mode\",Extra\r\n$21, 2, 0,\"Limit\",900\r\n",
         0x21,
         {33, 0x03, 0x84, 0b1100'0001, 0x77, 0x88},
         {1, 0x31, 0x32, 0x33, 0x34, 0x35}},
        {"list of group choices",
         "$20,-1, 0,\"View\",Expert\r\n$22, 3, 0,\"Offset\",700\r\n",
         0x22,
         {0xFB, 0x11, 0x02, 0xBC, 0x99, 0xAA},
         board20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBoard();
        ASSERT_TRUE(m_board->model().setBlock(0x20, board20));
        ASSERT_TRUE(m_board->model().setBlock(0x21, board21));
        ASSERT_TRUE(m_board->model().setBlock(0x22, board22));
        writeFile(path("shows.fmc"), c.snapshot);

        const Outcome wrote = write(path("shows.fmc"), {"--partial", "--verify"});
        ASSERT_EQ(wrote.code, vk::kExitDone) << wrote.err;
        EXPECT_EQ(wrote.out, "") << wrote.out;
        EXPECT_EQ(m_board->model().block(c.block), c.written);
        EXPECT_EQ(m_board->model().block(0x20), c.block20);
        // The other hidden group's block was neither read nor written.
        const int32_t other = c.block == 0x21 ? 0x22 : 0x21;
        EXPECT_EQ(m_board->model().block(other), other == 0x21 ? board21 : board22);
        EXPECT_EQ(log().find(other == 0x21 ? " A1 " : " A2 "), std::string::npos) << log();
        std::filesystem::remove(docs() + "/velmarkoset.log");
    }

    // A block of such a group that does not answer: nothing is sent.
    BoardSettings silent;
    silent.failures = {BoardFailure::SilentBlocks};
    silent.silentBlocks = {0x21};
    startBoard(silent);
    ASSERT_TRUE(m_board->model().setBlock(0x21, board21));
    writeFile(path("extra.fmc"), cases[0].snapshot);
    const Outcome refused = write(path("extra.fmc"), {"--partial"});
    EXPECT_EQ(refused.code, vk::kExitNotAnswered) << refused.err;
    EXPECT_NE(refused.err.find("velmarko write: nothing was sent\n"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("$21"), std::string::npos) << refused.err;
    EXPECT_EQ(m_board->model().block(0x20), vk::BoardModel::TBlock{});
    EXPECT_EQ(m_board->model().block(0x21), board21);
    EXPECT_EQ(log().find("> F0 01 "), std::string::npos) << log(); // no write of block $20
}

namespace {

// `text` with the label of the line that carries `label` replaced by `other`.
std::string relabelled(std::string text, const std::string& label, const std::string& other) {
    const std::string quoted = ",\"" + label + "\",";
    const std::size_t at = text.find(quoted);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? text : text.replace(at, quoted.size(), ",\"" + other + "\",");
}

// A snapshot saved with another format file names other settings at some places: write and
// verify refuse it before they connect, naming each line with both labels, unless told to go
// by place.
TEST_F(ReadWriteCommandTest, WriteAndVerifyRefuseLinesWhoseLabelNamesAnotherSetting) {
    startBoard();
    const std::string defaults = vk::saveSnapshot(shownForm());
    const auto lineOf = [&](const std::string& label) {
        const std::size_t at = defaults.find(",\"" + label + "\",");
        return std::to_string(std::count(defaults.begin(), defaults.begin() + at, '\n') + 1);
    };
    struct Case {
        const char* name;
        std::string label; // the line's label and what it becomes
        std::string other;
        std::string refusal; // empty: accepted
    };
    const Case cases[] = {
        {"same label", "Pole pairs", "Pole pairs", ""},
        {"letter case and blanks", "Pole pairs", " pole PAIRS  ", ""},
        {"another label", "Pole pairs", "Poles",
         "line " + lineOf("Pole pairs") +
             ": \"Poles\" in the file, \"Pole pairs\" at block $10 "
             "byte 3\n"},
        {"check box bit", "Soft start", "Slow start",
         "line " + lineOf("Soft start") +
             ": \"Slow start\" in the file, \"Soft start\" at block $11 byte 1 bit 2\n"},
        {"list", "Motor type", "Motor",
         "line " + lineOf("Motor type") +
             ": \"Motor\" in the file, \"Motor type\" at block $10 "
             "byte 2\n"},
        {"group choice", "View", "Level",
         "line " + lineOf("View") + ": \"Level\" in the file, \"View\" at block $11 position -1\n"},
    };
    QSignalSpy requests(m_board.get(), &BoardServer::requestHandled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string snapshot = path("in.fmc");
        writeFile(snapshot, relabelled(defaults, c.label, c.other));
        if (c.refusal.empty()) {
            const Outcome wrote = write(snapshot);
            EXPECT_EQ(wrote.code, vk::kExitDone) << wrote.err;
            const Outcome verified = verify(snapshot);
            EXPECT_EQ(verified.code, vk::kExitEqual) << verified.err;
            continue;
        }
        QCoreApplication::processEvents();
        const qsizetype before = requests.count();
        for (const bool writing : {true, false}) {
            const Outcome refused = writing ? write(snapshot) : verify(snapshot);
            const std::string prefix = writing ? "velmarko write: " : "velmarko verify: ";
            EXPECT_EQ(refused.code, vk::kExitUsage);
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1),
                      prefix + snapshot + ": " + c.refusal);
            EXPECT_NE(refused.err.find(prefix + (writing ? "nothing was sent: "
                                                         : "nothing was "
                                                           "read: ")),
                      std::string::npos)
                << refused.err;
            // --partial reads the board first: it is refused before that.
            if (writing) {
                EXPECT_EQ(write(snapshot, {"--partial"}).code, vk::kExitUsage);
            }
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(requests.count(), before); // nothing sent, nothing read
        const Outcome wrote = write(snapshot, {"--ignore-labels"});
        EXPECT_EQ(wrote.code, vk::kExitDone) << wrote.err;
        const Outcome verified = verify(snapshot, {"--ignore-labels"});
        EXPECT_EQ(verified.code, vk::kExitEqual) << verified.err;
    }
    EXPECT_GT(requests.count(), 0);
}

} // namespace
