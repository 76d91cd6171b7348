// Keeping 100, 1,000 and 5,000 text labels (30 to 90 x 14 pixels, each first to the right of its
// anchor) clear of each other: anchors spread at random over one 1280 x 720 screen (second
// argument 0: the crowd grows with the count), or over as many screens as there are hundreds of
// labels (second argument 1: the crowd of 100 labels on a screen everywhere).
// Ours: OverlapPreventer::overlapSolver(5), the airport diagram's solver (every ordered pair per
// pass, corners pushed out, five passes).
// Peer, on the same labels: a plain greedy placement: each label in turn takes the first of 8
// places around its anchor (right, left, above, below, then the four diagonals) that meets no
// label placed before, found through a uniform grid of 64-pixel cells; the first place when none
// is free.
// Counters: overlapping_pairs left afterwards (rectangles sharing area, not just an edge), and
// initial_pairs before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "PlacementGrid.h"

#include "chart/render/OverlapPreventer.h"

namespace {

using Rect = irr::core::rect<double>;

struct Label {
    double x, y;  // anchor
    double w, h;
};

// The side factor of the area the anchors are spread over.
double spreadFactor(int count, bool spread) {
    return spread ? std::sqrt(count / 100.0) : 1.0;
}

std::vector<Label> makeLabels(int count, bool spread) {
    std::mt19937 random(20261217u + static_cast<unsigned>(count));
    const double f = spreadFactor(count, spread);
    std::uniform_real_distribution<double> x(0.0, 1280.0 * f), y(0.0, 720.0 * f), w(30.0, 90.0);
    std::vector<Label> labels(static_cast<size_t>(count));
    for (Label& l : labels) l = Label{x(random), y(random), w(random), 14.0};
    return labels;
}

// The i-th place of a label around its anchor, 4 pixels off it.
Rect place(const Label& l, int i) {
    static const double dirs[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    const double gap = 4.0;
    const double cx = l.x + dirs[i][0] * (0.5 * l.w + gap);
    const double cy = l.y + dirs[i][1] * (0.5 * l.h + gap);
    return Rect(cx - 0.5 * l.w, cy - 0.5 * l.h, cx + 0.5 * l.w, cy + 0.5 * l.h);
}

bool overlap(const Rect& a, const Rect& b) {
    return a.UpperLeftCorner.X < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X &&
           a.UpperLeftCorner.Y < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y;
}

// Pairs sharing area: a sweep along x.
long countOverlaps(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.UpperLeftCorner.X < b.UpperLeftCorner.X; });
    long pairs = 0;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size() && rects[j].UpperLeftCorner.X < rects[i].LowerRightCorner.X; ++j)
            pairs += overlap(rects[i], rects[j]);
    return pairs;
}

std::vector<Rect> initialPlaces(const std::vector<Label>& labels) {
    std::vector<Rect> rects;
    for (const Label& l : labels) rects.push_back(place(l, 0));
    return rects;
}

void BM_OverlapSolver(benchmark::State& state) {
    const std::vector<Label> labels = makeLabels(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<Rect> initial = initialPlaces(labels);
    std::vector<Rect> result;
    for (auto _ : state) {
        OverlapPreventer preventer;
        for (size_t i = 0; i < initial.size(); ++i)
            preventer.emplace_back(initial[i], nullptr, static_cast<int>(i), 1.0);
        preventer.overlapSolver(5);
        benchmark::DoNotOptimize(preventer.front().rect);
        state.PauseTiming();
        result.clear();
        for (const OverlapRecord& r : preventer) result.push_back(r.rect);
        state.ResumeTiming();
    }
    state.counters["initial_pairs"] = static_cast<double>(countOverlaps(initial));
    state.counters["overlapping_pairs"] = static_cast<double>(countOverlaps(result));
}

void BM_GreedyPlacement(benchmark::State& state) {
    const std::vector<Label> labels = makeLabels(static_cast<int>(state.range(0)), state.range(1) != 0);
    const double factor = spreadFactor(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<Rect> placed;
    for (auto _ : state) {
        placed.clear();
        PlacementGrid grid(factor);
        for (const Label& l : labels) {
            Rect chosen = place(l, 0);
            for (int i = 0; i < 8; ++i) {
                const Rect candidate = place(l, i);
                if (grid.isFree(candidate, placed, [](const Rect& a, const Rect& b) { return overlap(a, b); })) {
                    chosen = candidate;
                    break;
                }
            }
            grid.add(chosen, static_cast<int>(placed.size()));
            placed.push_back(chosen);
        }
        benchmark::DoNotOptimize(placed.data());
    }
    state.counters["initial_pairs"] = static_cast<double>(countOverlaps(initialPlaces(labels)));
    state.counters["overlapping_pairs"] = static_cast<double>(countOverlaps(placed));
}

}  // namespace

BENCHMARK(BM_OverlapSolver)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreedyPlacement)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
