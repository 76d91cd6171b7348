/*
 * Checks the clock functions, the blink factor, 64-bit division and integer powers against fixed
 * values. Tests that need exact readings install a ManualClock through a ScopedClock, so delay()
 * moves the clock instead of sleeping; one test runs on the system clock. The division tests
 * preset the remainder, which shows whether the call wrote it.
 */
#include "common/DivWorkaround.h"
#include "common/timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Timing, CountersAgreeOnOneReading) {
    ManualClock clock(1234567);  // 1.234567 s
    ScopedClock scoped(clock);
    EXPECT_EQ(getMicroSecs(), 1234567u);
    EXPECT_EQ(getMilliSecs(), 1234u);
    EXPECT_DOUBLE_EQ(getSecs(), 1.234567);
    EXPECT_EQ(getMilliSecs(), static_cast<uint64_t>(getSecs() * 1000));
}

TEST(Timing, SystemClockNeverGoesBackAndStartsNearZero) {
    const uint64_t a = getMilliSecs();
    delay(2);
    const uint64_t b = getMilliSecs();
    EXPECT_GE(b, a + 1);
    EXPECT_GT(getEpochSecs(), 1600000000);
}

TEST(Timing, DelayAdvancesManualClockInsteadOfSleeping) {
    ManualClock clock;
    ScopedClock scoped(clock);
    delay(1500);
    EXPECT_EQ(getMilliSecs(), 1500u);
    delayMicroseconds(250);
    EXPECT_EQ(getMicroSecs(), 1500250u);
}

TEST(Timing, BlinkFactorCycle) {
    struct Case {
        uint64_t ms;
        double expected;
        double tolerance;
    } cases[] = {{0, 0.0, 1e-12}, {450, 0.99999968, 1e-7}, {900, 0.0015927, 1e-6},
                 {1350, 0.99999715, 1e-7}, {1795, 0.0206, 1e-3}, {1800, 0.0, 1e-12}};
    // The values fit |sin(3.14 * t / 900)| with t = ms modulo 1800: 900 gives sin(3.14) =
    // 0.0015927 instead of 0, and 1800 wraps to an exact 0.
    for (const Case& c : cases) {
        ManualClock clock(c.ms * 1000);
        ScopedClock scoped(clock);
        EXPECT_NEAR(blink(), c.expected, c.tolerance) << c.ms;
    }
}

TEST(DivMod, Unsigned) {
    struct Case {
        uint64_t a, b, q, r;
    } cases[] = {{7, 2, 3, 1}, {5, 7, 0, 5}, {~0ull, 1, ~0ull, 0}, {~0ull, ~0ull, 1, 0},
                 {1000000007ull * 3 + 5, 1000000007ull, 3, 5}, {0, 9, 0, 0}};
    for (const Case& c : cases) {
        uint64_t r = 99;
        EXPECT_EQ(divMod(c.a, c.b, &r), c.q);
        EXPECT_EQ(r, c.r);
    }
    uint64_t untouched = 42;
    EXPECT_EQ(divMod(uint64_t(7), uint64_t(0), &untouched), 0u);
    EXPECT_EQ(untouched, 42u);
    EXPECT_EQ(divMod(uint64_t(9), uint64_t(2), nullptr), 4u);
}

// The remainder is a magnitude: -7 / 2 gives -3 and 1, although -7 = -3 * 2 - 1, so q * b + r does
// not rebuild a negative a.
TEST(DivMod, SignedTruncatesTowardsZeroWithNonNegativeRemainder) {
    struct Case {
        int64_t a, b, q, r;
    } cases[] = {{-7, 2, -3, 1}, {7, -2, -3, 1}, {-7, -2, 3, 1}, {7, 2, 3, 1},
                 {std::numeric_limits<int64_t>::min(), 1, std::numeric_limits<int64_t>::min(), 0}};
    for (const Case& c : cases) {
        int64_t r = 99;
        EXPECT_EQ(divMod(c.a, c.b, &r), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(r, c.r);
    }
    int64_t untouched = -5;
    EXPECT_EQ(divMod(int64_t(-7), int64_t(0), &untouched), 0);
    EXPECT_EQ(untouched, -5);
}

TEST(PowSAM, Values) {
    EXPECT_EQ(powSAM(2, 10), 1024.0);
    EXPECT_EQ(powSAM(3.5, 1), 3.5);
    EXPECT_EQ(powSAM(0, 0), 1.0);
    EXPECT_EQ(powSAM(std::nan(""), 0), 1.0);
    // The exponent exceeds INT_MAX and the result exceeds the double range, so both sides are
    // infinity.
    EXPECT_DOUBLE_EQ(powSAM(1.0001, 4000000000u), std::pow(1.0001, 4000000000.0));
    EXPECT_EQ(powSAM(-2, 3), -8.0);
}
