// Placing 100, 1,000 and 5,000 map labels (30 to 90 x 14 pixels, each hanging on a 16 x 16
// pixel symbol, wanting a random side of it): anchors spread at random over one 1280 x 720 screen
// (second argument 0: the crowd grows with the count), or over as many screens as there are
// hundreds of labels (second argument 1: the crowd of 100 labels on a screen everywhere).
// Ours: RectangleGradientDescent as the map runs it (400 iterations at most, steps of one degree,
// gradient threshold 0.01, symbols not obstacles), here on the calling thread.
// Peer, on the same labels: a plain greedy placement: each label in turn takes the first of 8
// places touching its symbol (right, left, above, below, then the four diagonals) that meets no
// label placed before, found through a uniform grid of 64-pixel cells; its wanted place when none
// is free.
// Counters: what truly remains afterwards, measured on the final rectangles alike for both:
// overlapping_pairs (rectangles sharing area, not just an edge) and overlap_area (the summed
// areas shared by those pairs, pixels), and initial_pairs / initial_area for the wanted places.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "PlacementGrid.h"

#include "map2d/labels/RectangleGradientDescent.h"

namespace {

using Rect = irr::core::rect<double>;
constexpr double symbol = 16.0;

struct Label {
    double x, y;   // anchor
    double w, h;
    double angle;  // wanted direction, radians clockwise from up
};

double spreadFactor(int count, bool spread) { return spread ? std::sqrt(count / 100.0) : 1.0; }

std::vector<Label> makeLabels(int count, bool spread) {
    std::mt19937 random(20261218u + static_cast<unsigned>(count));
    const double f = spreadFactor(count, spread);
    std::uniform_real_distribution<double> x(0.0, 1280.0 * f), y(0.0, 720.0 * f), w(30.0, 90.0),
        a(0.0, 2 * 3.14159265358979323846);
    std::vector<Label> labels(static_cast<size_t>(count));
    for (Label& l : labels) l = Label{x(random), y(random), w(random), 14.0, a(random)};
    return labels;
}

RectangleGradientDescent::Rectangle toRectangle(const Label& l) {
    RectangleGradientDescent::Rectangle r;
    r.anchor = irr::core::vector2d<double>(l.x, l.y);
    r.size = irr::core::dimension2d<double>(l.w, l.h);
    r.angle = l.angle;
    r.anchorBox = irr::core::dimension2d<double>(symbol, symbol);
    return r;
}

// The i-th place touching the label's symbol.
Rect place(const Label& l, int i) {
    static const double dirs[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    const double cx = l.x + dirs[i][0] * 0.5 * (l.w + symbol);
    const double cy = l.y + dirs[i][1] * 0.5 * (l.h + symbol);
    return Rect(cx - 0.5 * l.w, cy - 0.5 * l.h, cx + 0.5 * l.w, cy + 0.5 * l.h);
}

double shared(const Rect& a, const Rect& b) {
    const double w = std::min(a.LowerRightCorner.X, b.LowerRightCorner.X) - std::max(a.UpperLeftCorner.X, b.UpperLeftCorner.X);
    const double h = std::min(a.LowerRightCorner.Y, b.LowerRightCorner.Y) - std::max(a.UpperLeftCorner.Y, b.UpperLeftCorner.Y);
    return w > 0 && h > 0 ? w * h : 0.0;
}

struct Overlap {
    long pairs = 0;
    double area = 0;
};

// A sweep along x.
Overlap measure(std::vector<Rect> rects) {
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.UpperLeftCorner.X < b.UpperLeftCorner.X; });
    Overlap o;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size() && rects[j].UpperLeftCorner.X < rects[i].LowerRightCorner.X; ++j) {
            const double s = shared(rects[i], rects[j]);
            if (s > 0) {
                ++o.pairs;
                o.area += s;
            }
        }
    return o;
}

std::vector<Rect> wantedPlaces(const std::vector<Label>& labels) {
    std::vector<Rect> rects;
    for (const Label& l : labels) rects.push_back(toRectangle(l).convertToRect());
    return rects;
}

void report(benchmark::State& state, const std::vector<Label>& labels, const std::vector<Rect>& result) {
    const Overlap initial = measure(wantedPlaces(labels));
    const Overlap left = measure(result);
    state.counters["initial_pairs"] = static_cast<double>(initial.pairs);
    state.counters["initial_area"] = initial.area;
    state.counters["overlapping_pairs"] = static_cast<double>(left.pairs);
    state.counters["overlap_area"] = left.area;
}

void BM_GradientDescentLabels(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const double f = spreadFactor(count, state.range(1) != 0);
    const std::vector<Label> labels = makeLabels(count, state.range(1) != 0);
    std::vector<Rect> result;
    long iterations = 0;
    for (auto _ : state) {
        // The map's space limit: three screens around the reference in every direction.
        RectangleGradientDescent rgd(Rect(-3 * 1280.0 * f, -3 * 720.0 * f, 3 * 1280.0 * f, 3 * 720.0 * f));
        for (const Label& l : labels) rgd.addRectangle(toRectangle(l));
        iterations = 0;
        while (iterations < 400 && !rgd.iterate(3.141592654 / 180.0, 0.01, false)) ++iterations;
        state.PauseTiming();
        result.clear();
        for (unsigned i = 0; i < rgd.getRectangleCount(); ++i) result.push_back(rgd.getRectangle(i)->currentRect);
        state.ResumeTiming();
    }
    state.counters["iterations"] = static_cast<double>(iterations);
    report(state, labels, result);
}

void BM_GreedyEightPlaces(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Label> labels = makeLabels(count, state.range(1) != 0);
    const double factor = spreadFactor(count, state.range(1) != 0);
    std::vector<Rect> placed;
    for (auto _ : state) {
        placed.clear();
        PlacementGrid grid(factor);
        for (const Label& l : labels) {
            Rect chosen = toRectangle(l).convertToRect();
            for (int i = 0; i < 8; ++i) {
                const Rect candidate = place(l, i);
                if (grid.isFree(candidate, placed, [](const Rect& a, const Rect& b) { return shared(a, b) > 0; })) {
                    chosen = candidate;
                    break;
                }
            }
            grid.add(chosen, static_cast<int>(placed.size()));
            placed.push_back(chosen);
        }
        benchmark::DoNotOptimize(placed.data());
    }
    report(state, labels, placed);
}

}  // namespace

BENCHMARK(BM_GradientDescentLabels)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreedyEightPlaces)->ArgsProduct({{100, 1000, 5000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
