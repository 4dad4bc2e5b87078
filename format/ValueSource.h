#pragma once

namespace vk {

// Where an item's value came from. The changed marks, what Write asks before it sends and what
// asks before values are dropped derive from it (ChangeTracker keeps it).
enum class ValueSource {
    Default, // the format file's default, as the form was built
    Cleared, // emptied by a read starting or by the connection handling
    Read,    // from the board
    Written, // confirmed by the board in a write
    Loaded,  // from a snapshot file (Load, Load by label, Migrate)
    Typed,   // the user's, typed, checked or chosen
};

} // namespace vk
