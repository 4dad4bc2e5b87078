#include "exchange/RoundTripEstimate.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr std::nullopt_t kBackOff = std::nullopt; // a request went unanswered for the whole wait

// The round trips measured (or back-offs), in order, and what the estimate makes of them: its
// mean and variation, and the wait before a request is sent again at a tick of `tickMs`.
TEST(RoundTripEstimate, WaitFromTheMeasuredRoundTrips) {
    struct Case {
        const char* what;
        std::vector<std::optional<double>> steps;
        double tickMs;
        double mean;
        double variation;
        double wait;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"nothing measured: one tick", {}, 100, 0, 0, 100},
        {"nothing measured: a back-off changes nothing", {kBackOff, kBackOff}, 100, 0, 0, 100},
        {"first round trip: mean, half of it as variation", {10.0}, 100, 10, 5, 30},
        {"steady round trips: the variation fades", {10.0, 10.0, 10.0}, 100, 10, 2.8125, 21.25},
        // The mean moves by an eighth of the jump, the variation by a quarter of it.
        {"a jump", {10.0, 10.0, 10.0, 50.0}, 100, 15, 12.109375, 63.4375},
        {"a drop back", {10.0, 10.0, 10.0, 50.0, 10.0}, 100, 14.375, 10.332031, 55.703125},
        {"loopback: never under 2 ms", {0.06, 0.05, 0.07}, 100, 0.060156, 0.021563, 2},
        {"a slow link: never over one tick", {40.0}, 100, 40, 20, 100},
        {"a tick under 2 ms wins", {0.06}, 1, 0.06, 0.03, 1},
        {"an unanswered request doubles the wait", {1.0, kBackOff}, 100, 1, 0.5, 6},
        {"and again", {1.0, kBackOff, kBackOff}, 100, 1, 0.5, 12},
        {"up to one tick",
         {1.0, kBackOff, kBackOff, kBackOff, kBackOff, kBackOff, kBackOff},
         100,
         1,
         0.5,
         100},
        {"the next round trip ends the doubling",
         {1.0, kBackOff, kBackOff, 1.0},
         100,
         1,
         0.375,
         2.5},
        {"many back-offs stay one tick", std::vector<std::optional<double>>(200, kBackOff), 100, 0,
         0, 100},
        {"a negative or not finite round trip counts as 0", {-5.0, nan}, 100, 0, 0, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        vk::RoundTripEstimate estimate;
        for (const std::optional<double>& step : test.steps) {
            if (step)
                estimate.addSample(*step);
            else
                estimate.backOff();
        }
        EXPECT_NEAR(estimate.meanMs(), test.mean, 1e-5);
        EXPECT_NEAR(estimate.variationMs(), test.variation, 1e-5);
        EXPECT_NEAR(estimate.resendWaitMs(test.tickMs), test.wait, 1e-5);
    }
    // Many back-offs after a round trip: one tick, whatever the tick.
    vk::RoundTripEstimate estimate;
    estimate.addSample(1.0);
    for (int i = 0; i < 1000; ++i)
        estimate.backOff();
    EXPECT_EQ(estimate.resendWaitMs(1e9), 1e9);
    estimate.clear();
    EXPECT_FALSE(estimate.measured());
    EXPECT_EQ(estimate.resendWaitMs(100), 100);
}

} // namespace
