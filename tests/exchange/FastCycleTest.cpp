// The answer-driven cycle against the tick-driven one: for each board failure mode both run
// the same command on the same form and must end with the same marks, values, log lines and
// requests; the answer-driven one in fewer ticks wherever the board answers.
#include "exchange/Cycle.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <array>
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
    Board late;
    late.late = true;
    Board dropping;
    dropping.dropEvery = 3;
    const Case cases[] = {
        {"every block answers", Board{}, true},     {"silent block", silent, true},
        {"answers for another block", wrong, true}, {"late answers", late, false},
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
