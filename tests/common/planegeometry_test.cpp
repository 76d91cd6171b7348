/*
 * Tests the integer and float geometry helpers and the table that pairs localizer with glide path
 * frequencies. Most tests walk a table of inputs and expected results. The clipping tests go
 * further: ComputeOutCode is checked on its own first and then serves to judge what clipline
 * returns for thousands of generated segments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "common/flightMath.h"

using irr::core::rect;
using irr::core::vector2df;

namespace {
rect<irr::s32> R(int x1, int y1, int x2, int y2) {
    return rect<irr::s32>(x1, y1, x2, y2);
}
}  // namespace

TEST(PlaneGeometry, SquaresAndAspectRatios) {
    EXPECT_EQ(makeQuadratic(R(0, 0, 200, 100)), R(50, 0, 150, 100));
    // The surplus height of 201 is halved to 100 and taken off both ends, so the result is 100
    // wide but 101 high.
    EXPECT_EQ(makeQuadratic(R(10, 20, 110, 321)), R(10, 120, 110, 221));
    EXPECT_EQ(makeQuadratic(R(5, 5, 5, 5)), R(5, 5, 5, 5));

    struct Case {
        rect<irr::s32> in;
        float ratio;
        rect<irr::s32> out;
    } cases[] = {
        {R(0, 0, 200, 100), 1.0f, R(50, 0, 150, 100)},
        {R(0, 0, 200, 100), 4.0f, R(0, 25, 200, 75)},
        {R(0, 0, 200, 100), 2.0f, R(0, 0, 200, 100)},
        // Window sizes of the start-up: 16:9 inside nine tenths of common desktops.
        {R(0, 0, 1728, 972), 16.0f / 9.0f, R(0, 0, 1728, 972)},    // 1920 x 1080 -> 1728 x 972
        {R(0, 0, 1152, 921), 16.0f / 9.0f, R(0, 136, 1152, 784)},  // 1280 x 1024 -> 1152 x 648
        {R(0, 0, 1229, 691), 16.0f / 9.0f, R(0, 0, 1228, 691)},    // 1366 x 768 -> 1228 x 691
    };
    for (const Case& c : cases) {
        EXPECT_EQ(makeXic(c.in, c.ratio), c.out) << c.ratio << " " << c.in.getWidth() << "x" << c.in.getHeight();
    }
    // A ratio from an empty texture (0/0) gives an empty rectangle, not an undefined cast.
    const rect<irr::s32> empty = makeXic(R(0, 0, 200, 100), std::nanf(""));
    EXPECT_EQ(empty.getHeight(), 0);
}

TEST(PlaneGeometry, PointInTriangle) {
    // The triangle is tested in both corner orders, since the result must not depend on the
    // winding. Points on an edge or corner count as outside, and so does a point closer to an edge
    // than the tolerance: 0.000005 is out, 0.001 is in.
    const vector2df a(0, 0), b(10, 0), c(0, 10);
    struct Case {
        vector2df p;
        bool inside;
    } cases[] = {
        {{2, 2}, true},      {{6, 6}, false},  {{5, 5}, false},                            // on the hypotenuse
        {{0, 0}, false},     {{10, 0}, false}, {{-1, 2}, false}, {{1, 0.000005f}, false},  // within the edge tolerance
        {{1, 0.001f}, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(isPointInTriangle(k.p, a, b, c), k.inside) << k.p.X << "," << k.p.Y;
        EXPECT_EQ(isPointInTriangle(k.p, a, c, b), k.inside) << "clockwise " << k.p.X << "," << k.p.Y;
    }
    // Three corners on one line enclose nothing, so neither a corner itself nor a point off the
    // line is inside.
    EXPECT_FALSE(isPointInTriangle(vector2df(5, 5), vector2df(0, 0), vector2df(5, 5), vector2df(10, 10)));
    EXPECT_FALSE(isPointInTriangle(vector2df(2, 3), vector2df(0, 0), vector2df(5, 5), vector2df(10, 10)));
}

TEST(PlaneGeometry, OutCodes) {
    struct Case {
        // The code is a sum of bits: 1 left, 2 right, 4 below the smallest y, 8 above the largest
        // y. The limits belong to the inside, so (100, 50) gives 0, while (-5, 60) gives 1 + 8 =
        // 9.
        int x, y, code;
    } cases[] = {{50, 25, 0}, {0, 0, 0},   {100, 50, 0}, {-1, 25, 1},   {101, 25, 2},
                 {50, -1, 4}, {50, 51, 8}, {-1, -1, 5},  {101, 51, 10}, {-5, 60, 9}};
    for (const Case& c : cases) EXPECT_EQ(ComputeOutCode(c.x, c.y, 0, 100, 0, 50), c.code) << c.x << "," << c.y;
}

TEST(PlaneGeometry, ClipLineTable) {
    // The last four numbers are compared only when the line is visible. On a rejected line one end
    // may already have been moved, so its coordinates carry no promise.
    struct Case {
        int x0, y0, x1, y1;
        bool visible;
        int cx0, cy0, cx1, cy1;
    } cases[] = {
        {-10, 10, -5, 40, false, -10, 10, -5, 40},  // wholly left
        {-50, 25, 150, 25, true, 0, 25, 100, 25},
        {30, -20, 30, 80, true, 30, 0, 30, 50},
        {-50, 0, 150, 50, true, 0, 12, 100, 37},  // integer intersections truncate
        {10, 10, 90, 40, true, 10, 10, 90, 40},   // inside: unchanged
        {-10, 45, 10, 65, false, 0, 55, 10, 65},  // passes above the corner
        // Far off screen: the products exceed 32 bits.
        {-1000000, -1000000, 1000000, 1000000, true, 0, 0, 50, 50},
        {-2000000000, 25, 2000000000, 25, true, 0, 25, 100, 25},
    };
    for (const Case& c : cases) {
        // clipline changes its first four arguments in place, so it gets copies and the table
        // stays intact.
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        EXPECT_EQ(clipline(x0, y0, x1, y1, 0, 100, 0, 50), c.visible);
        if (c.visible) {
            EXPECT_EQ(x0, c.cx0);
            EXPECT_EQ(y0, c.cy0);
            EXPECT_EQ(x1, c.cx1);
            EXPECT_EQ(y1, c.cy1);
        }
    }
}

// Random segments of any size: a visible result always lies in the rectangle, and a segment
// with an end inside is always visible.
TEST(PlaneGeometry, ClipLineProperties) {
    // The fixed start value makes each run produce the same segments, so a failure can be
    // repeated.
    uint64_t state = 0x9e3779b97f4a7c15ull;
    // Unsigned overflow wraps by definition, which the generator relies on. The shift keeps the
    // upper 31 bits, as the low bits of such a generator repeat quickly. The modulus is formed in
    // 64 bits because 2 * 2000000000 + 1 exceeds an int, and the result stays within -range to
    // range.
    auto next = [&state](int range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>(static_cast<int64_t>(state >> 33) % (2 * int64_t(range) + 1) - range);
    };
    for (int i = 0; i < 20000; ++i) {
        // The three sizes take turns: segments near the rectangle, ones well beyond it, and ones
        // close to the limits of int.
        const int range = (i % 3 == 0) ? 200 : (i % 3 == 1 ? 100000 : 2000000000);
        const int x0 = next(range), y0 = next(range), x1 = next(range), y1 = next(range);
        // The copies get clipped, while the original ends stay available for the failure message.
        int a = x0, b = y0, c = x1, d = y1;
        const bool endInside = ComputeOutCode(x0, y0, -300, 400, -100, 150) == 0;
        const bool visible = clipline(a, b, c, d, -300, 400, -100, 150);
        if (endInside) {
            ASSERT_TRUE(visible) << x0 << "," << y0 << " " << x1 << "," << y1;
        }
        // An invisible result is accepted without a further check unless the first end was inside.
        // Truncated intersections must still land within the limits, so both ends need code 0.
        if (visible) {
            ASSERT_EQ(ComputeOutCode(a, b, -300, 400, -100, 150), 0);
            ASSERT_EQ(ComputeOutCode(c, d, -300, 400, -100, 150), 0);
        }
    }
}

// The ILS channel pairing of ICAO Annex 10, Volume I (localizer MHz -> glide path MHz), typed in
// from the Annex rather than from the program's table.
TEST(IlsPairing, IcaoTable) {
    struct Pair {
        double localizer, glidePath;
    } table[] = {
        {108.10, 334.70}, {108.15, 334.55}, {108.30, 334.10}, {108.35, 333.95}, {108.50, 329.90}, {108.55, 329.75},
        {108.70, 330.50}, {108.75, 330.35}, {108.90, 329.30}, {108.95, 329.15}, {109.10, 331.40}, {109.15, 331.25},
        {109.30, 332.00}, {109.35, 331.85}, {109.50, 332.60}, {109.55, 332.45}, {109.70, 333.20}, {109.75, 333.05},
        {109.90, 333.80}, {109.95, 333.65}, {110.10, 334.40}, {110.15, 334.25}, {110.30, 335.00}, {110.35, 334.85},
        {110.50, 329.60}, {110.55, 329.45}, {110.70, 330.20}, {110.75, 330.05}, {110.90, 330.80}, {110.95, 330.65},
        {111.10, 331.70}, {111.15, 331.55}, {111.30, 332.30}, {111.35, 332.15}, {111.50, 332.90}, {111.55, 332.75},
        {111.70, 333.50}, {111.75, 333.35}, {111.90, 331.10}, {111.95, 330.95},
    };
    std::set<uint64_t> glidePaths;
    for (const Pair& p : table) {
        // Adding 0.5 rounds to whole kHz, since a value such as 108.15 has no exact binary form
        // and a plain cast could end up 1 kHz low. Multiplying by 1000 then gives Hz, for example
        // 108150000.
        const uint64_t loc = static_cast<uint64_t>(p.localizer * 1000 + 0.5) * 1000;
        const uint64_t gs = static_cast<uint64_t>(p.glidePath * 1000 + 0.5) * 1000;
        EXPECT_EQ(getGlideSlopeFrequency(loc), gs) << loc;
        EXPECT_EQ(getGlideSlopeFrequency(loc + 999), gs) << loc;  // the kHz value is truncated
        // One kHz higher there is no pair: the lookup wants the exact channel and does not take
        // the nearest one.
        EXPECT_EQ(getGlideSlopeFrequency(loc + 1000), 0u) << loc;
        glidePaths.insert(gs);
    }
    // The 40 glide paths are exactly the 150 kHz channels from 329.15 to 335.00 MHz.
    ASSERT_EQ(glidePaths.size(), 40u);
    uint64_t expected = 329150000;
    for (uint64_t gs : glidePaths) {
        EXPECT_EQ(gs, expected);
        expected += 150000;
    }
}

TEST(IlsPairing, UnpairedFrequencies) {
    // The list mixes unpaired channels with values of the wrong kind. 334700000 is itself a glide
    // path, so the lookup works in one direction only, and the last two values are far beyond the
    // band.
    for (uint64_t hz : {uint64_t(0), uint64_t(999), uint64_t(108000000), uint64_t(108050000), uint64_t(108200000),
                        uint64_t(109000000), uint64_t(112100000), uint64_t(117950000), uint64_t(334700000),
                        uint64_t(108100000000ull), ~uint64_t(0)})
        EXPECT_EQ(getGlideSlopeFrequency(hz), 0u) << hz;
    EXPECT_EQ(getGlideSlopeFrequency(109500000), 332600000u);
    EXPECT_EQ(getGlideSlopeFrequency(109500999), 332600000u);
    // One Hz below the channel truncates to 109499 kHz, which has no pair. Rounding would wrongly
    // find 109500.
    EXPECT_EQ(getGlideSlopeFrequency(109499999), 0u);
}
