#pragma once
// File > Save, Load and Compare: a snapshot file chosen in a file dialog against the form
// state. Nothing reaches the board; every failure is shown in the standard error box.
#include <string>

namespace vk {

class ChangeTracker;
class FormState;
class UserDialogs;

class SnapshotFileCommands {
public:
    // The dialogs filter "Firmware Config" files first, then all files.
    static constexpr const char* kSnapshotFilter = "Firmware Config (*.fmc);;All (*)";

    SnapshotFileCommands(FormState& state, ChangeTracker& tracker, UserDialogs& dialogs)
        : m_state(state), m_tracker(tracker), m_dialogs(dialogs) {}

    static constexpr const char* kMarkedTitle = "Save marked values?";

    // The shown values to a snapshot file chosen in a save dialog that starts in FOLDER. Fields
    // marked "Not received" or "Out of range" are named in a question first (No the default);
    // No writes nothing.
    void save(const std::string& FOLDER);
    // A snapshot file's values into the form by block and position; the marks of a comparison
    // go. The load is one undo step; one that goes through to its end sets the values to
    // revert to. Two lines giving one field different values are named in a box.
    void load(const std::string& FOLDER);
    // Marks each shown field whose value differs from the snapshot file; no value changes.
    // False, with the reason shown, when the file cannot be read or compared, and when the
    // dialog is cancelled.
    bool compare(const std::string& FOLDER);

    // How the last command ended, for the status line: "Saved 40 values to motor-1.fmc",
    // "Loaded 40 values from motor-1.fmc", "Compared with motor-1.fmc: 3 fields differ", or
    // why it stopped.
    const std::string& outcome() const { return m_outcome; }

private:
    FormState& m_state;
    ChangeTracker& m_tracker;
    UserDialogs& m_dialogs;
    std::string m_outcome;
};

} // namespace vk
