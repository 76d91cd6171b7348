#pragma once
// What the map label tests share: the map's label optimiser when the map under test has none, a
// callback label that records its draws, and polling the optimiser until the map has taken its
// result over.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"

// Gives the map an optimiser over its space limit unless it made one itself; frees only its own.
class LabelsOptimizerGuard {
public:
    explicit LabelsOptimizerGuard(Map2D& map) : map(map) {
        if (map.labelOptimizer != nullptr) return;
        const double w = map.screenWidth, h = map.screenHeight;
        map.labelOptimizer = new ConcurrentRectangleGradientDescent(irr::core::rect<double>(-3 * w, -3 * h, 3 * w, 3 * h));
        owned = true;
    }
    ~LabelsOptimizerGuard() {
        if (!owned) return;
        delete map.labelOptimizer;
        map.labelOptimizer = nullptr;
    }
    LabelsOptimizerGuard(const LabelsOptimizerGuard&) = delete;
    LabelsOptimizerGuard& operator=(const LabelsOptimizerGuard&) = delete;

private:
    Map2D& map;
    bool owned = false;
};

struct LabelsRecordingCallback : Map2D::IRGDCallback {
    void render(const Map2D::RGDContent& label, Map2D*, const irr::core::rect<int>* clip) override {
        drawn.push_back(label.id);
        if (clip != nullptr) lastClip = *clip;
    }
    std::vector<long> drawn;
    irr::core::rect<int> lastClip;
};

// Runs the frame's label step until the optimiser's result is taken over (or fails the test).
inline void labelsRunUntilTakenOver(Map2D& map, const irr::core::rect<int>& panel) {
    // The optimiser runs for maps drawn through render targets (the null device has none).
    map.useRTT = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    map.renderLabels(panel);
    while (map.labelResultPending || map.labelsDirty) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the optimiser did not finish";
        std::this_thread::yield();
        map.renderLabels(panel);
    }
}
