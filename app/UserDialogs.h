#pragma once
// The modal boxes and file dialogs of the window behind one interface, so that tests and the
// program without a display answer them without blocking.
#include "base/MessageSink.h"

#include <string>
#include <vector>

namespace vk {

// Title of the standard error box, which shows an error that left an event handler.
inline constexpr const char* kStandardErrorTitle = "Error";

class UserDialogs : public MessageSink {
public:
    // showMessage (from MessageSink): a modal box with the text, the title and one OK button;
    // returns when the box is closed.

    // The file the user chose to open or to save to; the empty string when cancelled. folder is
    // the initial folder ("" for the current one); filter lists "Name (*.ext)" entries
    // separated by ";;".
    virtual std::string getOpenFileName(const std::string& title, const std::string& folder,
                                        const std::string& filter) = 0;
    virtual std::string getSaveFileName(const std::string& title, const std::string& folder,
                                        const std::string& filter) = 0;

    // A question box with the text, the title and one button per caption of `buttons`, left to
    // right; `defaultButton` (an index) is the one Enter presses, and the answer of a box closed
    // without a button. Returns the index of the button pressed.
    virtual int ask(const std::string& text, const std::string& title,
                    const std::vector<std::string>& buttons, int defaultButton) = 0;
    // A question box with Yes and No, No the default; true for Yes.
    bool askYesNo(const std::string& text, const std::string& title) {
        return ask(text, title, {"Yes", "No"}, 1) == 0;
    }

    // The standard error box.
    void showError(const std::string& text) { showMessage(text, kStandardErrorTitle); }
};

} // namespace vk
