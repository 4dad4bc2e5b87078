#pragma once
// Where the core sends the modal messages a user must see (text and title, one OK button).
// The window shows a message box; tests and the command-line program collect or print them.
#include <string>

namespace vk {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const std::string& text, const std::string& title) = 0;
};

} // namespace vk
