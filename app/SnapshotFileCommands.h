#pragma once
// File > Save, Load, Compare and Migrate: a snapshot file chosen in a file dialog against the
// form state. Nothing reaches the board; every failure is shown in the standard error box.
#include <string>
#include <string_view>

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
    // The question before a load or comparison of a file whose labels name other settings.
    static constexpr const char* kLabelsTitle = "Labels of another format file?";
    static constexpr const char* kFormatFilter = "Format files (*.vkf)";
    // The lines of the question listed before "… and N more".
    static constexpr int kListedMismatches = 15;

    // The shown values to a snapshot file chosen in a save dialog that starts in FOLDER. Fields
    // marked "Not received" or "Out of range" are named in a question first (No the default);
    // No writes nothing.
    void save(const std::string& FOLDER);
    // A snapshot file's values into the form by block and position; the marks of a comparison
    // go. The load is one undo step; one that goes through to its end sets the values to
    // revert to. Two lines giving one field different values are named in a box. A file with
    // lines whose labels name other settings than the form has at their places is named in a
    // question first: "Load by label" (each value into the setting of its label; the lines
    // that went nowhere in a box afterwards), "Load by place", or "Cancel" (the default), which
    // changes nothing.
    void load(const std::string& FOLDER);
    // Marks each shown field whose value differs from the snapshot file; no value changes.
    // False, with the reason shown, when the file cannot be read or compared, and when the
    // dialog or the question on labels is cancelled ("Compare by label", "Compare by place").
    bool compare(const std::string& FOLDER);
    // A snapshot saved with an older format file, both chosen in open dialogs, carried over to
    // the form's format file by label (migrateSnapshot) and loaded into the form as a load is,
    // one undo step; a box lists the decisions. A file that cannot be read or a snapshot that
    // does not belong to the old format file is shown and changes nothing.
    void migrate(const std::string& FOLDER);

    // How the last command ended, for the status line: "Saved 40 values to motor-1.fmc",
    // "Loaded 40 values from motor-1.fmc", "Compared with motor-1.fmc: 3 fields differ", or
    // why it stopped.
    const std::string& outcome() const { return m_outcome; }

private:
    enum class Pairing { ByPlace, ByLabel, Cancelled };
    // Asks how to take `text` when some of its lines name other settings than the form has at
    // their places; ByPlace, without asking, when none does.
    Pairing askPairing(const std::string& path, std::string_view text, const char* verb);
    void loadByPlace(const std::string& path, const std::string& text);
    void loadByLabel(const std::string& path, const std::string& text);

    FormState& m_state;
    ChangeTracker& m_tracker;
    UserDialogs& m_dialogs;
    std::string m_outcome;
};

} // namespace vk
