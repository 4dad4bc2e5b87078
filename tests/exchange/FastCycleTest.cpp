// The answer-driven cycle against the tick-driven one: for each board failure mode both run
// the same command on the same form and must end with the same marks, values, log lines and
// requests; the answer-driven one in fewer ticks wherever the board answers. An answer that
// comes after its request was counted as unanswered is the exception: the answer-driven cycle
// has sent the request again by then, and takes it.
#include "exchange/Cycle.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using vk::Mark;
using vk::THidData;

// A board whose answers arrive before the next tick (or after it, when late), in order.
struct Board {
    std::set<int> silentBlocks;
    bool wrongBlock = false;
    bool late = false;
    int dropEvery = 0; // every n-th answer is lost
    std::array<std::array<uint8_t, 6>, 128> memory{};
    std::vector<THidData> requests;
    struct Pending {
        THidData answer;
        int dueTick;
    };
    std::vector<Pending> pending;

    void receive(const THidData& request, int tick) {
        requests.push_back(request);
        const int block = request[7] & 0x7F;
        if (silentBlocks.count(block) ||
            (dropEvery > 0 && requests.size() % static_cast<size_t>(dropEvery) == 0))
            return;
        THidData answer = request;
        if (request[7] & 0x80)
            for (size_t b = 0; b < 6; ++b)
                answer[b + 1] = memory[static_cast<size_t>(block)][b];
        else
            for (size_t b = 0; b < 6; ++b)
                memory[static_cast<size_t>(block)][b] = request[b + 1];
        if (wrongBlock)
            answer[7] = static_cast<uint8_t>(answer[7] + 1);
        pending.push_back({answer, late ? tick + 1 : tick});
    }
};

const char* const kForm = R"([Main]
>1
A:val1:1:0:100:1
Show:check:2:0:1
>2
B:val2:1:0:1000:2
>3
C:val1:2:0:100:3
{1:CHECK:2:0
[Hidden]
>4
D:val1:1:0:100:4
}
[Tail]
>5
E:val1:1:0:100:5
)";

struct Outcome {
    std::vector<std::string> log;
    std::vector<THidData> requests;
    std::vector<Mark> marks;
    std::vector<std::string> texts;
    std::vector<int> selected;
    std::vector<int32_t> givenUp;
    vk::CycleStatus status;
    std::map<int32_t, THidData> boardBytes; // the answers to reads, per block
    int ticks = 0;
};

// Runs `command` on a form of `formText` against `board` until the cycle ends.
Outcome run(bool fast, Board board, const char* formText,
            const std::function<void(vk::ExchangeCycle&)>& command) {
    vk::FormState form;
    form.load(vk::parseFormat(formText, {}));
    form.ShowForm();
    Outcome result;
    int tick = 0;
    vk::ExchangeCycle cycle(form, {[&](const THidData& m) { board.receive(m, tick); },
                                   [&](const std::string& line) { result.log.push_back(line); },
                                   nullptr});
    cycle.setFast(fast);
    vk::BlockTraffic traffic;
    cycle.setTrafficObserver([&](const vk::BlockTrafficEvent& event) { traffic.record(event); });
    command(cycle);
    while (cycle.running() && tick < 2000) {
        ++tick;
        cycle.tick();
        // Answers due by now arrive; in the answer-driven cycle they may send new requests,
        // whose prompt answers arrive before the next tick as well.
        for (size_t i = 0; i < board.pending.size();) {
            if (board.pending[i].dueTick > tick) {
                ++i;
                continue;
            }
            const THidData answer = board.pending[i].answer;
            board.pending.erase(board.pending.begin() + static_cast<std::ptrdiff_t>(i));
            cycle.HandleData(answer);
            i = 0;
        }
    }
    result.ticks = tick;
    result.requests = board.requests;
    for (size_t i = 0; i < form.items().size(); ++i) {
        result.marks.push_back(form.value(i).mark);
        result.texts.push_back(form.value(i).text);
        result.selected.push_back(form.value(i).selected);
    }
    result.givenUp = cycle.givenUpBlocks();
    result.status = cycle.status();
    result.boardBytes = traffic.readBytes();
    return result;
}

Outcome run(bool fast, bool read, Board board) {
    board.memory[1] = {42, 0}; // "Show" off: the read skips block 4
    board.memory[3] = {0, 7};
    return run(fast, board, kForm, [read](vk::ExchangeCycle& cycle) {
        if (read)
            cycle.startRead();
        else
            EXPECT_TRUE(cycle.startWrite());
    });
}

TEST(FastCycle, SameOutcomeAsTheTickDrivenCycleForEachBoardFailure) {
    struct Case {
        const char* name;
        Board board;
        bool fewerTicks; // the answer-driven cycle is quicker
    };
    Board silent;
    silent.silentBlocks = {3};
    Board wrong;
    wrong.wrongBlock = true;
    Board dropping;
    dropping.dropEvery = 3;
    const Case cases[] = {
        {"every block answers", Board{}, true},
        {"silent block", silent, true},
        {"answers for another block", wrong, true},
        {"dropped answers", dropping, true},
    };
    for (const Case& c : cases) {
        for (const bool read : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (read ? ", read" : ", write"));
            const Outcome ticked = run(false, read, c.board);
            const Outcome fast = run(true, read, c.board);
            EXPECT_EQ(fast.log, ticked.log);
            EXPECT_EQ(fast.requests, ticked.requests);
            EXPECT_EQ(fast.marks, ticked.marks);
            EXPECT_EQ(fast.texts, ticked.texts);
            EXPECT_EQ(fast.givenUp, ticked.givenUp);
            EXPECT_EQ(fast.status, ticked.status);
            EXPECT_FALSE(fast.log.empty());
            if (c.fewerTicks)
                EXPECT_LT(fast.ticks, ticked.ticks);
            else
                EXPECT_EQ(fast.ticks, ticked.ticks);
        }
    }
}

// Each answer comes just after the tick that counts its request as unanswered. The tick-driven
// cycle has dropped it by the time it sends the request again, and gives every block up; the
// answer-driven one has sent the request again at once, takes the late answer as its block's,
// and drops the answer to the second request when it comes.
TEST(FastCycle, LateAnswerToAnEarlierRequestOfTheBlockCounts) {
    Board late;
    late.late = true;
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "write");
        // The read finds "Show" off on the board and leaves block 4 out; the write sends it.
        const std::vector<int32_t> blocks =
            read ? std::vector<int32_t>{1, 2, 3, 5} : std::vector<int32_t>{1, 2, 3, 4, 5};
        const Outcome ticked = run(false, read, late);
        EXPECT_EQ(ticked.givenUp, blocks);
        const Outcome fast = run(true, read, late);
        EXPECT_TRUE(fast.givenUp.empty());
        EXPECT_FALSE(fast.status.running);
        if (read) {
            EXPECT_EQ(fast.texts[0], "42");
            EXPECT_EQ(fast.texts[3], "7");
        }
        // Two requests a block, then its one answer: the log as the tick-driven cycle writes
        // it for a block answered on its second request.
        std::vector<int32_t> asked;
        for (const THidData& r : fast.requests)
            asked.push_back(r[7] & 0x7F);
        std::vector<int32_t> twice;
        for (const int32_t block : blocks)
            twice.insert(twice.end(), {block, block});
        EXPECT_EQ(asked, twice);
        ASSERT_EQ(fast.log.size(), 3 * blocks.size());
        for (size_t block = 0; block < blocks.size(); ++block) {
            SCOPED_TRACE(block);
            const THidData& request = fast.requests[2 * block];
            EXPECT_EQ(fast.requests[2 * block + 1], request);
            EXPECT_EQ(fast.log[3 * block], fast.log[3 * block + 1]);
            EXPECT_EQ(fast.log[3 * block].rfind("> F0 ", 0), 0u) << fast.log[3 * block];
            EXPECT_EQ(fast.log[3 * block + 2].rfind("received: F0,", 0), 0u)
                << fast.log[3 * block + 2];
        }
    }
}

// The wait of each request for its answer, by a clock the test moves: one tick before a round
// trip was measured, then the measured round trips' wait, doubled for each request that went
// unanswered, and one whole tick for a block's last request before it is given up.
TEST(FastCycle, AnswerWaitFollowsTheMeasuredRoundTrips) {
    vk::FormState form;
    form.load(vk::parseFormat("!C1\n[Main]\n>1\nA:val1:1:0:100:1\n>2\nB:val1:1:0:100:2\n>3\n"
                              "C:val1:1:0:100:3\n",
                              {}));
    form.ShowForm();
    std::chrono::steady_clock::time_point now;
    std::vector<THidData> requests;
    vk::ExchangeCycle cycle(form,
                            {[&](const THidData& m) { requests.push_back(m); }, nullptr, nullptr});
    cycle.setClock([&] { return now; });
    cycle.setFast(true);
    const auto answer = [&](std::chrono::milliseconds after) {
        now += after;
        cycle.HandleData(requests.back()); // the board echoes a read with zeros
    };
    const auto unanswered = [&](int waitMs) {
        now += std::chrono::milliseconds(waitMs);
        cycle.tick();
    };
    cycle.startRead();
    cycle.tick();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(cycle.answerWaitMs(100), 100) << "no round trip measured yet";
    answer(std::chrono::milliseconds(4)); // block 1 answers; block 2's request goes out
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(cycle.answerWaitMs(100), 12) << "4 ms, and four times its half";
    EXPECT_EQ(cycle.answerWaitMs(10), 10) << "never more than one tick";
    // Block 2 is silent: REC_REPEAT + 2 = 3 requests, the last waiting a whole tick.
    unanswered(12);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2], requests[1]);
    EXPECT_EQ(cycle.answerWaitMs(100), 24);
    unanswered(24);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(cycle.answerWaitMs(100), 100) << "the last request of the block";
    unanswered(100);
    EXPECT_EQ(cycle.givenUpBlocks(), (std::vector<int32_t>{2}));
    ASSERT_EQ(requests.size(), 5u) << "block 3's request went out at once";
    EXPECT_EQ(requests[4][7], 0x83);
    EXPECT_EQ(cycle.answerWaitMs(100), 96) << "doubled for each unanswered request";
    answer(std::chrono::milliseconds(5));
    EXPECT_FALSE(cycle.running());
    EXPECT_DOUBLE_EQ(cycle.roundTrips().meanMs(), 4.125);
    EXPECT_EQ(form.value(0).text, "0");
    EXPECT_EQ(form.value(1).text, "");
    EXPECT_EQ(form.value(2).text, "0");
    cycle.forgetRoundTrips();
    EXPECT_FALSE(cycle.roundTrips().measured());
}

TEST(FastCycle, AnsweringBoardIsReadInOneTick) {
    const Outcome fast = run(true, true, Board{});
    EXPECT_EQ(fast.ticks, 1);
    EXPECT_EQ(fast.texts[0], "42");
    EXPECT_EQ(fast.texts[3], "7");
    EXPECT_EQ(fast.requests.size(), 4u); // block 4's group is hidden: no request
    EXPECT_FALSE(fast.status.running);
}

using vk::test::kShownLater;

TEST(FastCycle, SecondPassesAndReadsOfBlockBytesAsTheTickDrivenCycle) {
    Board board;
    board.memory[2] = {1}; // shows block 1's group
    board.memory[1] = {1}; // shows block 0's group, seen only in the second pass
    board.memory[0] = {42, 1, 2, 3, 4, 5};
    const auto read = [](vk::ExchangeCycle& cycle) { cycle.startRead(); };
    // Blocks 0 and 1 are hidden on the form as loaded: a read of their bytes asks for them,
    // and for no other block.
    const auto bytes = [](vk::ExchangeCycle& cycle) { EXPECT_TRUE(cycle.readBlockBytes({1, 0})); };
    struct Case {
        const char* name;
        std::function<void(vk::ExchangeCycle&)> command;
        std::vector<int> asked; // byte 7 of each request
    };
    const Case cases[] = {{"read", read, {0x82, 0x81}}, {"block bytes", bytes, {0x80, 0x81}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome ticked = run(false, board, kShownLater, c.command);
        const Outcome fast = run(true, board, kShownLater, c.command);
        EXPECT_EQ(fast.log, ticked.log);
        EXPECT_EQ(fast.requests, ticked.requests);
        EXPECT_EQ(fast.texts, ticked.texts);
        EXPECT_EQ(fast.selected, ticked.selected);
        EXPECT_EQ(fast.givenUp, ticked.givenUp);
        EXPECT_EQ(fast.status, ticked.status);
        EXPECT_EQ(fast.boardBytes, ticked.boardBytes);
        EXPECT_LT(fast.ticks, ticked.ticks);
        std::vector<int> asked;
        for (const THidData& r : fast.requests)
            asked.push_back(r[7]);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(fast.status.running);
    }
    // The read's second pass gave Sel1 its value; the read of block bytes gave none, and its
    // answers went to the traffic only.
    const Outcome fullRead = run(true, board, kShownLater, read);
    // Z empty, not the board's 42 nor its default: its group came to show after the second
    // pass, and the read emptied it as it started.
    EXPECT_EQ(fullRead.texts[0], "");
    EXPECT_EQ(fullRead.selected, (std::vector<int>{-1, 1, 1}));
    const Outcome fast = run(true, board, kShownLater, bytes);
    EXPECT_EQ(fast.texts[0], "9"); // Z keeps its default
    EXPECT_EQ(fast.selected, (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(fast.boardBytes.at(0), (THidData{0xF0, 42, 1, 2, 3, 4, 5, 0x80, 0}));
    EXPECT_EQ(fast.boardBytes.count(2), 0u);
}

} // namespace
