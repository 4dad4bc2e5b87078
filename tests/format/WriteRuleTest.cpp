// Which items a message carries and which a write sends, on a parsed form whose selector shows
// and hides a group.
#include "format/WriteRule.h"
#include "tests/support/FormFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vk::test::itemIndex;
using vk::test::loadForm;

// Block 5 holds items inside and outside the value bytes 1 to 6 and two lists; the group
// "Extra" (block 6) shows while Mode is B.
const char* const kForm = R"([Main]
>5
Speed:val2:1:0:1000:300
Wide:val4:4:0:10:0
Zero:val1:0:0:10:0
Top:check:6:7:0
Seventh:check:7:0:0
Mode:select:2:A;B:A
View:selgroup:x:Basic;Expert:Basic
{5:SEL:2:B
[Extra]
>6
Hidden:val1:1:0:10:0
Choice:selgroup:x:P;Q:P
}
)";

TEST(WriteRule, ItemsAMessageCarriesAndAWriteSends) {
    struct Case {
        const char* label;
        bool groupChoice;
        bool stored;
        bool writtenWhileA; // Mode is A: the group Extra is hidden
        bool writtenWhileB; // Mode is B: Extra is shown
    };
    const Case cases[] = {
        {"Speed", false, true, true, true},
        {"Wide", false, false, false, false},    // bytes 4 to 7: past byte 6
        {"Zero", false, false, false, false},    // byte 0 is the marker
        {"Top", false, true, true, true},        // bit 7 of byte 6
        {"Seventh", false, false, false, false}, // byte 7 is the block number
        {"Mode", false, true, true, true},
        {"View", true, false, false, false}, // a group choice is never written, shown or not
        {"Hidden", false, true, false, true},
        {"Choice", true, false, false, false},
    };
    vk::FormState form;
    loadForm(form, kForm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t i = itemIndex(form, c.label);
        EXPECT_EQ(vk::isGroupChoice(form.items()[i]), c.groupChoice);
        EXPECT_EQ(vk::isStoredItem(form.items()[i]), c.stored);
        EXPECT_EQ(vk::isWrittenItem(form, i), c.writtenWhileA);
    }
    form.setSelected(itemIndex(form, "Mode"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(vk::isWrittenItem(form, itemIndex(form, c.label)), c.writtenWhileB);
    }
}

} // namespace
