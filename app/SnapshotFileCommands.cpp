/*
 * Runs the snapshot file commands against the form state. Each public command first empties
 * m_outcome, picks its file or files through m_dialogs, may ask a question, acts on m_state and
 * ends by setting m_outcome. Load and migrate place their changes between m_tracker.beginLoad and
 * endLoad, which makes them one undo step; compare only marks m_state. askPairing decides for load
 * and compare whether the file is taken by place or by label when its labels disagree with the
 * form. Each command catches exceptions from reading, parsing or loading and shows their text with
 * showError.
 */
#include "app/SnapshotFileCommands.h"

#include "app/UserDialogs.h"
#include "base/NativePath.h"
#include "base/TextFile.h"
#include "files/FormComparison.h"
#include "files/Snapshot.h"
#include "files/SnapshotCompare.h"
#include "files/SnapshotLabelCheck.h"
#include "files/SnapshotLabelLoad.h"
#include "files/SnapshotMigration.h"
#include "format/ChangeTracker.h"
#include "format/FormState.h"
#include "format/FormatParser.h"
#include "format/ItemModel.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>

namespace vk {
namespace {

// Only the last path component, as UTF-8, goes into the status texts.
std::string fileName(const std::string& path) {
    return utf8Name(nativePath(path).filename());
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
        // Hidden fields are skipped because a save does not write them. Yellow is shown as "Not
        // received" and Red as "Out of range"; any other mark is left out.
        if (!form.inVisibleGroup(i) || (mark != Mark::Yellow && mark != Mark::Red))
            continue;
        const TItem& item = form.items()[i];
        text += "\"" + item.label + "\" (block " + blockNumberText(item.BLOCKNUM) +
                "): " + (mark == Mark::Yellow ? "Not received" : "Out of range") + "\n";
    }
    return text;
}

std::string valuesText(std::size_t count) {
    // Examples: 1 gives "1 value", 0 gives "0 values".
    return std::to_string(count) + (count == 1 ? " value" : " values");
}

std::string comparedText(std::size_t differ) {
    // Example: 3 gives "3 fields differ".
    return differ == 0   ? std::string("no field differs")
           : differ == 1 ? std::string("1 field differs")
                         : std::to_string(differ) + " fields differ";
}

} // namespace

void SnapshotFileCommands::save(const std::string& FOLDER) {
    // Emptied first so that no path leaves the previous command's text in place.
    m_outcome.clear();
    const std::string marked = markedFields(m_state);
    // The question comes before the file dialog, so declining it returns before any file is
    // chosen.
    if (!marked.empty() &&
        !m_dialogs.askYesNo("These fields hold no value from the board or one outside its "
                            "range:\n" +
                                marked + "Save them as they stand?",
                            kMarkedTitle)) {
        m_outcome = "Save cancelled: nothing was written";
        return;
    }
    const std::string path = m_dialogs.getSaveFileName("Save", FOLDER, kSnapshotFilter);
    // An empty path is a cancelled dialog, and nothing is written.
    if (path.empty()) {
        m_outcome = "Save cancelled";
        return;
    }
    try {
        saveSnapshotFile(m_state, path);
        // The count is taken from m_state after the write and includes only items in shown groups.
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
    // The text is read before the pairing question, because askPairing compares its labels with
    // the form.
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const std::exception& error) {
        m_outcome = "Load failed: nothing was loaded";
        m_dialogs.showError(error.what());
        return;
    }
    // askPairing makes Cancel its default, so a question closed without a choice loads nothing.
    switch (askPairing(path, text, "Load")) {
    case Pairing::ByPlace:
        loadByPlace(path, text);
        break;
    case Pairing::ByLabel:
        loadByLabel(path, text);
        break;
    case Pairing::Cancelled:
        m_outcome = "Load cancelled: nothing was loaded";
        break;
    }
}

SnapshotFileCommands::Pairing
SnapshotFileCommands::askPairing(const std::string& path, std::string_view text, const char* verb) {
    const std::vector<LabelMismatch> mismatches = labelMismatches(m_state, text);
    // When no label disagrees, the question is not asked and the file is taken by place.
    if (mismatches.empty())
        return Pairing::ByPlace;
    const std::size_t listed =
        std::min(mismatches.size(), static_cast<std::size_t>(kListedMismatches));
    std::string lines;
    for (std::size_t k = 0; k < listed; ++k)
        lines += describeLabelMismatch(mismatches[k]) + "\n";
    if (mismatches.size() > listed)
        lines += "… and " + std::to_string(mismatches.size() - listed) + " more\n";
    const std::string v = verb;
    const int answer = m_dialogs.ask(
        fileName(path) +
            ": these lines name other settings than the form has at their places (was the "
            "file saved with another format file?):\n" +
            lines + "\n\"" + v +
            " by label\" takes each value into the setting its label names; \"" + v +
            " by place\" takes it at its block and byte, as the file was saved.",
        kLabelsTitle, {v + " by label", v + " by place", "Cancel"}, 2);
    // The index follows the button order: 0 is by label, 1 is by place, and anything else,
    // including the default 2, is Cancelled.
    return answer == 0 ? Pairing::ByLabel : answer == 1 ? Pairing::ByPlace : Pairing::Cancelled;
}

void SnapshotFileCommands::loadByPlace(const std::string& path, const std::string& text) {
    // beginLoad comes before the try so that the catch can close the load as failed when
    // loadSnapshot throws.
    m_tracker.beginLoad();
    try {
        // The comparison marks are cleared before a load by place starts. loadByLabel clears them
        // only after a successful load, so a failed load by label keeps them.
        m_state.clearComparison();
        const SnapshotLoadResult result = loadSnapshot(m_state, text);
        m_tracker.endLoad(result.ok());
        const std::string loaded = valuesText(loadedValues(result)) + " from " + fileName(path);
        m_outcome = result.ok() ? "Loaded " + loaded
                                : "Load stopped at line " + std::to_string(result.line) +
                                      ": loaded " + loaded;
        for (const int line : result.noSuchEntry)
            m_outcome += "; line " + std::to_string(line) + " names no entry of its list";
        // The error box takes precedence; the conflicts box appears only when the whole file
        // loaded.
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

void SnapshotFileCommands::loadByLabel(const std::string& path, const std::string& text) {
    m_tracker.beginLoad();
    try {
        const SnapshotLabelLoad result = loadSnapshotByLabel(m_state, text);
        m_tracker.endLoad(result.ok());
        // A failed load by label changes no value, so the marks and the status text say nothing
        // was loaded.
        if (!result.ok()) {
            m_outcome = "Load failed: nothing was loaded";
            m_dialogs.showError(path + ": " + result.error + "; nothing was loaded");
            return;
        }
        m_state.clearComparison();
        m_outcome =
            "Loaded " + valuesText(result.placed.size()) + " from " + fileName(path) + " by label";
        if (result.notPlaced.empty())
            return;
        // The status line gives only the count; the box lists each line with describeNotPlaced.
        m_outcome += "; " + std::to_string(result.notPlaced.size()) + " not placed";
        std::string lines;
        for (const SnapshotLabelLoad::NotPlaced& line : result.notPlaced)
            lines += describeNotPlaced(line) + "\n";
        m_dialogs.showMessage(fileName(path) +
                                  ": these lines went into no setting; the settings keep "
                                  "their values:\n" +
                                  lines,
                              "Load by label");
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
        const std::string text = readTextFile(path);
        // The question is asked inside the try, so a throw while comparing labels is caught and
        // shown.
        const Pairing pairing = askPairing(path, text, "Compare");
        if (pairing == Pairing::Cancelled) {
            m_outcome = "Compare cancelled: nothing was compared";
            return false;
        }
        // By label the file goes into a form of its own as "Load by label" would take it.
        const FormComparison comparison =
            pairing == Pairing::ByLabel
                ? FormComparison(m_state, formFromSnapshotByLabel(m_state.model(), text))
                : FormComparison(m_state, text);
        if (!comparison.ok()) {
            m_outcome = "Compare failed: nothing was compared";
            m_dialogs.showError(path + ": " + comparison.error() + "; nothing was compared");
            return false;
        }
        // Fields are marked only after the comparison succeeded, so a failed compare leaves the
        // old marks.
        comparison.mark(m_state);
        m_outcome = "Compared with " + fileName(path) +
                    (pairing == Pairing::ByLabel ? " by label: " : ": ") +
                    comparedText(comparison.differences().size());
        // This is the only path that returns true.
        return true;
    } catch (const std::exception& error) {
        m_outcome = "Compare failed: nothing was compared";
        m_dialogs.showError(error.what());
        return false;
    }
}

void SnapshotFileCommands::migrate(const std::string& FOLDER) {
    m_outcome.clear();
    const std::string formatPath =
        m_dialogs.getOpenFileName("Migrate: the old format file", FOLDER, kFormatFilter);
    if (formatPath.empty()) {
        m_outcome = "Migrate cancelled";
        return;
    }
    const std::string path = m_dialogs.getOpenFileName("Migrate: a snapshot of the old format file",
                                                       FOLDER, kSnapshotFilter);
    if (path.empty()) {
        m_outcome = "Migrate cancelled";
        return;
    }
    try {
        const FormModel older = loadFormatFile(formatPath, FormatSettings{});
        // A file with errors (another kind of file chosen, say) would drop every value.
        std::string refusal;
        for (const std::string& line : formatErrorLines(older, formatPath))
            refusal += line + "\n";
        MigrationResult result;
        // The snapshot is read only when the format file had no errors. Each refusal line from the
        // migration is prefixed with the snapshot's path.
        if (refusal.empty()) {
            const std::string text = readTextFile(path);
            result = migrateSnapshot(older, m_state.model(), text);
            for (const std::string& line : result.refusal)
                refusal += path + ": " + line + "\n";
        }
        // Any refusal, from the format file or from the migration, is shown in one error box, and
        // m_state is not touched.
        if (!refusal.empty()) {
            m_outcome = "Migrate refused: nothing changed";
            m_dialogs.showError(refusal + "Nothing was migrated: " + fileName(path) +
                                " does not load as a snapshot of " + fileName(formatPath));
            return;
        }
        // The new snapshot goes in as a load of it would: one undo step.
        m_tracker.beginLoad();
        m_state.clearComparison();
        // The text loaded is the migrated snapshot, not the file that was chosen.
        const SnapshotLoadResult loaded = loadSnapshot(m_state, result.snapshot);
        m_tracker.endLoad(loaded.ok());
        // Only decisions that change something count towards "to look at"; the report below lists
        // every decision.
        const auto toLookAt =
            std::count_if(result.decisions.begin(), result.decisions.end(),
                          [](const MigrationDecision& d) { return d.changesSomething(); });
        m_outcome = "Migrated " + valuesText(loadedValues(loaded)) + " from " + fileName(path);
        if (toLookAt > 0)
            m_outcome += "; " + std::to_string(toLookAt) +
                         (toLookAt == 1 ? " decision" : " decisions") + " to look at";
        std::string report;
        for (const MigrationDecision& d : result.decisions)
            report += describeDecision(d) + "\n";
        // Singular and plural follow the count: 1 gives "1 setting", any other count gives
        // "settings".
        report += std::to_string(result.unchanged) +
                  (result.unchanged == 1 ? " setting" : " settings") + " carried over unchanged\n";
        m_dialogs.showMessage(fileName(path) + " migrated from " + fileName(formatPath) +
                                  " into the form; nothing is written to the board until "
                                  "Write, and Undo takes it back:\n" +
                                  report,
                              "Migrate");
    } catch (const std::exception& error) {
        m_outcome = "Migrate failed: nothing changed";
        m_dialogs.showError(error.what());
    }
}

} // namespace vk
