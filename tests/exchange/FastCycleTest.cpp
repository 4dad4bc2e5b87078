// The answer-driven cycle against the tick-driven one: for each board failure mode both run
// the same command on the same form and must end with the same marks, values, log lines and
// requests; the answer-driven one in fewer ticks wherever the board answers.
#include "exchange/Cycle.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <array>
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
    std::vector<int32_t> givenUp;
    vk::CycleStatus status;
    int ticks = 0;
};

Outcome run(bool fast, bool read, Board board) {
    vk::FormState form;
    form.load(vk::parseFormat(kForm, {}));
    form.ShowForm();
    Outcome result;
    int tick = 0;
    vk::ExchangeCycle cycle(form, {[&](const THidData& m) { board.receive(m, tick); },
                                   [&](const std::string& line) { result.log.push_back(line); },
                                   nullptr});
    cycle.setFast(fast);
    board.memory[1] = {42, 0}; // "Show" off: the read skips block 4
    board.memory[3] = {0, 7};
    if (read)
        cycle.B_readClick();
    else
        EXPECT_TRUE(cycle.B_writeClick());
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
    }
    result.givenUp = cycle.givenUpBlocks();
    result.status = cycle.status();
    return result;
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

} // namespace
