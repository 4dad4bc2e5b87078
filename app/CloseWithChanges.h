#pragma once
// Closing the window while fields hold changes not yet written (the violet marks): the user
// chooses to write them first, to discard them or to keep the window. After "Write first" the
// window closes once the write has ended with every block confirmed, else it stays open.
#include <string>

namespace vk {

class UserDialogs;

class CloseWithChanges {
public:
    static constexpr const char* kTitle = "Close";
    static constexpr const char* kWriteFirst = "Write first";
    static constexpr const char* kDiscard = "Discard";
    static constexpr const char* kCancel = "Cancel";

    enum class Step {
        Close,      // close now
        WriteFirst, // start the write, then writeStarted(); the window stays open meanwhile
        Stay,       // keep the window
    };

    explicit CloseWithChanges(UserDialogs& dialogs) : m_dialogs(dialogs) {}

    // The window is asked to close; `changes`: fields hold changes not yet written. Asks only
    // then (Cancel the default); while the write of "Write first" runs the window stays.
    Step closeRequested(bool changes);
    // The write of "Write first" started.
    void writeStarted() { m_writing = true; }
    // A write ended: true when it was the write of "Write first" and every block was confirmed,
    // so that the window closes now without asking again.
    bool writeEnded(bool everyBlockConfirmed);

private:
    UserDialogs& m_dialogs;
    bool m_writing = false;   // the write of "Write first" runs
    bool m_confirmed = false; // ... and ended with every block confirmed
};

} // namespace vk
