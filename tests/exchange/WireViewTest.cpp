// The wire view's content for one item, fed by a real read/write cycle against a fake board.
#include "exchange/WireView.h"
#include "exchange/Cycle.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using vk::THidData;
using vk::test::itemIndex;

constexpr const char* kFormat = "[Drive]\n"
                                ">1\n"
                                "Speed$:val2:1:0:1000:$0064\n"
                                "Enabled:check:3:2:0\n"
                                "Mode:select:4:Off;Slow;Fast:Slow\n"
                                "Small:val1:5:-100:100:0\n"
                                "View:selgroup:x:A;B:A\n";

// Fixture for a real read/write cycle: the fake board answers each request the cycle sends, and
// `traffic` records every block exchange so the wire view can list it.
class WireViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::test::loadForm(form, kFormat);
        vk::CycleHooks hooks;
        // Stands in for the board. A request whose byte 7 has the high bit set (a read, `81` for
        // block 1 in the expected traffic) gets the six board bytes in bytes 1 to 6. Any other
        // request is echoed unchanged, which the write takes as confirmation.
        hooks.send_data = [this](const THidData& request) {
            THidData a = request;
            if (request[7] & 0x80)
                for (size_t i = 0; i < 6; ++i)
                    a[i + 1] = board[i];
            // The answer is only stored here; `run()` hands it to `HandleData` after `tick()`
            // returns, so there is at most one answer per tick.
            pending = a;
        };
        cycle.emplace(form, hooks);
        cycle->setTrafficObserver([this](const vk::BlockTrafficEvent& e) { traffic.record(e); });
    }
    void run() {
        // A limit of 100 ticks means a cycle that never finishes fails the assertion below instead
        // of hanging the test.
        for (int tick = 0; tick < 100 && cycle->running(); ++tick) {
            cycle->tick();
            if (pending) {
                cycle->HandleData(*pending);
                pending.reset();
            }
        }
        ASSERT_FALSE(cycle->running());
    }
    std::string text(const char* label) {
        return vk::wireViewText(vk::describeWire(form, itemIndex(form, label), &traffic));
    }

    vk::FormState form;
    vk::BlockTraffic traffic;
    std::optional<vk::ExchangeCycle> cycle;
    std::optional<THidData> pending;
    // The board holds `01 2C` for Speed's two bytes, `04` in byte 3 and `02` for Mode. A read
    // therefore turns Speed into `$012C` (300).
    std::array<uint8_t, 6> board{0x01, 0x2C, 0x04, 0x02, 0x07, 0x00};
};

// Before any exchange, the form row shows the form's own bytes, with Speed's two in brackets.
// Afterwards there are read and written rows and the request/answer pairs.
TEST_F(WireViewTest, TwoByteHexItemBeforeAndAfterReadAndWrite) {
    EXPECT_EQ(text("Speed"),
              "Speed\n"
              "block $01 (1), first byte 1, 2 bytes, $ hexadecimal, range 0 to 1000\n"
              "form     F0 [00 64] 00 01 00 00 01\n"
              "read     not read yet\n"
              "written  not written yet\n");
    cycle->startRead();
    run();
    EXPECT_EQ(form.value(itemIndex(form, "Speed")).text, "$012C");
    form.setSelected(itemIndex(form, "View"), 0); // not stored on the board, so not read
    ASSERT_TRUE(cycle->startWrite());
    run();
    // The read row ends in `81`, the read flag on block 1. The written row matches the board's
    // echo and is marked confirmed. The traffic lines list the read first, then the write.
    EXPECT_EQ(text("Speed"),
              "Speed\n"
              "block $01 (1), first byte 1, 2 bytes, $ hexadecimal, range 0 to 1000\n"
              "form     F0 [01 2C] 04 02 07 00 01\n"
              "read     F0 [01 2C] 04 02 07 00 81\n"
              "written  F0 [01 2C] 04 02 07 00 01  confirmed\n"
              "> F0 00 00 00 00 00 00 81 1\n"
              "received: F0,01,2C,04,02,07,00,81\n"
              "> F0 01 2C 04 02 07 00 01 1\n"
              "received: F0,01,2C,04,02,07,00,01\n");
}

TEST_F(WireViewTest, BitOfACheckBoxIsPickedOutWithItsValue) {
    form.setChecked(itemIndex(form, "Enabled"), true);
    // Checking bit 2 puts 1 << 2 = 4 into byte 3, shown as `[04]`.
    EXPECT_EQ(text("Enabled"), "Enabled\n"
                               "block $01 (1), first byte 3, bit 2 of byte 3\n"
                               "form     F0 00 64 [04] 01 00 00 01  bit 2 = 1\n"
                               "read     not read yet\n"
                               "written  not written yet\n");
}

// A value the write would not send as it stands gives the form row no bytes, with the reason.
TEST_F(WireViewTest, ValueThatWouldNotBeWrittenShowsWhyInsteadOfBytes) {
    struct Case {
        const char* label;
        const char* typed;
        const char* formRow;
    };
    // `$FFFFF` keeps only its low 16 bits, `FFFF`, in two bytes, and read as signed that is -1.
    const Case cases[] = {
        {"Speed", "2000", "form     out of range: 2000 lies outside its range 0 to 1000\n"},
        {"Small", "x", "form     \"x\" is not a number\n"},
        {"Small", "", "form     the field is empty\n"},
        {"Speed", "$FFFFF",
         "form     $FFFFF does not fit its 2 bytes: it would reach the board as -1\n"},
    };
    for (const Case& c : cases) {
        vk::FormState fresh;
        vk::test::loadForm(fresh, kFormat);
        fresh.setText(itemIndex(fresh, c.label), c.typed);
        const std::string shown =
            vk::wireViewText(vk::describeWire(fresh, itemIndex(fresh, c.label), nullptr));
        EXPECT_NE(shown.find(c.formRow), std::string::npos) << shown;
        // A number the write rejects is marked red. Text that is no number, or is empty, gets no
        // mark.
        EXPECT_EQ(fresh.value(itemIndex(fresh, c.label)).mark,
                  std::string(c.typed) == "x" || std::string(c.typed).empty() ? vk::Mark::None
                                                                              : vk::Mark::Red);
    }
    // Another item of the block that is no number keeps the bytes from being written.
    form.setText(itemIndex(form, "Small"), "-");
    // One unreadable item of block 1 stops the whole block, so even Speed, whose own value is
    // valid, shows no bytes.
    EXPECT_NE(text("Speed").find("form     not written: a value of the block is no number\n"),
              std::string::npos);
    // A selgroup list is stored nowhere.
    EXPECT_NE(text("View").find("only shows and hides groups; never exchanged\n"),
              std::string::npos);
}

} // namespace
