#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "common/timing.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"

namespace {
using Rect = irr::core::rect<double>;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

void addCluster(RectangleGradientDescent& rgd) {
    for (int i = 0; i < 6; ++i) {
        RectangleGradientDescent::Rectangle r;
        r.anchor = irr::core::vector2d<double>(100.0 + 7 * i, 100.0 + 3 * i);
        r.size = irr::core::dimension2d<double>(60, 12);
        r.angle = 0.1 * i;
        r.anchorBox = irr::core::dimension2d<double>(8, 8);
        rgd.addRectangle(r);
    }
}

// Labels far apart: nothing overlaps, so with a negative threshold each turns by exactly half a
// step per iteration.
void addScattered(RectangleGradientDescent& rgd) {
    for (int i = 0; i < 4; ++i) {
        RectangleGradientDescent::Rectangle r;
        r.anchor = irr::core::vector2d<double>(-2000.0 + 1000 * i, 500.0 * i);
        r.size = irr::core::dimension2d<double>(60, 12);
        r.anchorBox = irr::core::dimension2d<double>(8, 8);
        rgd.addRectangle(r);
    }
}

std::vector<double> angles(const RectangleGradientDescent& rgd) {
    std::vector<double> out;
    for (unsigned i = 0; i < rgd.getRectangleCount(); ++i) out.push_back(rgd.getRectangle(i)->angle);
    return out;
}

// Polls as the map does, once per "frame"; fails the test instead of hanging when the run does
// not end within a generous real-time bound.
bool waitUntilIdle(ConcurrentRectangleGradientDescent& crgd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (crgd.isRunning()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Thresholds below zero never converge, so the run goes on until it is aborted, runs out of time
// or of iterations.
constexpr double kNeverConverges = -1;
}  // namespace

// The worker's run hands back exactly what the same run on this thread produces, and a new run
// starts from where the last one left the angles.
TEST(ConcurrentLabelOptimizer, RunMatchesTheSameRunOnThisThread) {
    RectangleGradientDescent reference(Rect(-3000, -3000, 3000, 3000));
    addCluster(reference);
    const bool converged = reference.optimize(400, kDegree, 0.01, true);

    ConcurrentRectangleGradientDescent crgd(Rect(-3000, -3000, 3000, 3000));
    addCluster(crgd.getRectangleGradientDescent());
    ASSERT_TRUE(crgd.start(400, kDegree, 0.01, true, 15));
    ASSERT_TRUE(waitUntilIdle(crgd));
    EXPECT_EQ(angles(crgd.getRectangleGradientDescent()), angles(reference));

    if (converged) {
        ASSERT_TRUE(crgd.start(400, kDegree, 0.01, true, 15));
        ASSERT_TRUE(waitUntilIdle(crgd));
        EXPECT_EQ(angles(crgd.getRectangleGradientDescent()), angles(reference));
    }
}

TEST(ConcurrentLabelOptimizer, ZeroIterationsEndAtOnceAndSaySo) {
    ConcurrentRectangleGradientDescent crgd(Rect(-3000, -3000, 3000, 3000));
    addCluster(crgd.getRectangleGradientDescent());
    const std::vector<double> before = angles(crgd.getRectangleGradientDescent());
    crgd.abort();  // idle: returns at once
    testing::internal::CaptureStdout();
    ASSERT_TRUE(crgd.start(0, kDegree, 0.01, true, 15));
    const bool ended = waitUntilIdle(crgd);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(out, "CRGD finished\n");
    EXPECT_EQ(angles(crgd.getRectangleGradientDescent()), before);
    EXPECT_FALSE(crgd.isRunning());
}

// While a run is active a second request is refused and leaves the run alone; abort stops it at
// the end of an iteration, after which the entries are the GUI thread's again and a new run can
// start.
TEST(ConcurrentLabelOptimizer, SecondStartIsRefusedAndAbortStopsTheRun) {
    ConcurrentRectangleGradientDescent crgd(Rect(-3000, -3000, 3000, 3000));
    addScattered(crgd.getRectangleGradientDescent());
    const std::vector<double> before = angles(crgd.getRectangleGradientDescent());
    ASSERT_TRUE(crgd.start(UINT_MAX, kDegree, kNeverConverges, false, 1e9));
    EXPECT_TRUE(crgd.isRunning());
    EXPECT_FALSE(crgd.start(0, kDegree, 0.01, false, 0));
    EXPECT_TRUE(crgd.isRunning());
    crgd.abort();
    EXPECT_FALSE(crgd.isRunning());
    const std::vector<double> after = angles(crgd.getRectangleGradientDescent());
    ASSERT_EQ(after.size(), before.size());
    // At least one whole iteration ran; every entry turned by the same number of half steps.
    const double turned = after[0] - before[0];
    EXPECT_GE(turned, kDegree / 2 - 1e-12);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i] - before[i], turned, 1e-9);

    ASSERT_TRUE(crgd.start(3, kDegree, kNeverConverges, false, 1e9));
    ASSERT_TRUE(waitUntilIdle(crgd));
    EXPECT_NEAR(angles(crgd.getRectangleGradientDescent())[0] - after[0], 3 * kDegree / 2, 1e-9);
}

TEST(ConcurrentLabelOptimizer, DestroyingDuringARunWaitsForTheWorker) {
    for (int round = 0; round < 3; ++round) {
        auto crgd = std::make_unique<ConcurrentRectangleGradientDescent>(Rect(-3000, -3000, 3000, 3000));
        addCluster(crgd->getRectangleGradientDescent());
        ASSERT_TRUE(crgd->start(UINT_MAX, kDegree, kNeverConverges, true, 1e9));
        crgd.reset();  // must not return while the worker still uses the object
    }
    // The one pooled worker is free again for the next map.
    ConcurrentRectangleGradientDescent next(Rect(-3000, -3000, 3000, 3000));
    ASSERT_TRUE(next.start(1, kDegree, 0.01, false, 15));
    EXPECT_TRUE(waitUntilIdle(next));
}

// The time limit is checked between iterations on the program's clock: a run that would go on for
// ever ends once 15 seconds of (test) time have passed since it began.
TEST(ConcurrentLabelOptimizer, TimeLimitEndsARun) {
    ManualClock clock;
    ScopedClock scoped(clock);
    ConcurrentRectangleGradientDescent crgd(Rect(-3000, -3000, 3000, 3000));
    addCluster(crgd.getRectangleGradientDescent());
    ASSERT_TRUE(crgd.start(UINT_MAX, kDegree, kNeverConverges, false, 15));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (crgd.isRunning() && std::chrono::steady_clock::now() < deadline) {
        clock.advanceSecs(1);
        std::this_thread::yield();
    }
    EXPECT_FALSE(crgd.isRunning());
}
