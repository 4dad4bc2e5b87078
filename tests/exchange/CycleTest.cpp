// The read/write cycle tick by tick against the production constants (REC_REPEAT 20, read
// offset 128), with a fake board whose answers arrive between two ticks.
#include "exchange/Cycle.h"
#include "base/IoError.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using vk::ExchangeCycle;
using vk::FormState;
using vk::Mark;
using vk::THidData;

using vk::test::Box;
using vk::test::RecordingSink;

// Reads answer with the block's six bytes and the request's byte 7; writes store the bytes and
// are confirmed with the same message.
class FakeBoard {
public:
    std::set<int> silentBlocks;
    int ignoreFirst = 0;                  // requests that get no answer at the start
    std::function<void(THidData&)> alter; // spoils an answer
    std::vector<THidData> requests;
    std::vector<THidData> outbox; // answers on their way to the tool
    std::array<std::array<uint8_t, 6>, 128> memory{};

    void receive(const THidData& request) {
        requests.push_back(request);
        const int block = request[7] & 0x7F;
        if (static_cast<int>(requests.size()) <= ignoreFirst || silentBlocks.count(block))
            return;
        THidData answer = request;
        if (request[7] & 0x80) {
            for (size_t b = 0; b < 6; ++b)
                answer[b + 1] = memory[static_cast<size_t>(block)][b];
        } else {
            for (size_t b = 0; b < 6; ++b)
                memory[static_cast<size_t>(block)][b] = request[b + 1];
        }
        if (alter)
            alter(answer);
        outbox.push_back(answer);
    }
};

class Bench {
public:
    explicit Bench(const std::string& format)
        : form(&sink), cycle(form,
                             {[this](const THidData& m) { board.receive(m); },
                              [this](const std::string& line) {
                                  if (logFails)
                                      throw vk::IoError("Cannot open \"velmarkoset.log\"");
                                  log.push_back(line);
                              },
                              [this](const vk::CycleStatus& s) { reported.push_back(s); }},
                             &sink) {
        form.load(vk::parseFormat(format, {}));
        form.ShowForm();
    }

    // One tick of Timer1; the answers the board sent on it arrive before the next tick, or one
    // tick later when `late` is set.
    void step() {
        ++ticks;
        const size_t before = board.requests.size();
        cycle.tick();
        if (board.requests.size() > before)
            requestTicks.push_back(ticks);
        for (const THidData& answer : late ? delayed : board.outbox)
            cycle.HandleData(answer);
        delayed = late ? board.outbox : std::vector<THidData>{};
        board.outbox.clear();
    }
    // Ticks until the cycle ends; returns the tick that ended it.
    int runToEnd() {
        while (cycle.running() && ticks < 1000)
            step();
        return ticks;
    }
    size_t item(const std::string& label) const {
        for (size_t i = 0; i < form.items().size(); ++i)
            if (form.items()[i].label == label)
                return i;
        ADD_FAILURE() << "no item " << label;
        return 0;
    }
    const vk::ItemValue& value(const std::string& label) const { return form.value(item(label)); }

    RecordingSink sink;
    FormState form;
    FakeBoard board;
    std::vector<std::string> log;
    std::vector<vk::CycleStatus> reported;
    bool logFails = false;
    bool late = false;
    std::vector<THidData> delayed;
    std::vector<int> requestTicks;
    int ticks = 0;
    ExchangeCycle cycle;
};

const char* const kThreeBlocks = R"([Main]
>1
A:val1:1:0:100:1
>2
B:val2:1:0:1000:2
>3
C:val1:2:0:100:3
)";

TEST(ExchangeCycle, ThreeAnsweringBlocks) {
    Bench bench(kThreeBlocks);
    bench.board.memory[1] = {42};
    bench.board.memory[2] = {0x01, 0x2C};
    bench.board.memory[3] = {0, 7};

    bench.cycle.startRead();
    const vk::CycleStatus& started = bench.reported.back();
    EXPECT_TRUE(started.hideEndpoint);
    EXPECT_TRUE(started.running);
    EXPECT_FALSE(started.readEnabled);
    EXPECT_FALSE(started.writeEnabled); // a read runs alone
    EXPECT_TRUE(started.messageVisible);
    EXPECT_EQ(started.message, "Reading data");
    EXPECT_EQ(started.position, 1u);
    EXPECT_EQ(started.blockCount, 3u);
    EXPECT_EQ(bench.value("A").text, "");
    EXPECT_FALSE(bench.value("A").enabled);

    for (int tick = 1; tick <= 6; ++tick)
        bench.step();
    EXPECT_TRUE(bench.cycle.running());
    EXPECT_EQ(bench.cycle.status().position, 4u);
    bench.step();
    EXPECT_FALSE(bench.cycle.running());

    EXPECT_EQ(bench.requestTicks, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(bench.value("A").text, "42");
    EXPECT_EQ(bench.value("B").text, "300");
    EXPECT_EQ(bench.value("C").text, "7");
    EXPECT_TRUE(bench.value("A").enabled);
    const vk::CycleStatus& done = bench.cycle.status();
    EXPECT_TRUE(done.readEnabled);
    EXPECT_TRUE(done.writeEnabled);
    EXPECT_FALSE(done.messageVisible);
    EXPECT_FALSE(done.hideEndpoint);
    EXPECT_EQ(done.legend, Mark::Yellow);
    EXPECT_EQ(done.legendCaption, "Not received");
    EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());
    EXPECT_EQ(bench.log, (std::vector<std::string>{
                             "> F0 00 00 00 00 00 00 81 1",
                             "received: F0,2A,00,00,00,00,00,81",
                             "> F0 00 00 00 00 00 00 82 2",
                             "received: F0,01,2C,00,00,00,00,82",
                             "> F0 00 00 00 00 00 00 83 3",
                             "received: F0,00,07,00,00,00,00,83",
                         }));
}

// Block 1 has an item in a group hidden by the check box of block 1.
const char* const kSilentFirst = R"([Main]
>1
A:val1:1:0:100:5
Show:check:3:0:0
{1:CHECK:3:0
[Extra]
A2:val1:1:0:100:6
}
[Tail]
>2
B:val1:1:0:100:1
)";

TEST(ExchangeCycle, SilentBlockIsGivenUpAfterItsTimeOuts) {
    struct Case {
        bool read;
        Mark mark;
        const char* caption;
    };
    for (const Case c :
         {Case{true, Mark::Yellow, "Not received"}, Case{false, Mark::SkyBlue, "Not confirmed"}}) {
        SCOPED_TRACE(c.caption);
        Bench bench(kSilentFirst);
        bench.board.silentBlocks = {1};
        if (c.read)
            bench.cycle.startRead();
        else
            ASSERT_TRUE(bench.cycle.startWrite());
        const int rec = bench.form.model().settings.REC_REPEAT;
        ASSERT_EQ(rec, 20);

        while (bench.cycle.givenUpBlocks().empty() && bench.ticks < 1000)
            bench.step();
        EXPECT_EQ(bench.ticks, 2 * (rec + 2));
        EXPECT_EQ(bench.board.requests.size(), static_cast<size_t>(rec + 2));
        EXPECT_EQ(bench.log.back(), "Device not responding to request $01");
        for (const char* label : {"A", "Show", "A2"})
            EXPECT_EQ(bench.value(label).mark, c.mark) << label;
        EXPECT_EQ(bench.value("B").mark, Mark::None);
        EXPECT_EQ(bench.cycle.status().legend, c.mark);
        EXPECT_EQ(bench.cycle.status().legendCaption, c.caption);
        EXPECT_EQ(bench.cycle.timeoutCount(), 0);

        // The cycle goes on with block 2 and ends after it.
        EXPECT_EQ(bench.runToEnd(), 2 * (rec + 2) + 3);
        EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{1}));
    }
}

TEST(ExchangeCycle, WriteConfirmationsDoNotResetTheCount) {
    Bench bench(R"([Main]
>1
A:val1:1:0:100:1
>2
B:val1:1:0:100:2
)");
    bench.board.ignoreFirst = 3;
    bench.board.silentBlocks = {2};
    ASSERT_TRUE(bench.cycle.startWrite());
    bench.runToEnd();

    int first = 0, second = 0;
    for (const THidData& r : bench.board.requests)
        (r[7] == 1 ? first : second)++;
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 19);
    EXPECT_EQ(bench.board.memory[1][0], 1);
    EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{2}));
    EXPECT_EQ(bench.value("A").mark, Mark::None);
    EXPECT_EQ(bench.value("B").mark, Mark::SkyBlue);
}

// Block 2's only item stands in a group hidden by the check box of block 1.
const char* const kHiddenMiddle = R"([Main]
>1
A:val1:1:0:100:1
Show:check:3:0:0
{1:CHECK:3:0
[Hidden]
>2
H:val1:1:0:100:1
}
[Tail]
>3
C:val1:1:0:100:1
)";

const char* const kHiddenLast = R"([Main]
>1
A:val1:1:0:100:1
Show:check:3:0:0
{1:CHECK:3:0
[Hidden]
>2
H:val1:1:0:100:1
}
)";

TEST(ExchangeCycle, BlocksOfHiddenGroupsCostOneTickAndNoMessage) {
    struct Case {
        const char* format;
        std::vector<int> requestTicks;
        int endTick;
    };
    const Case cases[] = {
        {kHiddenMiddle, {1, 4}, 6}, // skipped on tick 3
        {kHiddenLast, {1}, 3},      // the skip of the last block ends the cycle
        {"[Main]\n", {}, 1},        // no blocks at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        for (const bool read : {true, false}) {
            Bench bench(c.format);
            if (read)
                bench.cycle.startRead();
            else
                ASSERT_TRUE(bench.cycle.startWrite());
            EXPECT_EQ(bench.runToEnd(), c.endTick);
            EXPECT_EQ(bench.requestTicks, c.requestTicks);
            EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());
        }
    }
}

TEST(ExchangeCycle, LateAnswerIsNeverUsed) {
    Bench bench("[Main]\n>1\nA:val1:1:0:100:1\n");
    bench.board.memory[1] = {42};
    bench.late = true;
    bench.cycle.startRead();
    EXPECT_EQ(bench.runToEnd(), 44);
    EXPECT_EQ(bench.board.requests.size(), 22u);
    EXPECT_EQ(bench.value("A").text, "");
    EXPECT_EQ(bench.value("A").mark, Mark::Yellow);
    EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{1}));
}

TEST(ExchangeCycle, OfTwoAnswersBetweenTicksTheSecondWins) {
    Bench bench("[Main]\n>1\nA:val1:1:0:100:1\n");
    bench.board.memory[1] = {42};
    bench.cycle.startRead();
    bench.step();
    bench.cycle.HandleData({0xF0, 43, 0, 0, 0, 0, 0, 0x81, 0});
    bench.runToEnd();
    EXPECT_EQ(bench.value("A").text, "43");
}

TEST(ExchangeCycle, AnswerBeyondTheLastBlockEndsTheCycleAtOnce) {
    Bench bench("[Main]\n>1\nA:val1:1:0:100:1\n");
    bench.cycle.startRead();
    bench.step();
    bench.step();
    EXPECT_TRUE(bench.cycle.running());
    bench.cycle.HandleData({0xF0, 0, 0, 0, 0, 0, 0, 0x81, 0});
    EXPECT_FALSE(bench.cycle.running());
    EXPECT_FALSE(bench.reported.back().running);
    EXPECT_TRUE(bench.value("A").enabled);
}

// An answer is taken for what byte 7 says it is. One for another block, a read's answer to a
// write (the read flag: the board's bytes, no confirmation) and a write's answer to a read (no
// read flag: no values) all count as missing: the block is asked again and given up, and no
// value of the form changes.
TEST(ExchangeCycle, AnswersOfTheWrongKindCountAsMissing) {
    struct Case {
        const char* what;
        bool read;
        std::function<void(THidData&)> alter;
        Mark mark;
    };
    const auto readFlag = [](THidData& a) { a[7] |= 0x80; };
    const Case cases[] = {
        {"board answers a read for the next block", true,
         [](THidData& a) { a[7] = static_cast<uint8_t>(a[7] + 1); }, Mark::Yellow},
        {"board answers a read without the read flag", true, [](THidData& a) { a[7] &= 0x7F; },
         Mark::Yellow},
        {"board answers a write as a read of zeros", false,
         [](THidData& a) {
             a = THidData{0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(a[7] | 0x80), 0};
         },
         Mark::SkyBlue},
        {"board answers a write with the read flag on its bytes", false, readFlag, Mark::SkyBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench("[Main]\n>1\nA:val1:1:0:100:1\nOn:check:2:0\n");
        bench.board.memory[1] = {7};
        bench.board.alter = c.alter;
        if (c.read) {
            bench.cycle.startRead();
        } else {
            bench.form.setText(bench.item("A"), "42");
            bench.form.setChecked(bench.item("On"), true);
            ASSERT_TRUE(bench.cycle.startWrite());
        }
        EXPECT_EQ(bench.runToEnd(), 44);
        EXPECT_EQ(bench.board.requests.size(), 22u);
        EXPECT_EQ(bench.log.back(), "Device not responding to request $01");
        EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{1}));
        EXPECT_TRUE(bench.cycle.answeredBlocks().empty());
        EXPECT_TRUE(bench.cycle.valuelessBlocks().empty());
        EXPECT_EQ(bench.value("A").mark, c.mark);
        // A read keeps the fields it emptied empty; a write keeps the values meant.
        EXPECT_EQ(bench.value("A").text, c.read ? "" : "42");
        EXPECT_EQ(bench.value("On").checked, !c.read);
    }
}

TEST(ExchangeCycle, AutomaticReadWaitsForARunningCycle) {
    Bench bench("!R2\n[Main]\n>1\nA:val1:1:0:100:1\n");
    bench.board.memory[1] = {9};
    bench.cycle.autoReadTick(false);
    bench.cycle.autoReadTick(false);
    bench.cycle.autoReadTick(false);
    EXPECT_FALSE(bench.cycle.running());

    bench.cycle.autoReadTick(true);
    bench.cycle.autoReadTick(true);
    EXPECT_FALSE(bench.cycle.running());
    bench.cycle.autoReadTick(true); // the third tick with !R2
    EXPECT_TRUE(bench.cycle.running());
    EXPECT_TRUE(bench.cycle.status().reading);
    bench.runToEnd();

    ASSERT_TRUE(bench.cycle.startWrite());
    bench.step();
    for (int i = 0; i < 5; ++i)
        bench.cycle.autoReadTick(true); // due, but a write runs
    EXPECT_FALSE(bench.cycle.status().reading);
    EXPECT_EQ(bench.cycle.status().position, 1u);
    bench.runToEnd();
    EXPECT_EQ(bench.board.requests.back()[7], 1); // the write went out
    EXPECT_EQ(bench.requestTicks.size(), 2u);

    bench.cycle.autoReadTick(true); // the due read starts now
    EXPECT_TRUE(bench.cycle.running());
    EXPECT_TRUE(bench.cycle.status().reading);
}

const char* const kWriteCheckForm = R"([Main]
>1
A:val1:1:0:100:1
=Secret:val1:2:0:100:2
Mode:select:3:Off;On:On
Show:check:4:0:0
{1:CHECK:4:0
[Hidden]
H:val1:5
}
)";

TEST(ExchangeCycle, WriteNeedsANumberInEveryShownFieldAndAListChoice) {
    struct Case {
        const char* label;
        const char* text;
        bool starts;
    };
    const Case cases[] = {
        {"A", "", false},      {"A", "-", false},   {"A", "+", false},  {"A", "$", false},
        {"A", "%", false},     {"A", "abc", false}, {"A", " 3", false}, {"A", "0x1F", false},
        {"A", "%2", false},    {"A", "$1aF", true}, {"A", "-7", true},  {"A", "%101", true},
        {"Secret", "", false}, // hidden items of a shown group count
        {"H", "", true},       // items of hidden groups do not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = \"" + c.text + "\"");
        Bench bench(kWriteCheckForm);
        bench.form.setText(bench.item(c.label), c.text);
        bench.form.setMark(bench.item("Mode"), Mark::Yellow);
        EXPECT_EQ(bench.cycle.startWrite(), c.starts);
        EXPECT_EQ(bench.cycle.running(), c.starts);
        if (c.starts) {
            EXPECT_TRUE(bench.sink.boxes.empty());
            EXPECT_EQ(bench.value("Mode").mark, Mark::None);
        } else {
            // The box names the field, its block and what it holds.
            ASSERT_EQ(bench.sink.boxes.size(), 1u);
            const Box& box = bench.sink.boxes.front();
            EXPECT_EQ(box.title, "Warning");
            const std::string field =
                "Not all fields are filled: \"" + std::string(c.label) + "\" (block " +
                vk::blockNumberText(bench.form.items()[bench.item(c.label)].BLOCKNUM) + ") ";
            EXPECT_EQ(box.text, field + (*c.text ? "holds \"" + std::string(c.text) +
                                                       "\", which is not a number"
                                                 : std::string("is empty")));
            EXPECT_TRUE(bench.reported.empty());
            EXPECT_EQ(bench.value("Mode").mark, Mark::Yellow);
        }
    }

    Bench noChoice(kWriteCheckForm);
    noChoice.form.setSelected(noChoice.item("Mode"), -1);
    EXPECT_FALSE(noChoice.cycle.startWrite());
    EXPECT_EQ(noChoice.sink.boxes.size(), 1u);
}

// The front ends check a write further before they start it: the cycle's own checks run alone.
TEST(ExchangeCycle, WriteChecksAloneStartNothing) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        Bench bench(kWriteCheckForm);
        bench.form.setText(bench.item("A"), filled ? "7" : "");
        bench.form.setMark(bench.item("Mode"), Mark::Yellow);
        EXPECT_EQ(bench.cycle.canStartWrite(), filled);
        EXPECT_EQ(bench.sink.boxes.size(), filled ? 0u : 1u);
        EXPECT_FALSE(bench.cycle.running());
        EXPECT_TRUE(bench.reported.empty());
        EXPECT_EQ(bench.value("Mode").mark, Mark::Yellow);
    }
}

// A cycle stopped half-way (its link went) sends nothing more, takes no late answer, keeps what
// it did, and a new cycle starts from its first block as after any end.
TEST(ExchangeCycle, StopEndsTheCycleWhereItStands) {
    Bench bench(kThreeBlocks);
    bench.board.memory[1] = {42};
    bench.board.memory[2] = {0x01, 0x2C};
    bench.cycle.startRead();
    for (int i = 0; i < 3; ++i)
        bench.step(); // block 1 answered; block 2 asked, its answer in but not yet evaluated
    bench.cycle.stop();
    EXPECT_FALSE(bench.cycle.running());
    EXPECT_TRUE(bench.cycle.status().readEnabled);
    EXPECT_FALSE(bench.cycle.status().messageVisible);
    EXPECT_FALSE(bench.reported.back().running);
    EXPECT_TRUE(bench.value("A").enabled);
    EXPECT_EQ(bench.cycle.sentBlocks(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(bench.cycle.answeredBlocks(), (std::vector<int32_t>{1}));
    EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());
    const std::size_t reported = bench.reported.size();
    bench.step(); // nothing evaluates block 2's answer
    bench.step();
    EXPECT_EQ(bench.board.requests.size(), 2u);
    EXPECT_EQ(bench.value("A").text, "42");
    EXPECT_EQ(bench.value("B").text, "");
    EXPECT_EQ(bench.reported.size(), reported);
    bench.cycle.stop(); // nothing runs: nothing happens
    EXPECT_EQ(bench.reported.size(), reported);

    bench.ticks = 0;
    bench.requestTicks.clear();
    bench.cycle.startRead();
    EXPECT_EQ(bench.runToEnd(), 7);
    EXPECT_EQ(bench.requestTicks, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(bench.value("B").text, "300");
}

TEST(ExchangeCycle, ValueThatIsNoNumberIsNeverWritten) {
    // The controls are disabled while a cycle runs; this stands for a text changed anyway.
    Bench bench(kThreeBlocks);
    ASSERT_TRUE(bench.cycle.startWrite());
    bench.form.setText(bench.item("B"), "+");
    EXPECT_EQ(bench.runToEnd(), 6);
    EXPECT_EQ(bench.requestTicks, (std::vector<int>{1, 4}));
    EXPECT_EQ(bench.board.memory[2][0], 0);
    EXPECT_EQ(bench.value("B").mark, Mark::SkyBlue);
    EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{2}));
}

// The count of unanswered requests starts from 0 for every block that gave values and for
// every command, so a slow block never shortens the requests of the next one.
TEST(ExchangeCycle, EveryBlockAfterValuesOrACommandGetsItsFullRequests) {
    const char* const twoBlocks = "[Main]\n>1\nA:val1:1:0:100:1\n>2\nB:val1:1:0:100:2\n";
    const auto requestsFor = [](const Bench& bench, int block) {
        int count = 0;
        for (const THidData& r : bench.board.requests)
            count += (r[7] & 0x7F) == block;
        return count;
    };
    {
        SCOPED_TRACE("block 1 answers late with values, block 2 never");
        Bench bench(twoBlocks);
        bench.board.ignoreFirst = 15;
        bench.board.silentBlocks = {2};
        bench.board.memory[1] = {9};
        bench.cycle.startRead();
        bench.runToEnd();
        EXPECT_EQ(bench.value("A").text, "9");
        EXPECT_EQ(requestsFor(bench, 1), 16);
        EXPECT_EQ(requestsFor(bench, 2), 22);
    }
    {
        SCOPED_TRACE("a read after a write whose confirmations came late");
        Bench bench(twoBlocks);
        bench.board.ignoreFirst = 15;
        ASSERT_TRUE(bench.cycle.startWrite());
        bench.runToEnd();
        ASSERT_TRUE(bench.cycle.givenUpBlocks().empty());
        ASSERT_EQ(bench.cycle.timeoutCount(), 15); // confirmations leave the count as it is
        bench.board.requests.clear();
        bench.board.silentBlocks = {1, 2};
        bench.cycle.startRead();
        bench.runToEnd();
        EXPECT_EQ(requestsFor(bench, 1), 22);
    }
}

// Byte 7 of a read request is the block plus the read offset 128, the read flag; a write
// request carries the bare block.
TEST(ExchangeCycle, ReadRequestsCarryTheReadFlagAndWriteRequestsTheBareBlock) {
    Bench bench(kThreeBlocks);
    EXPECT_EQ(bench.form.model().settings.READOFFSET, 128);
    bench.board.alter = [](THidData& answer) { answer[1] = 42; };
    bench.cycle.startRead();
    bench.runToEnd();
    ASSERT_EQ(bench.board.requests.size(), 3u);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(bench.board.requests[static_cast<size_t>(b)][7], 0x80 | (b + 1));
    EXPECT_EQ(bench.value("A").text, "42");
    EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());

    bench.form.setText(bench.item("A"), "5");
    ASSERT_TRUE(bench.cycle.startWrite());
    bench.runToEnd();
    EXPECT_EQ(bench.board.requests[3][7], 1);
    EXPECT_EQ(bench.value("A").text, "5"); // a confirmation fills nothing in
}

// The board reads the block in the low 7 bits of byte 7 when the top bit is set and writes
// the six value bytes there otherwise. A block outside 0 to 127, or a read offset other than
// 128, would make a read write zeros, read another block or never be answered: neither
// command starts, nothing is sent, the form keeps its values, and a box names the line.
TEST(ExchangeCycle, FormatWhoseRequestsTheBoardWouldMistakeIsRefused) {
    struct Case {
        const char* format;
        int line; // the line the box names
    };
    const Case cases[] = {
        {"[Main]\n>$12\nA:val1:1:0:255:7\n>$92\nB:val1:1:0:255:9\n", 4},
        {"[Main]\n>$112\nA:val1:1:0:255:7\n", 2},
        {"[Main]\n>128\nA:val1:1:0:255:7\n", 2},
        {"[Main]\n>-1\nA:val1:1:0:255:7\n", 2},
        {"<1\n[Main]\n>$12\nA:val1:1:0:255:7\n", 1},
        {"[Main]\n>5\nA:val1:1:0:255:7\n<0\n", 4},
        {"[Main]\n>5\nA:val1:1:0:255:7\n<129\n", 4},
        {"[Main]\n>5\nA:val1:1:0:255:7\n<384\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Bench bench(std::string("!R2\n") + c.format); // an automatic read every 2 s
        bench.board.memory[0x12] = {0x55};
        bench.board.memory[0x13] = {0x66};
        bench.form.setText(bench.item("A"), "7");

        bench.cycle.startRead();
        EXPECT_FALSE(bench.cycle.running());
        EXPECT_FALSE(bench.cycle.startWrite());
        EXPECT_FALSE(bench.cycle.running());
        bench.runToEnd();
        for (int second = 0; second < 30; ++second)
            bench.cycle.autoReadTick(true); // the automatic read, every second of a USB link
        bench.step();

        EXPECT_TRUE(bench.board.requests.empty());
        EXPECT_EQ(bench.board.memory[0x12][0], 0x55);
        EXPECT_EQ(bench.board.memory[0x13][0], 0x66);
        EXPECT_EQ(bench.value("A").text, "7");
        EXPECT_TRUE(bench.value("A").enabled);
        ASSERT_EQ(bench.sink.boxes.size(), 2u); // Read and Write; the automatic read is silent
        for (const Box& box : bench.sink.boxes) {
            EXPECT_EQ(box.title, "Error");
            EXPECT_NE(box.text.find("Nothing was sent"), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("Line " + std::to_string(c.line + 1) + ": "), std::string::npos)
                << box.text;
        }
    }
}

// A format file that comes in while a cycle runs is judged block by block as the cycle reaches
// it: a block whose request the board would mistake is given up without being sent.
TEST(ExchangeCycle, BlockThatTheBoardWouldMistakeIsNeverSentByARunningCycle) {
    Bench bench("[Main]\n>1\nA:val1:1:0:255:7\n>2\nB:val1:1:0:255:9\n");
    bench.cycle.startRead();
    bench.step();
    bench.step(); // block 1 read
    ASSERT_EQ(bench.board.requests.size(), 1u);
    bench.form.load(vk::parseFormat("[Main]\n>1\nA:val1:1:0:255:7\n>$82\nB:val1:1:0:255:9\n", {}));
    bench.form.ShowForm();
    bench.runToEnd();
    EXPECT_EQ(bench.board.requests.size(), 1u);
    EXPECT_EQ(bench.cycle.givenUpBlocks(), (std::vector<int32_t>{0x82}));
    EXPECT_EQ(bench.value("B").mark, Mark::Yellow);
}

// Marks of an earlier cycle go when Read starts, on every kind of control; emptying the
// fields alone would take them off edit fields only.
TEST(ExchangeCycle, ReadTakesOffTheMarksOfAnEarlierCycle) {
    const char* const form = "[Main]\n>1\nA:val1:1:0:100:1\nOn:check:2:0:1\nMode:select:3:X;Y:Y\n";
    for (const bool earlierRead : {true, false}) {
        SCOPED_TRACE(earlierRead ? "after a read" : "after a write");
        Bench bench(form);
        bench.board.silentBlocks = {1};
        if (earlierRead)
            bench.cycle.startRead();
        else
            ASSERT_TRUE(bench.cycle.startWrite());
        bench.runToEnd();
        const Mark mark = earlierRead ? Mark::Yellow : Mark::SkyBlue;
        for (const char* label : {"A", "On", "Mode"})
            ASSERT_EQ(bench.value(label).mark, mark) << label;

        bench.cycle.startRead();
        for (const char* label : {"A", "On", "Mode"})
            EXPECT_EQ(bench.value(label).mark, Mark::None) << label;
    }
}

TEST(ExchangeCycle, UnwritableLogIsReportedOncePerCycle) {
    Bench bench(kThreeBlocks);
    bench.logFails = true;
    bench.board.silentBlocks = {2};
    bench.cycle.startRead();
    EXPECT_EQ(bench.runToEnd(), 2 + 44 + 2 + 1);
    EXPECT_EQ(bench.board.requests.size(), 1u + 22u + 1u);
    const std::vector<Box> once{{"Cannot open \"velmarkoset.log\"", "Error"}};
    EXPECT_EQ(bench.sink.boxes, once);

    bench.cycle.startRead();
    bench.runToEnd();
    EXPECT_EQ(bench.sink.boxes.size(), 2u);
}

TEST(ExchangeCycle, CommandRestartsARunningCycleAtTheFirstBlock) {
    Bench bench(kThreeBlocks);
    bench.board.memory[1] = {42};
    bench.cycle.startRead();
    for (int i = 0; i < 3; ++i)
        bench.step();
    EXPECT_EQ(bench.cycle.status().position, 2u);
    bench.form.setText(bench.item("B"), "2");
    bench.form.setText(bench.item("C"), "3");
    ASSERT_TRUE(bench.cycle.startWrite());
    EXPECT_EQ(bench.cycle.status().position, 1u);
    EXPECT_FALSE(bench.cycle.status().writeEnabled);
    EXPECT_FALSE(bench.cycle.status().readEnabled);
    bench.runToEnd();
    EXPECT_EQ(bench.board.requests.back()[7], 3); // the write reached block 3
}

using vk::test::kShownLater;

TEST(ExchangeCycle, ReadGoesOnceMoreOverBlocksShownDuringIt) {
    // yes: block 1 shows block 0's group, which is then seen only after the second pass.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Bench bench(kShownLater);
        bench.board.memory[2] = {1};
        bench.board.memory[1] = {yes ? uint8_t{1} : uint8_t{0}};
        bench.board.memory[0] = {42};
        bench.cycle.startRead();
        bench.runToEnd();

        std::vector<int> asked;
        for (const THidData& r : bench.board.requests)
            asked.push_back(r[7]);
        EXPECT_EQ(asked, (std::vector<int>{0x82, 0x81}));          // block 1 once more, block 0 not
        EXPECT_EQ(bench.log.at(2), "> F0 00 00 00 00 00 00 81 2"); // its place in the blocks
        EXPECT_EQ(bench.value("Sel1").selected, yes ? 1 : 0);
        EXPECT_TRUE(bench.cycle.itemsRead()[bench.item("Sel1")]);
        EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());
        // Block 0's group came to show in the second pass: its field has no value from the
        // board, and the cycle says so.
        EXPECT_EQ(bench.cycle.unreadBlocks(),
                  yes ? std::vector<int32_t>{0} : std::vector<int32_t>{});
        EXPECT_FALSE(bench.cycle.status().running);
        EXPECT_TRUE(bench.cycle.status().readEnabled);
    }
}

// A read empties the fields of hidden groups too: a group that a selector shows during the read
// has only what its block sent, never a value typed or loaded before (Z's block 0 is not read
// once its group shows, so Z stays empty).
TEST(ExchangeCycle, ReadLeavesNoEarlierValueInAGroupShownDuringIt) {
    Bench bench(kShownLater);
    bench.form.setText(bench.item("Z"), "77");
    bench.form.setSelected(bench.item("Sel1"), 0);
    bench.board.memory[2] = {1};
    bench.board.memory[1] = {1};
    bench.cycle.startRead();
    EXPECT_EQ(bench.value("Z").text, "");
    bench.runToEnd();
    EXPECT_TRUE(bench.form.inVisibleGroup(bench.item("Z")));
    EXPECT_EQ(bench.value("Z").text, "");
    EXPECT_EQ(bench.value("Sel1").selected, 1);
}

// A value outside its range stays red through a write, sent or not; it goes when the value is in
// range again.
TEST(ExchangeCycle, WriteKeepsTheRedMarkOfAValueOutsideItsRange) {
    Bench bench(kThreeBlocks);
    bench.form.setText(bench.item("A"), "101");
    bench.form.setText(bench.item("B"), "2");
    bench.form.setText(bench.item("C"), "3");
    ASSERT_EQ(bench.value("A").mark, Mark::Red);
    ASSERT_TRUE(bench.cycle.startWrite());
    EXPECT_EQ(bench.value("A").mark, Mark::Red);
    bench.runToEnd();
    EXPECT_TRUE(bench.cycle.givenUpBlocks().empty());
    EXPECT_EQ(bench.value("A").mark, Mark::Red);
    bench.form.setText(bench.item("A"), "100");
    EXPECT_EQ(bench.value("A").mark, Mark::None);
}

TEST(ExchangeCycle, ReadOfBlockBytesSaysWhichBlocksGaveNone) {
    // Block 0's group is hidden; block 9 is no block of the form.
    struct Case {
        const char* name;
        bool silent;
        bool noReadFlag; // the answer echoes the block without the read flag
        std::vector<int32_t> givenUp, valueless;
        bool bytes; // block 0's answer reached the traffic as a read's
    };
    const Case cases[] = {
        {"answers", false, false, {}, {}, true},
        {"silent", true, false, {0}, {}, false},
        // A write's answer to the read is none: the block is given up and its bytes stay unknown.
        {"answers without the read flag", false, true, {0}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(kShownLater);
        if (c.silent)
            bench.board.silentBlocks = {0};
        if (c.noReadFlag)
            bench.board.alter = [](THidData& answer) { answer[7] &= 0x7F; };
        bench.board.memory[0] = {42};
        vk::BlockTraffic traffic;
        bench.cycle.setTrafficObserver(
            [&](const vk::BlockTrafficEvent& event) { traffic.record(event); });
        EXPECT_FALSE(bench.cycle.readBlockBytes({9}));
        EXPECT_FALSE(bench.cycle.running());
        ASSERT_TRUE(bench.cycle.readBlockBytes({0, 9}));
        bench.runToEnd();
        EXPECT_EQ(bench.cycle.givenUpBlocks(), c.givenUp);
        EXPECT_EQ(bench.cycle.valuelessBlocks(), c.valueless);
        EXPECT_TRUE(bench.cycle.unreadBlocks().empty());
        EXPECT_EQ(traffic.readBytes().count(0), c.bytes ? 1u : 0u);
        EXPECT_EQ(bench.value("Z").text, "9"); // no value of the form changes
        for (const THidData& request : bench.board.requests)
            EXPECT_EQ(request[7] & 0x7F, 0);
        EXPECT_FALSE(bench.cycle.status().running);
    }
}

} // namespace
