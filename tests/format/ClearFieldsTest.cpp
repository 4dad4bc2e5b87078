#include "format/FormState.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

namespace {

// A list of group choices (selgroup) keeps its choice when the fields are cleared, so the
// groups it shows stay shown and a read still asks for their blocks.
TEST(ClearFields, KeepsTheChoiceOfAGroupChoiceList) {
    vk::FormState state;
    state.load(vk::parseFormat("[View]\n>1\nView:selgroup:0:Basic;Expert:Expert\n"
                               "Mode:select:1:A;B:B\n{1:SEL:-1:EXPERT\n[Expert]\n>2\n"
                               "Gain:val1:1:0:9:5\n}\n",
                               {}));
    state.ShowForm();
    ASSERT_TRUE(state.placement(1).visible);
    state.Clear_Fields();
    EXPECT_EQ(state.value(0).selected, 1);
    EXPECT_EQ(state.value(1).selected, -1); // a stored list is emptied
    EXPECT_TRUE(state.placement(1).visible);
    EXPECT_EQ(state.value(2).text, "");
}

} // namespace
