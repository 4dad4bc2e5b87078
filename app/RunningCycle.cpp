/*
 * Turns each status into read and write flags and compares them with the previous status to name
 * the turn. The clock restarts whenever a read or a write begins. Notes collect until endText says
 * them with the outcome and then empties them.
 */
#include "app/RunningCycle.h"

namespace vk {

RunningCycle::Turn RunningCycle::follow(bool running, bool reading) {
    const bool read = running && reading;
    const bool write = running && !reading;
    // When a write follows a read directly, both conditions below can apply. A read has priority,
    // so the turn is ReadEnded and the write's end is not reported.
    if ((read && !m_reading) || (write && !m_writing))
        m_started = std::chrono::steady_clock::now();
    Turn turn = Turn::None;
    if (read && !m_reading)
        turn = Turn::ReadStarted;
    else if (!read && m_reading)
        turn = Turn::ReadEnded;
    else if (!running && m_writing)
        turn = Turn::WriteEnded;
    // The flags are stored only after the turn is chosen, because each comparison above needs the
    // previous status.
    m_reading = read;
    m_writing = write;
    return turn;
}

double RunningCycle::seconds() const {
    if (!m_started)
        return 0;
    // Whole milliseconds, as the status line's outcome counts them.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - *m_started);
    // The milliseconds are truncated: 1234.9 ms gives 1.234 seconds.
    return static_cast<double>(elapsed.count()) / 1000;
}

std::string RunningCycle::refusalText(const std::string& refusal) const {
    return refusal + ": a " + (m_reading ? "read" : "write") +
           " is running; try again once it has ended";
}

void RunningCycle::addNoteOnce(const std::string& note) {
    // This is a substring test, so a note already contained in a longer one is not added again.
    // "A" followed by "B" gives "A. B".
    if (m_note.find(note) == std::string::npos)
        m_note += (m_note.empty() ? "" : ". ") + note;
}

std::string RunningCycle::endText(const std::string& outcome) {
    std::string text = outcome;
    if (!m_note.empty())
        text = text.empty() ? m_note : text + ". " + m_note;
    m_note.clear();
    return text;
}

} // namespace vk
