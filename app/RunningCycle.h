#pragma once
// The read or write that the window shows as running: which one, since when, and the notes that
// wait to be said with how it ends. It follows the cycle's status and names each turn that
// matters to the values the form remembers: a read that starts empties them, a read that ends
// remembers what it read, a write that ends what the board confirmed.
#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace vk {

class RunningCycle {
public:
    // What a new status means for the values the form remembers.
    enum class Turn {
        None,
        ReadStarted,
        ReadEnded, // also a read that a write took over: it read nothing
        WriteEnded,
    };

    // The cycle's status changed: `running` a cycle, `reading` or writing. A read or write that
    // starts starts the clock.
    Turn follow(bool running, bool reading);
    // Seconds since the running or last read or write started; 0 before the first.
    double seconds() const;
    // The status line's text for an action that waits for the running cycle: `refusal` and why.
    std::string refusalText(const std::string& refusal) const;

    // `note` is said with how the running cycle ends, in place of any note before.
    void noteAfterCycle(std::string note) { m_note = std::move(note); }
    // `note` is said with how the running cycle ends, after the notes before, unless one of
    // them says it already.
    void addNoteOnce(const std::string& note);
    // The status line's text for the cycle that ended with `outcome` (may be empty): the outcome
    // and the notes after it. The notes are said once.
    std::string endText(const std::string& outcome);

private:
    bool m_reading = false; // the last status showed a running read
    bool m_writing = false; // the last status showed a running write
    std::optional<std::chrono::steady_clock::time_point> m_started;
    std::string m_note; // said with the outcome of the running cycle
};

} // namespace vk
