// The map's label step against the optimiser's worker thread: queueing while a run is active, a
// turn and a new pass aborting a run, and leaving with a run active. Also built into the
// ThreadSanitizer test program, which reports any access to the rectangles that the worker and
// the map make without ordering.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "Map2DLabelsKit.h"
#include "map2d/Map2D.h"

namespace {

// A map without a device: only symbol labels, which need no font.
struct Map2DLabelsThreadTest : ::testing::Test {
    Map2DLabelsThreadTest() {
        map.screenWidth = 1280;
        map.screenHeight = 720;
        map.setView(ChartPosition{9.1, 48.52}, 0.1, 800, 600);
        map.passComplete = true;
        map.viewMode = Map2D::TRACK_UP;
        guard = std::make_unique<LabelsOptimizerGuard>(map);
    }
    // n symbols of 60 x 20 pixels crowded round the aircraft, so the optimiser has work.
    void crowd(int n) {
        std::uniform_real_distribution<double> lon(9.095, 9.105), lat(48.517, 48.523), angle(0.0, 360.0);
        for (int i = 0; i < n; ++i)
            map.addRGDCallback(&symbols, next++, ChartPosition{lon(random), lat(random)}, angle(random), 12.0, 12.0,
                               irr::core::dimension2d<unsigned>(60, 20));
    }
    const irr::core::rect<int> panel{0, 0, 800, 600};
    std::mt19937 random{27};
    long next = 0;
    LabelsRecordingCallback symbols;
    Map2D map{nullptr};
    std::unique_ptr<LabelsOptimizerGuard> guard;
};

}  // namespace

TEST_F(Map2DLabelsThreadTest, LabelsQueuedDuringARunKeepTheirPlace) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        map.clearLabels();
        crowd(50);
        map.renderLabels(panel);  // starts the run
        ASSERT_TRUE(map.labelResultPending);
        // Queued while the run may still be active: without a rectangle when it is.
        const size_t before = map.labels.size();
        crowd(10);
        std::vector<ChartPosition> initial;
        std::vector<bool> linked;
        auto it = map.labels.begin();
        std::advance(it, before);
        for (; it != map.labels.end(); ++it) {
            initial.push_back(it->placedPosition);
            linked.push_back(it->rectangle != nullptr);
        }
        labelsRunUntilTakenOver(map, panel);
        it = map.labels.begin();
        std::advance(it, before);
        for (size_t i = 0; i < initial.size(); ++i, ++it) {
            if (linked[i]) continue;
            EXPECT_EQ(it->placedPosition.longitude, initial[i].longitude);
            EXPECT_EQ(it->placedPosition.latitude, initial[i].latitude);
        }
    }
}

TEST_F(Map2DLabelsThreadTest, TurningAndNewPassesAbortRunningRuns) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        crowd(60);
        map.renderLabels(panel);  // a run
        map.topTrack += 7.0;      // turned: aborts it and rebuilds every rectangle
        map.renderLabels(panel);
        EXPECT_FALSE(map.labelOptimizer->isRunning());
        EXPECT_EQ(map.labelOptimizer->getRectangleGradientDescent().getRectangleCount(), map.labels.size());
        map.renderLabels(panel);  // the next run
        if (round % 2 == 0) {
            map.clearLabels();  // a new pass aborts it
            EXPECT_TRUE(map.labels.empty());
        } else {
            labelsRunUntilTakenOver(map, panel);
        }
    }
    crowd(80);
    map.renderLabels(panel);
    // Leaving now: the optimiser is stopped before the labels go.
}
