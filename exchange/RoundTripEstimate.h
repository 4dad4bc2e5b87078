#pragma once
// The round trip of the link as the answer-driven cycle measures it, and how long a request
// waits for its answer before it is sent again. Smoothed as TCP smooths it: a running mean of
// the round trips and of their variation, the wait the mean plus four times the variation, so
// that an answer on its way is seldom taken for a lost one while a lost one costs little more
// than a round trip. A request that goes unanswered doubles the wait until the next round trip
// is measured, so that a link that became slower than the estimate is measured again. No clock
// here: the cycle gives the round trips it measured.
#include <optional>

namespace vk {

class RoundTripEstimate {
public:
    // The shortest wait, in ms: a shorter one would take the event loop's and the system's own
    // pauses for lost answers.
    static constexpr double kShortestWaitMs = 2.0;

    // One round trip, in ms: from a request sent once to its answer (an answer after a request
    // was sent again tells no round trip: it may answer either). The first sets the mean to it
    // and the variation to half of it; each later one moves the variation by a quarter of its
    // distance from the mean, then the mean by an eighth of its distance. A negative round trip
    // counts as 0. Ends the doubling of backOff().
    void addSample(double ms);
    // A request went unanswered for the whole wait: the wait doubles until the next round trip.
    void backOff();
    // Forgets every round trip (a new link).
    void clear() { *this = RoundTripEstimate(); }

    bool measured() const { return m_mean.has_value(); }
    double meanMs() const { return m_mean.value_or(0.0); }
    double variationMs() const { return m_variation; }

    // How long a request waits for its answer before it is sent again, in ms: one tick
    // (`tickMs`) before any round trip was measured; otherwise the mean plus four times the
    // variation, doubled for each backOff(), and at least kShortestWaitMs, at most one tick (a
    // tick shorter than kShortestWaitMs wins).
    double resendWaitMs(double tickMs) const;

private:
    std::optional<double> m_mean;
    double m_variation = 0.0;
    int m_backOffs = 0;
};

} // namespace vk
