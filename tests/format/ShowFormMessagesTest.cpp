#include "format/FormState.h"
#include "format/FormatParser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CheckingSink : vk::MessageSink {
    std::function<void(const std::string&)> check;
    std::vector<std::string> texts;
    void showMessage(const std::string& text, const std::string& title) override {
        EXPECT_EQ(title, "format error");
        texts.push_back(text);
        check(text);
    }
};

// A selector naming an item of the wrong kind gets its box once per matching item and run; the
// box comes once the groups are placed, since it runs an event loop in which a running read
// goes on ticking and must not find every group hidden.
TEST(ShowFormMessages, AreShownWithTheGroupsInPlace) {
    CheckingSink sink;
    vk::FormState state(&sink);
    state.load(vk::parseFormat("[Always]\n>1\nFlag:check:1:0:1\nMode:val1:2\n"
                               "{1:SEL:1:X\n{1:CHECK:2:0\n[Scoped]\n}\n",
                               {}));
    sink.check = [&](const std::string&) { EXPECT_TRUE(state.placement(0).visible); };
    state.ShowForm();
    EXPECT_EQ(sink.texts,
              (std::vector<std::string>{"list select error line 0", "check select error"}));
    EXPECT_FALSE(state.placement(1).visible); // the scope's key stays "*"
}

} // namespace
