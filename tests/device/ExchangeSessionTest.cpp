// The exchange session over a fake link that records the requests it is given and answers when
// the test says so (or at once, from the event loop, as a board would), and over simulated USB
// boards where the board check needs a real device.
#include "device/ExchangeSession.h"
#include "device/UsbDeviceEntry.h"
#include "files/Snapshot.h"
#include "hid/simulated/SimulatedHidBackend.h"
#include "sim/BoardServer.h"
#include "tests/support/FakeLink.h"
#include "tests/support/FormFixtures.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vk::ConnectionState;
using vk::ExchangeResult;
using vk::ExchangeSession;
using vk::THidData;
using vk::WriteStart;

constexpr int kWaitMs = 5000;      // only bounds a broken test
constexpr int kNoTickMs = 3600000; // a tick that never comes while a test runs

bool waitFor(const std::function<bool()>& done) {
    return vk::test::waitFor(done, kWaitMs);
}

using vk::test::Box;
using vk::test::RecordingSink;

using vk::test::FakeLink;

const char* const kThreeBlocks = R"([Main]
>1
A:val1:1:0:100:1
>2
B:val2:1:0:1000:2
>3
C:val1:1:0:1000:3
)";

bool isRead(const THidData& request) {
    return (request[7] & 0x80) != 0;
}

class ExchangeSessionTest : public ::testing::Test {
protected:
    bool m_application = (vk::test::ensureCoreApplication(), true);
    RecordingSink sink;
    vk::FormState form{&sink};
    std::unique_ptr<ExchangeSession> session;
    std::vector<ExchangeResult> results;
    std::vector<std::string> events; // "finished" and "linkLost", in order

    // The session over the three blocks, ticking every `tickMs`.
    void makeSession(int tickMs, bool fast, vk::ExchangeSessionSettings settings = {},
                     const char* format = kThreeBlocks) {
        vk::test::loadForm(form, format);
        settings.tickTimerName = QStringLiteral("Timer1");
        settings.tickIntervalMs = tickMs;
        session = std::make_unique<ExchangeSession>(form, &sink, std::move(settings));
        session->setFast(fast);
        QObject::connect(session.get(), &ExchangeSession::finished,
                         [this](const ExchangeResult& result) {
                             results.push_back(result);
                             events.push_back("finished");
                         });
        QObject::connect(session.get(), &ExchangeSession::linkLost,
                         [this] { events.push_back("linkLost"); });
    }
    // Connects over a fake link and waits until it is up; the link stays the session's.
    FakeLink* connectFake(bool autoAnswer = true) {
        auto owned = std::make_unique<FakeLink>();
        FakeLink* link = owned.get();
        link->autoAnswer = autoAnswer;
        link->memory[1] = {42};
        link->memory[2] = {0x01, 0x2C};
        link->memory[3] = {7};
        bool up = false;
        const auto upped =
            QObject::connect(session.get(), &ExchangeSession::linkUp, [&up] { up = true; });
        EXPECT_EQ(session->connectLink(std::move(owned)), ExchangeSession::Connect::Connected);
        EXPECT_TRUE(waitFor([&up] { return up; }));
        QObject::disconnect(upped);
        session->startTicks();
        return link;
    }
    const vk::ItemValue& value(const std::string& label) const {
        return form.value(vk::test::itemIndex(form, label));
    }
};

TEST_F(ExchangeSessionTest, ReadsEveryBlockToTheEndTickDrivenAndAnswerDriven) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "answer-driven" : "tick-driven");
        results.clear();
        // Answer-driven, no tick comes: the answers alone move the read.
        makeSession(fast ? kNoTickMs : 2, fast);
        EXPECT_NE(session->findChild<QTimer*>(QStringLiteral("Timer1")), nullptr);
        FakeLink* link = connectFake();
        EXPECT_TRUE(session->connected());
        EXPECT_EQ(session->state().link(), ConnectionState::Link::Tcp);
        std::vector<std::string> logged;
        QObject::connect(session.get(), &ExchangeSession::logged,
                         [&logged](const std::string& line) { logged.push_back(line); });

        vk::test::waitFor([] { return false; }, 100); // the tick timer runs down a little
        ASSERT_TRUE(session->read());
        EXPECT_TRUE(session->running());
        if (fast) {
            // The first request went out at once, and the tick timer began anew with it: the
            // request has one whole interval for its answer.
            EXPECT_EQ(link->requests.size(), 1u);
            EXPECT_GT(session->tickTimer().remainingTime(), kNoTickMs - 50);
        }
        ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
        ASSERT_EQ(results.size(), 1u);
        const ExchangeResult& read = results.front();
        EXPECT_EQ(read.kind, ExchangeResult::Kind::Read);
        EXPECT_TRUE(read.complete());
        EXPECT_TRUE(read.unfinished.empty());
        EXPECT_EQ(read.answered, (std::vector<int32_t>{1, 2, 3}));
        EXPECT_FALSE(session->running());
        EXPECT_EQ(value("A").text, "42");
        EXPECT_EQ(value("B").text, "300");
        EXPECT_EQ(value("C").text, "7");
        ASSERT_EQ(link->requests.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(link->requests[i][7], 0x81 + i);
        EXPECT_EQ(logged.size(), 6u); // a request and an answer line per block
        EXPECT_EQ(session->traffic().readBytes().size(), 3u);
        EXPECT_TRUE(sink.boxes.empty());
    }
}

// Every value a write sends has a source and fits its range and its bytes (C's range is wider
// than its byte); a write that fails a check sends nothing and starts nothing, and says why.
TEST_F(ExchangeSessionTest, WriteChecksRefuseAndNothingIsSent) {
    makeSession(2, false);
    FakeLink* link = connectFake();
    const std::string bc = "$02, 1, 0,\"B\",6\r\n$03, 1, 0,\"C\",7\r\n";
    struct Case {
        const char* name;
        const char* field;
        const char* value;
        std::string snapshot; // the source; none when empty
        WriteStart::Refusal refusal;
        const char* problem; // the start of the first problem said, or the box
    };
    const Case cases[] = {
        {"out of range", "A", "101", "", WriteStart::Refusal::Values,
         "\"A\" (block $01, byte 1) 101 lies outside its range 0 to 100"},
        {"beyond its bytes", "C", "300", "", WriteStart::Refusal::Values,
         "\"C\" (block $03, byte 1) 300 does not fit its 1 byte"},
        {"not filled", "A", "", "", WriteStart::Refusal::Form, "Not all fields are filled"},
        {"a value without a line", "A", "5", "$01, 1, 0,\"A\",5\r\n", WriteStart::Refusal::Sources,
         "\"B\" (block $02, byte 1) has no line in the file"},
        {"two lines for one field", "A", "5", "$01, 1, 0,\"A\",9\r\n$01, 1, 0,\"A\",5\r\n" + bc,
         WriteStart::Refusal::Sources, "lines 1 and 2 both give \"A\" (block $01, byte 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.boxes.clear();
        form.setText(vk::test::itemIndex(form, "A"), "5");
        form.setText(vk::test::itemIndex(form, "C"), "3");
        vk::SnapshotLoadResult loaded;
        if (!c.snapshot.empty()) {
            loaded = vk::loadSnapshot(form, c.snapshot);
            ASSERT_TRUE(loaded.ok()) << loaded.error;
        }
        form.setText(vk::test::itemIndex(form, c.field), c.value);
        vk::WriteRequest request;
        request.source = c.snapshot.empty() ? nullptr : &loaded;
        const WriteStart start = session->write(request);
        EXPECT_FALSE(start.started());
        EXPECT_EQ(start.refusal, c.refusal);
        std::vector<std::string> said = start.valueProblems;
        said.insert(said.end(), start.sourceProblems.begin(), start.sourceProblems.end());
        said.insert(said.end(), start.conflicts.begin(), start.conflicts.end());
        for (const Box& box : sink.boxes)
            said.push_back(box.text);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front().rfind(c.problem, 0), 0u) << said.front();
        EXPECT_FALSE(session->running());
        EXPECT_FALSE(session->cycle().running());
    }
    vk::test::waitFor([] { return false; }, 20); // ticks pass: still nothing goes out
    EXPECT_TRUE(link->requests.empty());
    EXPECT_TRUE(results.empty());

    // Forced, the value goes as it is; from the form as it stands, every shown item goes.
    form.setText(vk::test::itemIndex(form, "A"), "200");
    vk::WriteRequest forced;
    forced.force = true;
    ASSERT_TRUE(session->write(forced).started());
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    EXPECT_EQ(results.back().kind, ExchangeResult::Kind::Write);
    EXPECT_TRUE(results.back().complete());
    ASSERT_EQ(link->requests.size(), 3u);
    EXPECT_FALSE(isRead(link->requests[0]));
    EXPECT_EQ(link->requests[0][1], 200);
    EXPECT_EQ(link->memory[1][0], 200);
}

// A value its bytes carry but that lies outside its range goes only with the user's yes; one its
// bytes cannot carry never goes, yes or not, and the refusal names it with what its bytes hold.
TEST_F(ExchangeSessionTest, UsersYesSendsValuesOutOfRangeButNeverBeyondTheirBytes) {
    makeSession(2, false);
    FakeLink* link = connectFake();
    struct Case {
        const char* name;
        const char* a; // A: one byte, range 0 to 100
        bool allowed;
        bool starts;
        std::vector<std::string> beyondBytes;
        std::vector<std::string> outOfRange;
    };
    const std::string range = "\"A\" (block $01, byte 1) 101 lies outside its range 0 to 100";
    const std::string bytes =
        "\"A\" (block $01, byte 1) 300 does not fit its 1 byte: it would reach the board as 44";
    const Case cases[] = {
        {"out of range, no yes", "101", false, false, {}, {range}},
        {"beyond its bytes, with yes", "300", true, false, {bytes}, {}},
        {"out of range, with yes", "101", true, true, {}, {range}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setText(vk::test::itemIndex(form, "A"), c.a);
        vk::WriteRequest request;
        request.outOfRangeAllowed = c.allowed;
        const WriteStart start = session->write(request);
        EXPECT_EQ(start.started(), c.starts);
        EXPECT_EQ(start.refusal,
                  c.starts ? WriteStart::Refusal::None : WriteStart::Refusal::Values);
        EXPECT_EQ(start.beyondBytes, c.beyondBytes);
        EXPECT_EQ(start.outOfRange, c.outOfRange);
        if (!c.starts) {
            EXPECT_TRUE(link->requests.empty());
        }
    }
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    ASSERT_EQ(link->requests.size(), 3u);
    EXPECT_EQ(link->memory[1][0], 101);
}

// Once its link is gone no cycle starts: after the user's disconnect, after the peer closed the
// link and after a connect that failed. Nothing runs, no block is given up and no field is
// emptied or marked, where a cycle would send into nothing until it gives up. (A write checked
// before the first connect waits for that link: see the lost link's test.)
TEST_F(ExchangeSessionTest, NoCycleStartsOnceTheLinkIsGone) {
    makeSession(2, false);
    const auto refusesEveryCycle = [this](const char* road) {
        SCOPED_TRACE(road);
        form.setText(vk::test::itemIndex(form, "A"), "5");
        form.setText(vk::test::itemIndex(form, "B"), "6");
        form.setText(vk::test::itemIndex(form, "C"), "7");
        EXPECT_FALSE(session->read());
        EXPECT_EQ(session->write().refusal, WriteStart::Refusal::NotConnected);
        EXPECT_FALSE(session->verifyWrite());
        EXPECT_FALSE(session->readBlockBytes({1, 2}));
        EXPECT_FALSE(session->running());
        EXPECT_FALSE(session->cycle().running());
        vk::test::waitFor([] { return false; }, 20); // ticks pass
        EXPECT_TRUE(session->cycle().givenUpBlocks().empty());
        EXPECT_EQ(value("A").text, "5");
        EXPECT_EQ(value("B").mark, vk::Mark::None);
        EXPECT_TRUE(sink.boxes.empty());
    };
    session->startTicks();
    FakeLink* link = connectFake();
    session->disconnect();
    refusesEveryCycle("disconnected");
    EXPECT_TRUE(link->requests.empty());
    link = connectFake();
    link->peerCloses();
    ASSERT_TRUE(waitFor([this] { return !session->connected(); }));
    refusesEveryCycle("closed by the peer");
    EXPECT_TRUE(link->requests.empty());
    auto refusing = std::make_unique<FakeLink>();
    refusing->refuses = true;
    session->connectLink(std::move(refusing));
    ASSERT_TRUE(waitFor([this] { return events.size() == 2; })); // linkLost, twice
    refusesEveryCycle("connect failed");
    EXPECT_TRUE(results.empty());
}

// A lost link ends the running cycle at once (no tick comes in these cases but where said): an
// answer that came in before the loss is evaluated, the request the cycle then wants is kept
// back, and finished() names what was done and what not, before linkLost() is passed on.
TEST_F(ExchangeSessionTest, LostLinkEndsTheCycleAtOnceNamingWhatWasDone) {
    struct Case {
        const char* name;
        bool write;
        bool fast;
        bool secondAnswered; // the board answers request 2 before it goes
        std::vector<int32_t> answered;
        std::vector<std::string> unfinished;
    };
    const Case cases[] = {
        {"read, request 2 unanswered",
         false,
         true,
         false,
         {1},
         {"blocks read: $01", "blocks not read: $02 $03"}},
        {"write, request 2 unanswered",
         true,
         true,
         false,
         {1},
         {"blocks confirmed by the board: $01", "blocks sent without confirmation: $02",
          "blocks never sent: $03"}},
        // Tick-driven: answer 2 waits for a tick when the link goes, and is still taken.
        {"tick-driven write, request 2 answered",
         true,
         false,
         true,
         {1, 2},
         {"blocks confirmed by the board: $01 $02", "blocks never sent: $03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        events.clear();
        makeSession(c.fast ? kNoTickMs : 100, c.fast);
        FakeLink* link = connectFake(false);
        if (c.write)
            ASSERT_TRUE(session->write().started());
        else
            ASSERT_TRUE(session->read());
        ASSERT_TRUE(waitFor([link] { return link->requests.size() >= 1; }));
        link->answer(0);
        ASSERT_TRUE(waitFor([link] { return link->requests.size() >= 2; }));
        if (c.secondAnswered)
            link->answer(1);
        link->peerCloses();
        ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
        ASSERT_EQ(results.size(), 1u);
        const ExchangeResult& result = results.front();
        EXPECT_EQ(result.end, ExchangeResult::End::LinkLost);
        EXPECT_EQ(result.link, ConnectionState::Link::Tcp);
        EXPECT_EQ(result.reason, ""); // the peer closed it
        EXPECT_FALSE(result.complete());
        EXPECT_EQ(result.answered, c.answered);
        EXPECT_EQ(result.unfinished, c.unfinished);
        // Block 3's request, kept back or never made, did not reach the link.
        EXPECT_EQ(std::count_if(link->requests.begin(), link->requests.end(),
                                [](const THidData& request) { return (request[7] & 0x7F) == 3; }),
                  0);
        if (c.fast) {
            EXPECT_EQ(link->requests.size(), 2u);
        }
        EXPECT_FALSE(session->running());
        EXPECT_TRUE(session->cycle().status().readEnabled);
        EXPECT_TRUE(value("C").enabled);
        ASSERT_TRUE(waitFor([this] { return events.size() == 2; }));
        EXPECT_EQ(events, (std::vector<std::string>{"finished", "linkLost"}));
        EXPECT_FALSE(session->connected());
    }

    // A write checked and started before its link came up: the link fails, the write ends at
    // once with nothing sent.
    results.clear();
    makeSession(2, false);
    ASSERT_TRUE(session->write().started());
    auto refusing = std::make_unique<FakeLink>();
    refusing->refuses = true;
    session->connectLink(std::move(refusing));
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    EXPECT_EQ(results.front().end, ExchangeResult::End::LinkLost);
    EXPECT_EQ(results.front().reason, "Connection refused");
    EXPECT_TRUE(results.front().sent.empty());
    EXPECT_EQ(results.front().unfinished,
              (std::vector<std::string>{"blocks never sent: $01 $02 $03"}));
}

TEST_F(ExchangeSessionTest, StopEndsTheCycleAndVerifyComparesWithTheValuesMeant) {
    makeSession(kNoTickMs, true);
    FakeLink* link = connectFake(false);
    ASSERT_TRUE(session->read());
    ASSERT_TRUE(waitFor([link] { return link->requests.size() >= 1; }));
    session->stop("the command did not end within 1 s");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().end, ExchangeResult::End::Stopped);
    EXPECT_EQ(results.front().reason, "the command did not end within 1 s");
    EXPECT_EQ(results.front().unfinished,
              (std::vector<std::string>{"blocks not read: $01 $02 $03"}));
    link->answer(0); // too late: nothing takes it
    EXPECT_EQ(value("A").text, "");
    EXPECT_EQ(results.size(), 1u);

    // The board holds what the form wrote but for B: verify names B alone.
    link->autoAnswer = true;
    form.setText(vk::test::itemIndex(form, "A"), "42");
    form.setText(vk::test::itemIndex(form, "B"), "300");
    form.setText(vk::test::itemIndex(form, "C"), "7");
    ASSERT_TRUE(session->write().started());
    ASSERT_TRUE(waitFor([this] { return results.size() == 2; }));
    link->memory[2] = {0x01, 0x2D};
    // What comes into the form after the write is not what was written.
    form.setText(vk::test::itemIndex(form, "B"), "999");
    ASSERT_TRUE(session->verifyWrite());
    ASSERT_TRUE(waitFor([this] { return results.size() == 3; }));
    const ExchangeResult& verified = results.back();
    EXPECT_EQ(verified.kind, ExchangeResult::Kind::Verify);
    ASSERT_EQ(verified.differences.size(), 1u);
    EXPECT_EQ(verified.differences[0].label, "B");
    EXPECT_EQ(verified.differences[0].first, "300");
    EXPECT_EQ(verified.differences[0].second, "301");
    EXPECT_TRUE(verified.byteDifferences.empty()); // a whole write keeps no other bytes
}

// A write accounts for every block it was meant to send: one that a selector change during the
// write left without a shown item is named, and the write is not complete.
TEST_F(ExchangeSessionTest, WriteThatLeavesABlockOutIsNotComplete) {
    makeSession(2, false, {}, R"([Main]
>1
Show:select:1:No;Yes:Yes
{1:SEL:1:YES
[More]
>2
B:val1:1:0:100:2
}
)");
    FakeLink* link = connectFake();
    form.ShowForm();
    form.setText(vk::test::itemIndex(form, "B"), "5");
    const size_t show = vk::test::itemIndex(form, "Show");
    const auto hides = QObject::connect(
        session.get(), &ExchangeSession::trafficRecorded, [this, show](const auto& event) {
            if (event.kind == vk::BlockTrafficEvent::Kind::Request && event.block == 1)
                form.setSelected(show, 0);
        });
    ASSERT_TRUE(session->write().started());
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    QObject::disconnect(hides);
    const ExchangeResult& wrote = results.front();
    EXPECT_EQ(wrote.end, ExchangeResult::End::Completed);
    EXPECT_EQ(wrote.unsent, (std::vector<int32_t>{2}));
    EXPECT_FALSE(wrote.complete());
    EXPECT_EQ(wrote.unfinished, (std::vector<std::string>{"blocks confirmed by the board: $01",
                                                          "blocks never sent: $02"}));
    for (const THidData& request : link->requests)
        EXPECT_EQ(request[7], 1);
}

// A format file's "!T0" (or less) runs the ticks at the smallest tick, as every front end does:
// a read reaches the board and ends, where a stopped timer would leave it "Reading data" for
// good.
TEST_F(ExchangeSessionTest, TickIntervalOfZeroOrLessRunsAtTheSmallestTick) {
    makeSession(5, false);
    FakeLink* link = connectFake();
    for (const int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        session->setTickInterval(interval);
        session->startTicks();
        EXPECT_TRUE(session->tickTimer().isActive());
        EXPECT_EQ(session->tickTimer().interval(), vk::kSmallestTickMs);
        results.clear();
        ASSERT_TRUE(session->read());
        ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
        EXPECT_TRUE(results.back().complete());
        EXPECT_EQ(value("A").text, "42");
    }
    EXPECT_FALSE(link->requests.empty());
    session->setTickInterval(7);
    EXPECT_EQ(session->tickTimer().interval(), 7);
}

// The answer-driven read over loopback TCP against the board simulator dropping a tenth of its
// answers (as "velmarko board --drop 0.1" does). No tick comes while the test runs: once a read
// has measured the link's round trips, a request without an answer goes out again after the
// wait they give, and the read ends as a read of a board that answers on the repeated requests:
// every block read, no block asked more than REC_REPEAT + 2 times, and per block its requests,
// each logged alike, then the one answer that was taken.
TEST_F(ExchangeSessionTest, AnswerDrivenReadOfALossyBoardOverTcp) {
    constexpr int kBlocks = 100;
    std::string format = "[Blocks]\n";
    for (int block = 0; block < kBlocks; ++block)
        format += ">" + std::to_string(block) + "\nValue " + std::to_string(block) +
                  ":val2:1:0:30000:0\n";
    vk::test::loadForm(form, format);
    vk::BoardServer board;
    for (int block = 0; block < kBlocks; ++block)
        board.model().setBlock(block, {static_cast<uint8_t>(block), 7});
    ASSERT_TRUE(board.listen(QStringLiteral("127.0.0.1"), 0));
    std::map<int, int> asked; // requests the board took, per block
    QObject::connect(&board, &vk::BoardServer::requestHandled,
                     [&asked](const THidData& request) { ++asked[request[7] & 0x7F]; });

    vk::ExchangeSessionSettings sessionSettings;
    sessionSettings.tickIntervalMs = kNoTickMs;
    session = std::make_unique<ExchangeSession>(form, &sink, sessionSettings);
    session->setFast(true);
    std::vector<std::string> logged;
    QObject::connect(session.get(), &ExchangeSession::logged,
                     [&logged](const std::string& line) { logged.push_back(line); });
    QObject::connect(session.get(), &ExchangeSession::finished,
                     [this](const ExchangeResult& result) { results.push_back(result); });
    bool up = false;
    QObject::connect(session.get(), &ExchangeSession::linkUp, [&up] { up = true; });
    session->connectTcp(QStringLiteral("127.0.0.1"), board.serverPort());
    ASSERT_TRUE(waitFor([&up] { return up; }));
    session->startTicks();
    // The round trips of the link, measured by a read of the board while it drops nothing.
    ASSERT_TRUE(session->read());
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    ASSERT_TRUE(results.front().complete());
    EXPECT_TRUE(session->cycle().roundTrips().measured());

    vk::BoardSettings dropping;
    dropping.failures = {vk::BoardFailure::DropAnswers};
    dropping.dropRate = 0.1;
    dropping.seed = 3;
    board.model().setSettings(dropping);
    results.clear();
    asked.clear();
    logged.clear();
    ASSERT_TRUE(session->read());
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));

    const ExchangeResult& read = results.front();
    EXPECT_TRUE(read.complete());
    EXPECT_TRUE(read.valueless.empty());
    for (int block = 0; block < kBlocks; ++block)
        EXPECT_EQ(form.value(static_cast<std::size_t>(block)).text, std::to_string(block * 256 + 7))
            << "block " << block;
    const int limit = form.model().settings.REC_REPEAT + 2;
    int repeated = 0;
    for (const auto& [block, requests] : asked) {
        EXPECT_LE(requests, limit) << "block " << block;
        repeated += requests > 1 ? 1 : 0;
    }
    EXPECT_GT(repeated, 0) << "the board dropped no answer";
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(kBlocks));
    // The log: per block its requests, each the same line, then the answer taken.
    std::size_t line = 0;
    for (int block = 0; block < kBlocks; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        ASSERT_LT(line, logged.size());
        const std::string request = logged[line];
        char expected[16];
        std::snprintf(expected, sizeof expected, " %.2X %d", 0x80 + block, block + 1);
        EXPECT_EQ(request.rfind("> F0 ", 0), 0u) << request;
        EXPECT_TRUE(request.ends_with(expected)) << request;
        int requests = 0;
        while (line < logged.size() && logged[line] == request) {
            ++requests;
            ++line;
        }
        EXPECT_EQ(requests, asked[block]);
        ASSERT_LT(line, logged.size());
        std::snprintf(expected, sizeof expected, ",%.2X", 0x80 + block);
        EXPECT_EQ(logged[line].rfind("received: F0,", 0), 0u) << logged[line];
        EXPECT_TRUE(logged[line].ends_with(expected)) << logged[line];
        ++line;
    }
    EXPECT_EQ(line, logged.size());
    EXPECT_TRUE(sink.boxes.empty());
    session->stopTicks();
    session->disconnect();
}

// Simulated USB boards: the board, its bootloader and another vendor's device.
class UsbSessionTest : public ExchangeSessionTest {
protected:
    vk::SimulatedHidBackend* backend = nullptr; // the session's, once made

    static vk::VirtualBoard board(uint16_t vendor, uint16_t product, const std::string& name) {
        vk::VirtualBoard b;
        b.path = "sim/" + name;
        b.vendorId = vendor;
        b.productId = product;
        b.product = name;
        b.serial = "1";
        return b;
    }
    void makeUsbSession(std::vector<vk::VirtualBoard> boards) {
        vk::ExchangeSessionSettings settings;
        settings.hidPlatform = [this, boards] {
            auto simulated = std::make_unique<vk::SimulatedHidBackend>();
            backend = simulated.get();
            backend->setBoards(boards);
            vk::HidPlatform platform;
            platform.backend = std::move(simulated);
            platform.simulated = true;
            return platform;
        };
        makeSession(2, false, std::move(settings));
    }
};

TEST_F(UsbSessionTest, BoardCheckRefusesABootloaderAndAForeignDevice) {
    vk::VirtualBoard controller = board(0x04D8, 0x0042, "Controller");
    controller.model.setBlock(2, {0x01, 0x2C});
    makeUsbSession({board(0x04D8, 0x003C, "Loader"), board(0x1234, 0x0042, "Mouse"), controller});
    const vk::DeviceList list = session->scanDevices(0, 0);
    ASSERT_EQ(list.usbEntries().size(), 3u);
    int ups = 0;
    QObject::connect(session.get(), &ExchangeSession::linkUp, [&ups] { ++ups; });
    for (std::size_t entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(list.usbEntries()[entry].text);
        sink.boxes.clear();
        EXPECT_EQ(session->connectUsb(list.usbEntries()[entry]),
                  ExchangeSession::Connect::NotTheBoard);
        EXPECT_EQ(sink.boxes, (std::vector<Box>{{vk::kNotTheBoardText, vk::kNotTheBoardTitle}}));
        EXPECT_EQ(sink.boxes.front().text, "Bootloader detected. Reset the Velmarko2 board");
        EXPECT_FALSE(session->connected());
        EXPECT_FALSE(session->usbDeviceConnected());
        EXPECT_FALSE(session->usbBoards().deviceConnected());
    }
    sink.boxes.clear();
    EXPECT_EQ(session->connectUsb(list.usbEntries()[2]), ExchangeSession::Connect::Connected);
    EXPECT_EQ(session->state().link(), ConnectionState::Link::Usb);
    EXPECT_EQ(session->state().VENDORID(), 0x04D8);
    EXPECT_EQ(session->state().DEVICEID(), 0x0042);
    ASSERT_TRUE(waitFor([&ups] { return ups == 1; }));
    EXPECT_TRUE(sink.boxes.empty());

    session->startTicks();
    ASSERT_TRUE(session->read());
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    EXPECT_TRUE(results.front().complete());
    EXPECT_EQ(value("B").text, "300");
}

// The board unplugged during a read: the device list's scan finds it gone, the link reports
// it, and the read ends at once, naming what it read.
TEST_F(UsbSessionTest, UnpluggedBoardEndsTheReadAtOnce) {
    vk::VirtualBoard controller = board(0x04D8, 0x0042, "Controller");
    controller.removedAfterRequests = 2; // takes request 2 and is gone without an answer
    makeUsbSession({controller});
    session->setTickInterval(kNoTickMs);
    session->setFast(true);
    const vk::DeviceList list = session->scanDevices(0, 0);
    ASSERT_EQ(list.usbEntries().size(), 1u);
    bool up = false;
    QObject::connect(session.get(), &ExchangeSession::linkUp, [&up] { up = true; });
    ASSERT_EQ(session->connectUsb(list.usbEntries().front()), ExchangeSession::Connect::Connected);
    ASSERT_TRUE(waitFor([&up] { return up; }));
    session->startTicks();
    std::vector<vk::BlockTrafficEvent> traffic;
    QObject::connect(session.get(), &ExchangeSession::trafficRecorded,
                     [&traffic](const vk::BlockTrafficEvent& event) { traffic.push_back(event); });
    ASSERT_TRUE(session->read());
    // Request 1, its answer, request 2.
    ASSERT_TRUE(waitFor([&traffic] { return traffic.size() >= 3; }));
    // The device list's rebuild: its scan finds the board gone, the link reports it, and the
    // rebuild rule has nothing left to do.
    session->scanDevices(0, 0);
    EXPECT_FALSE(session->connected());
    EXPECT_EQ(session->onListRebuild(), ConnectionState::RebuildEffect::WaitForConnection);
    ASSERT_TRUE(waitFor([this] { return !results.empty(); }));
    EXPECT_EQ(results.front().end, ExchangeResult::End::LinkLost);
    EXPECT_EQ(results.front().link, ConnectionState::Link::Usb);
    EXPECT_EQ(results.front().unfinished,
              (std::vector<std::string>{"blocks read: $01", "blocks not read: $02 $03"}));
    EXPECT_FALSE(session->connected());
}

} // namespace
