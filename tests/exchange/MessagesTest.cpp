// Request bytes, answer intake and decoding of configuration messages against real form states.
#include "exchange/Messages.h"
#include "format/FormatParser.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vk::test::itemIndex;
using vk::test::loadForm;

using vk::ExchangeMessages;
using vk::FormState;
using vk::THidData;

class LayoutCounter : public vk::FormObserver {
public:
    void itemChanged(int) override { ++items; }
    void layoutChanged() override { ++layouts; }
    int items = 0;
    int layouts = 0;
};

// Block 5: a 2-byte value at byte 1 and bits 0 and 3 of byte 3; the bit-3 box stands in a group
// shown while the box of block 6 is checked.
const char* const kWriteForm = R"([Main]
>6
ShowMore:check:1:0:1
>5
Speed:val2:1:0:1000:300
Bit0:check:3:0:1
Far:val2:6:0:10:3
Mode:select:5:A;B;C
Group:selgroup:0:X;Y:X
{6:CHECK:1:0
[More]
Bit3:check:3:3:1
}
[Other]
>7
Outside:val1:7:0:10:4
)";

TEST(ExchangeMessages, RequestBytes) {
    FormState form;
    loadForm(form, kWriteForm);
    ExchangeMessages messages(form);

    const auto read5 = messages.buildRequest(5, true);
    EXPECT_TRUE(read5.send);
    EXPECT_EQ(read5.message, (THidData{0xF0, 0, 0, 0, 0, 0, 0, 0x85, 0}));
    // 200 + 128 cut to 8 bits; no item of block 200, so nothing to send.
    const auto read200 = messages.buildRequest(200, true);
    EXPECT_EQ(read200.message[7], 0x48);
    EXPECT_FALSE(read200.send);

    // Mode has no selection (0xFF); the selgroup list and the item beyond byte 6 add nothing.
    const auto write5 = messages.buildRequest(5, false);
    EXPECT_TRUE(write5.send);
    EXPECT_FALSE(write5.unconvertible);
    EXPECT_EQ(write5.message, (THidData{0xF0, 0x01, 0x2C, 0x09, 0x00, 0xFF, 0x00, 0x05, 0}));

    form.setSelected(itemIndex(form, "Mode"), 2);
    form.setChecked(itemIndex(form, "ShowMore"), false); // hides the bit-3 box
    const auto hidden = messages.buildRequest(5, false);
    EXPECT_EQ(hidden.message, (THidData{0xF0, 0x01, 0x2C, 0x01, 0x00, 0x02, 0x00, 0x05, 0}));

    // Block 7 holds only an item whose bytes leave the message: never read or written.
    EXPECT_FALSE(messages.buildRequest(7, true).send);
    EXPECT_FALSE(messages.buildRequest(7, false).send);

    form.setText(itemIndex(form, "Speed"), "-");
    EXPECT_TRUE(messages.buildRequest(5, false).unconvertible);
}

// A partial write keeps what the board sent: bits of items it does not name (Bit0), an item of
// a hidden group (Bit3) and the unused byte 4 and bits of byte 3 go back as they came; only the
// named items change their bytes and bits.
TEST(ExchangeMessages, PartialWritePutsOnlyTheNamedItemsOnTheBoardsBytes) {
    FormState form;
    loadForm(form, kWriteForm);
    form.setChecked(itemIndex(form, "ShowMore"), false); // hides the bit-3 box
    form.setSelected(itemIndex(form, "Mode"), 1);
    ExchangeMessages messages(form);

    vk::PartialWrite partial;
    partial.boardBytes[5] = THidData{0xF0, 0xAA, 0xBB, 0b1111'0001, 0x44, 0x02, 0x66, 0x85, 0};
    partial.named.assign(form.items().size(), false);
    partial.named[itemIndex(form, "Speed")] = true; // 300 = 0x012C
    partial.named[itemIndex(form, "Mode")] = true;
    messages.setPartialWrite(partial);
    const auto write5 = messages.buildRequest(5, false);
    EXPECT_TRUE(write5.send);
    EXPECT_FALSE(write5.boardBytesMissing);
    EXPECT_EQ(write5.message, (THidData{0xF0, 0x01, 0x2C, 0b1111'0001, 0x44, 0x01, 0x66, 0x05, 0}));

    // A named check box changes only its own bit.
    partial.named[itemIndex(form, "Bit0")] = true;
    form.setChecked(itemIndex(form, "Bit0"), false);
    messages.setPartialWrite(partial);
    EXPECT_EQ(messages.buildRequest(5, false).message[3], 0b1111'0000);

    // A block the board sent nothing for cannot keep its bytes: not to be sent as it stands.
    EXPECT_TRUE(messages.buildRequest(6, false).boardBytesMissing);

    // Without a partial write the unnamed bytes are zeros again, as a full write has them.
    messages.setPartialWrite(std::nullopt);
    EXPECT_EQ(messages.buildRequest(5, false).message,
              (THidData{0xF0, 0x01, 0x2C, 0x00, 0x00, 0x01, 0x00, 0x05, 0}));
}

TEST(ExchangeMessages, IntakeDropsWrongMarkerAndBlockByte55) {
    FormState form;
    loadForm(form, kWriteForm);
    ExchangeMessages messages(form);
    EXPECT_FALSE(messages.HandleData({0xF0, 1, 2, 3, 4, 5, 6, 0x55, 0}));
    EXPECT_FALSE(messages.HandleData({0xF1, 1, 2, 3, 4, 5, 6, 0x85, 0}));
    EXPECT_FALSE(messages.DATARECEIVED());

    const THidData first{0xF0, 1, 1, 1, 1, 1, 1, 0x85, 0};
    const THidData second{0xF0, 2, 2, 2, 2, 2, 2, 0x85, 9};
    EXPECT_TRUE(messages.HandleData(first));
    EXPECT_TRUE(messages.HandleData(second));
    EXPECT_TRUE(messages.DATARECEIVED());
    EXPECT_EQ(messages.RECEIVED_DATA(), second);
}

const char* const kReadForm = R"([Main]
>5
Hex$:val2:1
Show:check:4:0
Mode:select:3:A;B;C:B
{5:CHECK:4:0
[More]
Late:val1:2
}
)";

TEST(ExchangeMessages, DecodingPutsValuesIntoVisibleItems) {
    FormState form;
    loadForm(form, kReadForm);
    ExchangeMessages messages(form);
    const size_t hex = itemIndex(form, "Hex"), mode = itemIndex(form, "Mode");
    const size_t late = itemIndex(form, "Late");

    // The check box shows the group of "Late" on the way, so Late takes its byte too; the list
    // index 7 of 3 entries is refused and the selection stays.
    messages.HandleData({0xF0, 0x00, 0x0A, 0x07, 0x01, 0, 0, 0x85, 0});
    const auto result = messages.decode(5, true);
    EXPECT_TRUE(result.known);
    EXPECT_TRUE(result.taken);
    EXPECT_EQ(form.value(hex).text, "$000A");
    EXPECT_EQ(form.value(mode).selected, 1);
    EXPECT_EQ(form.value(late).text, "10");
    EXPECT_EQ(messages.RECEIVED_DATA(), (THidData{}));
    EXPECT_TRUE(messages.DATARECEIVED());

    // The box is cleared before "Late" is reached: Late's group is hidden and keeps its text.
    messages.HandleData({0xF0, 0x00, 0x0B, 0x02, 0x00, 0, 0, 0x85, 0});
    messages.decode(5, true);
    EXPECT_EQ(form.value(hex).text, "$000B");
    EXPECT_EQ(form.value(mode).selected, 2);
    EXPECT_FALSE(form.placement(static_cast<size_t>(form.items()[late].group)).visible);
    EXPECT_EQ(form.value(late).text, "10");
}

TEST(ExchangeMessages, SameTextSetsNothingAndLaysNothingOut) {
    FormState form;
    loadForm(form, kReadForm);
    ExchangeMessages messages(form);
    form.setText(itemIndex(form, "Hex"), "$000A");
    LayoutCounter counter;
    form.setObserver(&counter);

    messages.HandleData({0xF0, 0x00, 0x0A, 0x01, 0x00, 0, 0, 0x85, 0});
    EXPECT_TRUE(messages.decode(5, true).taken);
    EXPECT_EQ(counter.items, 0);
    EXPECT_EQ(counter.layouts, 0);

    messages.HandleData({0xF0, 0x00, 0x0C, 0x01, 0x00, 0, 0, 0x85, 0});
    messages.decode(5, true);
    EXPECT_EQ(counter.items, 1);
    EXPECT_EQ(counter.layouts, 1);
    form.setObserver(nullptr);
}

TEST(ExchangeMessages, WhichAnswersBelongToTheBlock) {
    struct Case {
        const char* what;
        bool read; // the cycle's direction
        int32_t block;
        uint8_t blockByte;
        bool known;
        bool taken;
    };
    const Case cases[] = {
        {"read answer", true, 5, 0x85, true, true},
        {"write confirmation", false, 5, 0x05, true, false},
        // The other kind of answer is not the block's: a write's echo gives a read no values,
        // and a read's answer confirms no write and puts nothing into the form.
        {"write's echo during a read", true, 5, 0x05, false, false},
        {"read's answer during a write", false, 5, 0x85, false, false},
        {"answer for block 6", true, 5, 0x86, false, false},
        {"echo of block 200 cut to 8 bits", true, 200, 0x48, false, false},
        // Block 133 confirmed: known through block 5's number, but it fills no item of block 5.
        {"confirmation of block 133", false, 133, 0x85, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormState form;
        loadForm(form, kReadForm);
        ExchangeMessages messages(form);
        messages.HandleData({0xF0, 0x00, 0x0A, 0x00, 0x00, 0, 0, c.blockByte, 0});
        const auto result = messages.decode(c.block, c.read);
        EXPECT_EQ(result.known, c.known);
        EXPECT_EQ(result.taken, c.taken);
        EXPECT_EQ(form.value(itemIndex(form, "Hex")).text, c.taken ? "$000A" : "");
    }
}

} // namespace
