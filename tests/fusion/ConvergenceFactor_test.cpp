// The fusion step's convergence factor: the factor a jolt gives, the forced normal convergence
// when tilted in flight, how long a low factor holds, the filter's floor under repeated jolts,
// and the pause after a calibration change. The expected values are worked out by hand from the
// factor's rule: f = 1 - (h - 0.3424...) x 1.4611..., h the jerk across the up axis.
#include "fusion/ConvergenceFactor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace convergence_factor_test {

using Vec3 = irr::core::vector3d<double>;

constexpr double kLevel = 1.0;    // the up vector's y, upright
constexpr double kTilted = 0.97;  // about 14 degrees
constexpr double kIn = 0.9;       // the estimators' convergence

double factorOf(double h) {
    const double f = 1.0 - (h - 0.34241621434420827) * 1.4611012889902677;
    return f < 0.0 ? 0.0 : std::min(f, 1.0);
}

struct OneCycle {
    const char* what;
    Vec3 jerk;
    double upY;
    double groundSpeed;  // knots
    bool positionUsable;
    double factor;
};

class ConvergenceFactorCycle : public testing::TestWithParam<OneCycle> {};

// One cycle 10 s after the start: the factor the convergence is scaled with.
TEST_P(ConvergenceFactorCycle, ScalesTheConvergence) {
    const OneCycle& c = GetParam();
    ConvergenceFactor factor;
    factor.start(0.0);
    double convergence = kIn;
    const ConvergenceFactor::Step step = factor.apply(convergence, 10.0, c.jerk, c.upY, c.groundSpeed, c.positionUsable);
    EXPECT_TRUE(step.applied);
    EXPECT_NEAR(step.factor, c.factor, 1e-12);
    EXPECT_NEAR(convergence, 1.0 - (1.0 - kIn) * c.factor, 1e-12);
    EXPECT_EQ(step.forced, c.factor == 1.0 && c.upY < 0.978 && c.jerk.getLength() > 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConvergenceFactorCycle,
    testing::Values(OneCycle{"still", Vec3(0, 0, 0), kLevel, 0, false, 1.0},
                    OneCycle{"just below the threshold", Vec3(0.3, 0, 0), kLevel, 0, false, 1.0},
                    // The up part (y) does not count: h = 0.5.
                    OneCycle{"a bump", Vec3(0.3, 7.0, 0.4), kLevel, 0, false, factorOf(0.5)},
                    OneCycle{"a jolt", Vec3(0, 0, 1.2), kLevel, 0, false, 0.0},
                    OneCycle{"a jolt in a turn at flying speed", Vec3(0, 0, 1.2), kTilted, 35, true, 1.0},
                    OneCycle{"tilted but slow", Vec3(0, 0, 1.2), kTilted, 25, true, 0.0},
                    OneCycle{"tilted without a usable position", Vec3(0, 0, 1.2), kTilted, 35, false, 0.0},
                    OneCycle{"less than 12 degrees", Vec3(0, 0, 1.2), 0.99, 35, true, 0.0}),
    [](const testing::TestParamInfo<OneCycle>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

struct FactorRun {
    ConvergenceFactor factor;
    FactorRun() { factor.start(0.0); }
    ConvergenceFactor::Step at(double time, const Vec3& jerk, double upY = kLevel, double speed = 0,
                               bool usable = false) {
        double convergence = kIn;
        return factor.apply(convergence, time, jerk, upY, speed, usable);
    }
};

const Vec3 kJolt(0, 0, 1.2);
const Vec3 kStill(0, 0, 0);

// A jolt holds the factor at its low for 2 s (and the cycle that ends them), then it is 1 again.
TEST(ConvergenceFactorRun, AJoltHoldsTheFactorForTwoSeconds) {
    FactorRun run;
    EXPECT_EQ(run.at(10.0, kJolt).factor, 0.0);
    EXPECT_EQ(run.at(11.0, kStill).factor, 0.0);
    EXPECT_EQ(run.at(11.9, kStill).factor, 0.0);
    EXPECT_EQ(run.at(12.5, kStill).factor, 0.0);
    EXPECT_EQ(run.at(13.0, kStill).factor, 1.0);
}

// Tilted in flight forces the normal convergence for the next 2 s, even at a jolt once upright.
TEST(ConvergenceFactorRun, ForcedConvergenceLastsTwoSeconds) {
    FactorRun run;
    EXPECT_TRUE(run.at(10.0, kJolt, kTilted, 35, true).forced);
    const ConvergenceFactor::Step within = run.at(11.9, kJolt);
    EXPECT_TRUE(within.forced);
    EXPECT_EQ(within.factor, 1.0);
    const ConvergenceFactor::Step after = run.at(12.1, kJolt);
    EXPECT_FALSE(after.forced);
    EXPECT_EQ(after.factor, 0.0);
}

// Jolt after jolt draws the factor filter down; once it is below one half, the factor no
// longer goes below one half either.
TEST(ConvergenceFactorRun, RepeatedJoltsHaveAFloorOfOneHalf) {
    FactorRun run;
    double filter = 1.0;
    bool floorSeen = false;
    for (int t = 1; t <= 60; ++t) {
        const bool below = run.factor.getFilterValue() < 0.5;
        const ConvergenceFactor::Step step = run.at(t, kJolt);
        EXPECT_EQ(step.factor, below ? 0.5 : 0.0) << "at " << t << " s";
        floorSeen = floorSeen || below;
        // The filter follows the factor at its rate: e^(-0.0256 x 1 s) of the old value is kept.
        const double a = std::exp(-0.02558427881104495);
        filter = step.factor * (1.0 - a) + filter * a;
        EXPECT_NEAR(step.filter, filter, 1e-9);
    }
    EXPECT_TRUE(floorSeen);
}

// A calibration change switches the factor off: for 5 s the convergence stays as the estimators
// gave it, even at a jolt; then the factor comes back, its filter drawn once towards 1 in that
// cycle, and applies from the next one.
TEST(ConvergenceFactorRun, PausesFiveSecondsAfterACalibrationChange) {
    FactorRun run;
    for (int t = 1; t <= 40; ++t) run.at(t, kJolt);
    const double low = run.factor.getFilterValue();
    ASSERT_LT(low, 0.5);
    run.factor.calibrationChanged(40.5);
    for (const double t : {41.0, 43.0, 45.5}) {
        double convergence = kIn;
        const ConvergenceFactor::Step step = run.factor.apply(convergence, t, kJolt, kLevel, 0, false);
        EXPECT_FALSE(step.applied) << t;
        EXPECT_EQ(convergence, kIn) << t;
        EXPECT_FALSE(run.factor.isActive());
    }
    double convergence = kIn;
    EXPECT_FALSE(run.factor.apply(convergence, 45.6, kJolt, kLevel, 0, false).applied);
    EXPECT_EQ(convergence, kIn);
    EXPECT_TRUE(run.factor.isActive());
    const double a = std::exp(-0.02558427881104495 * (45.6 - 40.0));
    EXPECT_NEAR(run.factor.getFilterValue(), 1.0 * (1.0 - a) + low * a, 1e-9);
    EXPECT_TRUE(run.at(46.0, kJolt).applied);
}

}  // namespace convergence_factor_test
