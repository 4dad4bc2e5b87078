// The read or write the window shows as running: the turns it names for the values the form
// remembers, the refusal of an action while it runs, and the notes said with its end.
#include "app/RunningCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

using Turn = RunningCycle::Turn;

TEST(RunningCycle, NamesTheTurnsOfReadsAndWrites) {
    // Each step: the status (a cycle running, reading), the turn it makes and the direction a
    // refusal then names.
    struct Step {
        bool running;
        bool reading;
        Turn turn;
        const char* refused = "write";
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a read",
         {{true, true, Turn::ReadStarted, "read"},
          {true, true, Turn::None, "read"},
          {false, true, Turn::ReadEnded}}},
        {"a write",
         {{true, false, Turn::None}, {true, false, Turn::None}, {false, false, Turn::WriteEnded}}},
        // The write starts with nothing read: the read's end remembers what it read, nothing.
        {"a write takes over a read",
         {{true, true, Turn::ReadStarted, "read"},
          {true, false, Turn::ReadEnded},
          {false, false, Turn::WriteEnded}}},
        // What the board confirmed of the write is not asked for once a read empties the form.
        {"a read takes over a write",
         {{true, false, Turn::None},
          {true, true, Turn::ReadStarted, "read"},
          {false, true, Turn::ReadEnded}}},
        {"idle statuses", {{false, true, Turn::None}, {false, false, Turn::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningCycle cycle;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            EXPECT_EQ(cycle.follow(step.running, step.reading), step.turn);
            EXPECT_EQ(cycle.refusalText("Not saved"),
                      std::string("Not saved: a ") + step.refused +
                          " is running; try again once it has ended");
        }
    }
}

TEST(RunningCycle, SaysItsNotesOnceAfterTheOutcome) {
    // Each note: added once ('+') or put in place of those before ('=').
    struct Note {
        char how;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Note> notes;
        const char* outcome;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"no note", {}, "Read 3 blocks in 0.10 s", "Read 3 blocks in 0.10 s"},
        {"no outcome, no note", {}, "", ""},
        {"a note after the outcome",
         {{'+', "log: no file"}},
         "Read 3 blocks",
         "Read 3 blocks. log: no file"},
        {"a note without an outcome", {{'+', "log: no file"}}, "", "log: no file"},
        {"the same note once",
         {{'+', "log: no file"}, {'+', "log: no file"}, {'+', "other"}},
         "Read",
         "Read. log: no file. other"},
        {"a note in place of those before",
         {{'+', "log: no file"}, {'=', "Format file for this board: b.vkf"}},
         "Read",
         "Read. Format file for this board: b.vkf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningCycle cycle;
        for (const Note& note : c.notes) {
            if (note.how == '+')
                cycle.addNoteOnce(note.text);
            else
                cycle.noteAfterCycle(note.text);
        }
        EXPECT_EQ(cycle.endText(c.outcome), c.said);
        EXPECT_EQ(cycle.endText(c.outcome), c.outcome); // the notes went with the first end
    }
}

} // namespace
} // namespace vk
