#include "app/SnapshotFileCommands.h"

#include "app/UserDialogs.h"
#include "base/TextFile.h"
#include "files/FormComparison.h"
#include "files/Snapshot.h"
#include "format/ChangeTracker.h"
#include "format/FormState.h"

#include <exception>

namespace vk {

void SnapshotFileCommands::save(const std::string& FOLDER) {
    const std::string path = m_dialogs.getSaveFileName("Save", FOLDER, kSnapshotFilter);
    if (path.empty())
        return;
    try {
        saveSnapshotFile(m_state, path);
    } catch (const std::exception& error) {
        m_dialogs.showError(error.what());
    }
}

void SnapshotFileCommands::load(const std::string& FOLDER) {
    const std::string path = m_dialogs.getOpenFileName("Load", FOLDER, kSnapshotFilter);
    if (path.empty())
        return;
    m_tracker.beginLoad();
    try {
        const std::string text = readTextFile(path);
        m_state.clearComparison();
        const SnapshotLoadResult result = loadSnapshot(m_state, text);
        m_tracker.endLoad(result.ok());
        if (!result.ok())
            m_dialogs.showError(path + ": " + result.error);
        else if (!result.conflicts.empty())
            m_dialogs.showMessage(conflictsNotice(m_state, path, result), "Load");
    } catch (const std::exception& error) {
        m_tracker.endLoad(false);
        m_dialogs.showError(error.what());
    }
}

bool SnapshotFileCommands::compare(const std::string& FOLDER) {
    const std::string path = m_dialogs.getOpenFileName("Compare", FOLDER, kSnapshotFilter);
    if (path.empty())
        return false;
    try {
        const FormComparison comparison(m_state, readTextFile(path));
        if (!comparison.ok()) {
            m_dialogs.showError(path + ": " + comparison.error() + "; nothing was compared");
            return false;
        }
        comparison.mark(m_state);
        return true;
    } catch (const std::exception& error) {
        m_dialogs.showError(error.what());
        return false;
    }
}

} // namespace vk
