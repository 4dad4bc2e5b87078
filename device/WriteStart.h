#pragma once
// What a write through the exchange session is asked to send, and whether it started: the checks
// it passed or the one that refused it (then nothing was sent).
#include "exchange/Messages.h"
#include "files/Snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace vk {

// What a write sends and where its values come from.
struct WriteRequest {
    // The snapshot loaded into the form, whose lines give the values: every value the write
    // sends must come from one of its lines (or from `fromBoard`), and every line must name a
    // shown item. None: the form as it stands is the source, as the user sees it.
    const SnapshotLoadResult* source = nullptr;
    // Per item, the board gave its value (the read before a partial write).
    const std::vector<bool>* fromBoard = nullptr;
    // A partial write: each block goes back with the board's bytes and only the named items on
    // top. None: every shown item is sent.
    std::optional<PartialWrite> partial;
    // Values outside their range or bytes go as they are, and of two lines for one field the
    // later stands.
    bool force = false;
    // The user's yes to sending values that lie outside their item's range but that their bytes
    // carry (the window's red fields). A value its bytes cannot carry is refused all the same.
    bool outOfRangeAllowed = false;
    // Every check runs as for the write (a box says what the cycle's own check refuses), and
    // nothing starts: a refusal of None says the write would start now.
    bool checkOnly = false;
};

// Whether a write started; when not, why, and nothing was sent.
struct WriteStart {
    enum class Refusal {
        None,
        Sources, // a line names no shown item, a value has no source, or two lines for a field
        Form,    // the cycle's own check: the format file, or "Not all fields are filled" (boxed)
        Values,  // a value outside its range or its bytes
        NotConnected, // no link is connected (kNotConnectedText)
        Busy,         // another read, write or verify runs: it is left to its end
    };
    Refusal refusal = Refusal::None;
    std::vector<std::string> sourceProblems; // snapshotSourceProblems
    std::vector<std::string> conflicts;      // snapshotConflicts
    std::vector<std::string> valueProblems;  // writeValueProblems, partialWriteValueProblems
    // The same problems by kind (writeValueFaults): refused for the first alone, when the
    // request allows values outside their range.
    std::vector<std::string> beyondBytes;
    std::vector<std::string> outOfRange;
    bool started() const { return refusal == Refusal::None; }
};

} // namespace vk
