#include "device/JobTimeLimit.h"

#include "exchange/Cycle.h"

#include <algorithm>
#include <cmath>

namespace vk {

int64_t jobTimeLimitSeconds(const FormState& form, JobShape shape) {
    // A partial write reads first, and may read some blocks' bytes once more (at most half a
    // read's worst case, which counts every block twice).
    const double cycles = 1.0 + (shape.partial ? 1.5 : 0.0) + (shape.readBack ? 1.0 : 0.0);
    const double seconds = (cycles * worstCaseCycleMs(form) + kJobTimeMarginMs) / 1000.0;
    return static_cast<int64_t>(
        std::min(std::ceil(seconds), static_cast<double>(kLongestJobSeconds)));
}

} // namespace vk
