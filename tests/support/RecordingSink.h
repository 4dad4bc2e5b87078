#pragma once
// A message sink that keeps the boxes it is asked to show, for tests of what a user is told.
#include "base/MessageSink.h"

#include <functional>
#include <string>
#include <vector>

namespace vk::test {

struct Box {
    std::string text;
    std::string title;
    bool operator==(const Box&) const = default;
};

class RecordingSink : public MessageSink {
public:
    void showMessage(const std::string& text, const std::string& title) override {
        boxes.push_back({text, title});
        if (onBox)
            onBox(boxes.back());
    }
    std::vector<Box> boxes;
    // Called with each box as it is shown; none: only kept.
    std::function<void(const Box&)> onBox;
};

} // namespace vk::test
