#include "app/SnapshotFileCommands.h"

#include "app/UserDialogs.h"
#include "base/TextFile.h"
#include "files/FormComparison.h"
#include "files/Snapshot.h"
#include "format/ChangeTracker.h"
#include "format/FormState.h"
#include "format/ItemModel.h"

#include <cstddef>
#include <exception>
#include <filesystem>

namespace vk {
namespace {

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The values a save writes: one per item of a shown group (saveSnapshot).
std::size_t savedValues(const FormState& form) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < form.items().size(); ++i)
        count += form.inVisibleGroup(i) ? 1 : 0;
    return count;
}

// The lines of a load that gave a field of the form its value.
std::size_t loadedValues(const SnapshotLoadResult& result) {
    std::size_t count = 0;
    for (const SnapshotLoadResult::LineUse& use : result.lines)
        count += use.items.empty() ? 0 : 1;
    return count;
}

// The fields a save writes that are marked "Not received" or "Out of range", one line each:
// "\"Release delay ms\" (block $17): Not received".
std::string markedFields(const FormState& form) {
    std::string text;
    for (std::size_t i = 0; i < form.items().size(); ++i) {
        const Mark mark = form.value(i).mark;
        if (!form.inVisibleGroup(i) || (mark != Mark::Yellow && mark != Mark::Red))
            continue;
        const TItem& item = form.items()[i];
        text += "\"" + item.label + "\" (block " + blockNumberText(item.BLOCKNUM) +
                "): " + (mark == Mark::Yellow ? "Not received" : "Out of range") + "\n";
    }
    return text;
}

} // namespace

void SnapshotFileCommands::save(const std::string& FOLDER) {
    m_outcome.clear();
    const std::string marked = markedFields(m_state);
    if (!marked.empty() &&
        !m_dialogs.askYesNo("These fields hold no value from the board or one outside its "
                            "range:\n" +
                                marked + "Save them as they stand?",
                            kMarkedTitle)) {
        m_outcome = "Save cancelled: nothing was written";
        return;
    }
    const std::string path = m_dialogs.getSaveFileName("Save", FOLDER, kSnapshotFilter);
    if (path.empty()) {
        m_outcome = "Save cancelled";
        return;
    }
    try {
        saveSnapshotFile(m_state, path);
        m_outcome =
            "Saved " + std::to_string(savedValues(m_state)) + " values to " + fileName(path);
    } catch (const std::exception& error) {
        m_outcome = "Save failed: nothing was written";
        m_dialogs.showError(error.what());
    }
}

void SnapshotFileCommands::load(const std::string& FOLDER) {
    m_outcome.clear();
    const std::string path = m_dialogs.getOpenFileName("Load", FOLDER, kSnapshotFilter);
    if (path.empty()) {
        m_outcome = "Load cancelled";
        return;
    }
    m_tracker.beginLoad();
    try {
        const std::string text = readTextFile(path);
        m_state.clearComparison();
        const SnapshotLoadResult result = loadSnapshot(m_state, text);
        m_tracker.endLoad(result.ok());
        const std::string loaded =
            std::to_string(loadedValues(result)) + " values from " + fileName(path);
        m_outcome = result.ok() ? "Loaded " + loaded
                                : "Load stopped at line " + std::to_string(result.line) +
                                      ": loaded " + loaded;
        if (!result.ok())
            m_dialogs.showError(path + ": " + result.error);
        else if (!result.conflicts.empty())
            m_dialogs.showMessage(conflictsNotice(m_state, path, result), "Load");
    } catch (const std::exception& error) {
        m_tracker.endLoad(false);
        m_outcome = "Load failed: nothing was loaded";
        m_dialogs.showError(error.what());
    }
}

bool SnapshotFileCommands::compare(const std::string& FOLDER) {
    m_outcome.clear();
    const std::string path = m_dialogs.getOpenFileName("Compare", FOLDER, kSnapshotFilter);
    if (path.empty()) {
        m_outcome = "Compare cancelled";
        return false;
    }
    try {
        const FormComparison comparison(m_state, readTextFile(path));
        if (!comparison.ok()) {
            m_outcome = "Compare failed: nothing was compared";
            m_dialogs.showError(path + ": " + comparison.error() + "; nothing was compared");
            return false;
        }
        comparison.mark(m_state);
        const std::size_t differ = comparison.differences().size();
        m_outcome = "Compared with " + fileName(path) + ": " +
                    (differ == 0   ? std::string("no field differs")
                     : differ == 1 ? std::string("1 field differs")
                                   : std::to_string(differ) + " fields differ");
        return true;
    } catch (const std::exception& error) {
        m_outcome = "Compare failed: nothing was compared";
        m_dialogs.showError(error.what());
        return false;
    }
}

} // namespace vk
