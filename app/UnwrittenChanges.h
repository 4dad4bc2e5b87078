#pragma once
// The one question before values not yet written to the board would go (the changed marks):
// closing the window, DisConnect, another format file from the list or saved in the editor, a
// Read, a Load or a Migrate over them. The user
// chooses to write them first, to discard them or to keep them (Cancel, the default). After
// "Write first" the action waits for the write: it goes on once the write has ended with every
// block confirmed, without asking again; otherwise nothing more happens.
#include <functional>
#include <string>

namespace vk {

class UserDialogs;

class UnwrittenChanges {
public:
    // The question's title names what would drop the values.
    static constexpr const char* kCloseTitle = "Close";
    static constexpr const char* kDisconnectTitle = "DisConnect";
    static constexpr const char* kFormatTitle = "Format file";
    static constexpr const char* kLoadTitle = "Load";
    static constexpr const char* kReadTitle = "Read";
    static constexpr const char* kMigrateTitle = "Migrate";
    static constexpr const char* kWriteFirst = "Write first";
    static constexpr const char* kDiscard = "Discard";
    static constexpr const char* kCancel = "Cancel";

    enum class Step {
        Go,         // go on now: the values may go
        WriteFirst, // start the write, then writeStarted(); the action waits for it
        Stay,       // keep the values: the action does not happen
    };

    explicit UnwrittenChanges(UserDialogs& dialogs) : m_dialogs(dialogs) {}

    // An action titled `title` would drop the values; `changes`: fields hold values not yet
    // written. Asks only then; while the write of "Write first" runs, the values stay.
    Step ask(const std::string& title, bool changes);
    // The write of "Write first" started; `then` goes on with the action once it is confirmed.
    void writeStarted(std::function<void()> then);
    // A write ended: the action that waited for it when it was the write of "Write first" and
    // every block was confirmed (its next question is not asked); otherwise none.
    std::function<void()> writeEnded(bool everyBlockConfirmed);

private:
    UserDialogs& m_dialogs;
    std::function<void()> m_then; // the action that waits for the write of "Write first"
    bool m_writing = false;       // the write of "Write first" runs
    bool m_confirmed = false;     // ... and ended with every block confirmed
};

} // namespace vk
