/*
 * Keeps a smoothed mean and variation of the round trips and a back-off count, and resendWaitMs
 * derives the resend wait from them; addSample clears the count that backOff raises.
 */
#include "exchange/RoundTripEstimate.h"

#include <algorithm>
#include <cmath>

namespace vk {
namespace {

// Enough doublings to reach any tick from kShortestWaitMs; more would change nothing.
constexpr int kMostBackOffs = 32;

} // namespace

void RoundTripEstimate::addSample(double ms) {
    const double sample = std::isfinite(ms) ? std::max(0.0, ms) : 0.0;
    if (!m_mean) {
        m_mean = sample;
        m_variation = sample / 2.0;
    } else {
        m_variation = 0.75 * m_variation + 0.25 * std::abs(*m_mean - sample);
        m_mean = 0.875 * *m_mean + 0.125 * sample;
    }
    m_backOffs = 0;
}

void RoundTripEstimate::backOff() {
    if (m_mean && m_backOffs < kMostBackOffs)
        ++m_backOffs;
}

double RoundTripEstimate::resendWaitMs(double tickMs) const {
    if (!m_mean)
        return tickMs;
    // Example: mean 10 and variation 2 give 18 ms; after two backOffs, ldexp makes it 72 ms, which
    // is then cut to a 50 ms tick.
    const double wait = std::max(kShortestWaitMs, *m_mean + 4.0 * m_variation);
    return std::min(std::ldexp(wait, m_backOffs), tickMs);
}

} // namespace vk
