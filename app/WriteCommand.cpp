/*
 * Runs the window's Write as a fixed sequence: connection, a dry check through
 * WindowJob::checkWrite(), the out-of-range question, the defaults question, then
 * WindowJob::write(), which checks again as it starts. Each refusal or answer that stops the
 * sequence sets m_outcome for the status line, and only the defaults question can set m_readFirst.
 * refuse() turns a WriteStart refusal into a box and an outcome.
 */
#include "app/WriteCommand.h"

#include "app/UserDialogs.h"
#include "app/WindowJob.h"
#include "base/MessageSink.h"
#include "device/ExchangeSession.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vk {
namespace {

constexpr const char* kNothingSentText = "Nothing was sent.";

// Each problem ends in a newline, so the text that follows the list starts on its own line.
std::string lines(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

} // namespace

bool WriteCommand::run(const std::vector<std::string>& shownDefaults,
                       const std::string& formatFile) {
    // Both results reset on each run, so a previous outcome or read-first choice never carries
    // over.
    m_outcome.clear();
    m_readFirst = false;
    if (!m_session.connected()) {
        m_outcome = "Write not possible: not connected; nothing was sent";
        return false;
    }
    // What the checks refuse is said before anything is asked: a question about values that
    // would not go anyway answers nothing.
    bool outOfRangeAllowed = false;
    // The dry check first runs without permission for out-of-range values, so such values come
    // back as a Values refusal.
    std::optional<WriteStart> refused = m_jobs.checkWrite(false);
    // The range question comes only when no value is beyond its bytes; otherwise the refusal below
    // names those values and nothing is asked.
    if (refused && refused->refusal == WriteStart::Refusal::Values &&
        refused->beyondBytes.empty()) {
        const std::string question =
            "These values lie outside their range:\n" + lines(refused->outOfRange) +
            "Their bytes carry them. Write them to the board all the same?";
        if (!m_dialogs.askYesNo(question, kOutOfRangeTitle)) {
            m_outcome = "Write cancelled: nothing was sent";
            return false;
        }
        outOfRangeAllowed = true;
        // Checked again with the yes, so any other refusal still stops the write below.
        refused = m_jobs.checkWrite(true);
    }
    if (refused)
        return refuse(*refused);
    if (!shownDefaults.empty()) {
        std::string names;
        // A form of defaults names the first few: the question still fits the screen.
        constexpr std::size_t kNamed = 8;
        // With 11 defaults, eight names are joined by commas and " and 3 more" follows.
        for (std::size_t i = 0; i < shownDefaults.size() && i < kNamed; ++i)
            names += (names.empty() ? "" : ", ") + shownDefaults[i];
        if (shownDefaults.size() > kNamed)
            names += " and " + std::to_string(shownDefaults.size() - kNamed) + " more";
        const int answer = m_dialogs.ask(
            names + (shownDefaults.size() == 1 ? " shows" : " show") + " the defaults of " +
                formatFile + ", not values read from this board. Write them all the same?",
            kDefaultsTitle, {kReadFirst, kWriteAnyway, kCancel}, 2);
        // Index 1 is Write anyway; 0 asks the caller to read first through readFirst(); 2, the
        // default and the answer of a closed box, cancels.
        if (answer != 1) {
            m_readFirst = answer == 0;
            m_outcome = m_readFirst ? "Write not started: reading the board first"
                                    : "Write cancelled: nothing was sent";
            return false;
        }
    }
    // The checks run again as the write starts: the form is the one just checked.
    refused = m_jobs.write(outOfRangeAllowed);
    // None means the job started and the outcome stays empty; a refusal here still gets its
    // outcome and box.
    if (!refused)
        return true;
    return refuse(*refused);
}

bool WriteCommand::refuse(const WriteStart& start) {
    // Only a Values refusal gets a box here; the count follows the listed fields, e.g. 2 gives "2
    // values their bytes cannot carry".
    if (start.refusal == WriteStart::Refusal::Values) {
        m_boxes.showMessage("These values cannot be carried by their bytes:\n" +
                                lines(start.beyondBytes) + kNothingSentText,
                            kRefusedTitle);
        m_outcome = "Write refused: " + std::to_string(start.beyondBytes.size()) +
                    (start.beyondBytes.size() == 1 ? " value its bytes cannot carry"
                                                   : " values their bytes cannot carry") +
                    "; nothing was sent";
    } else if (start.refusal == WriteStart::Refusal::Busy) {
        m_outcome = "Write refused: a read or write is running; nothing was sent";
    } else if (start.refusal == WriteStart::Refusal::NotConnected) {
        m_outcome = "Write not possible: not connected; nothing was sent";
    } else {
        m_outcome = "Write refused: nothing was sent"; // the cycle said why in its box
    }
    return false;
}

} // namespace vk
