#pragma once
// How long a job on a board may take before it is stopped: an absurd "!T" or "!C" must not hold
// a script, a station or the window for ever. Each cycle of the job may take its worst case
// (no block answering), plus a margin for the connection and the event loop.
#include "format/FormState.h"

#include <cstdint>

namespace vk {

// What the margin adds to the cycles' worst case: the connection may take 10 s to come up.
inline constexpr int64_t kJobTimeMarginMs = 20000;
// The longest time limit, in whole seconds: what a timer of milliseconds can count.
inline constexpr int64_t kLongestJobSeconds = 2147483;

struct JobShape {
    bool partial = false;  // a partial write: a read before, and maybe a read of block bytes
    bool readBack = false; // the written blocks read back
};

// The time limit of a job over the shown blocks of `form`, in whole seconds (rounded up), at
// most kLongestJobSeconds: the worst case of each cycle it runs (a write or a read, 1.5 more for
// a partial write's read before and its read of block bytes, 1 more for a read back) plus
// kJobTimeMarginMs.
int64_t jobTimeLimitSeconds(const FormState& form, JobShape shape);

} // namespace vk
