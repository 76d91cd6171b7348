// Cost per call of the local projection and of courses and distances between positions.
// Peer: a plain haversine distance and initial-course formula on the same sphere, the usual
// textbook way to get the same two numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/mathUtils.h"

namespace {

// Positions are in degrees while std::sin and std::cos take radians, so the peer formulas multiply
// by this on the way in and the course divides by it on the way out.
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// Pairs spread over the globe plus close pairs that take the flat branch.
std::vector<ChartPosition> makePositions() {
    std::vector<ChartPosition> out;
    // The fixed seed gives the same positions on every run, so timings of different runs compare
    // like with like.
    uint32_t s = 12345;
    auto next = [&s]() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        s = s * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 give a value from 0 up to but not including 1.
        return double(s >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 1024; ++i) {
        const ChartPosition a{next() * 360.0 - 180.0, next() * 170.0 - 85.0};
        out.push_back(a);
        // Odd rounds add a neighbour 0.01 degrees away on both axes, even rounds an unrelated
        // position. Either way a round appends exactly two entries, so pairs start at even
        // indices.
        if (i % 2)
            out.push_back(ChartPosition{a.longitude + 0.01, a.latitude + 0.01});
        else
            out.push_back(ChartPosition{next() * 360.0 - 180.0, next() * 170.0 - 85.0});
    }
    return out;
}

const std::vector<ChartPosition>& positions() {
    static const std::vector<ChartPosition> p = makePositions();
    return p;
}

double haversineDistance(const ChartPosition& a, const ChartPosition& b) {
    const double dLat = (b.latitude - a.latitude) * kRadPerDeg;
    const double dLon = (b.longitude - a.longitude) * kRadPerDeg;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadPerDeg) *
                                                                   std::cos(b.latitude * kRadPerDeg) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // One degree of latitude along a meridian gives h of about 0.0000762 and a result of about
    // 111195 m.
    return 2.0 * 6371000.785 * std::asin(std::sqrt(h));
}

double haversineCourse(const ChartPosition& a, const ChartPosition& b) {
    const double phi1 = a.latitude * kRadPerDeg, phi2 = b.latitude * kRadPerDeg;
    const double dLon = (b.longitude - a.longitude) * kRadPerDeg;
    const double y = std::sin(dLon) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLon);
    // atan2 yields -180 to 180 degrees; adding 360 before fmod brings that into 0 to below 360.
    // Due west along the equator: -90 becomes 270.
    return std::fmod(std::atan2(y, x) / kRadPerDeg + 360.0, 360.0);
}

template <class F>
void runPairs(benchmark::State& state, F f) {
    // Fetched before the loop, so building the table on first use is not timed.
    const std::vector<ChartPosition>& p = positions();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(p[i], p[i + 1]));
        // With 2048 entries i runs 0, 2, ... 2046 and back to 0, so p[i + 1] stays in range.
        i = (i + 2) % p.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Projection(benchmark::State& state) {
    runPairs(state, [](const ChartPosition& a, const ChartPosition& b) {
        return ChartPosition2Vector3df64(a, b, 0.0, 10000.0);
    });
}
void BM_InverseProjection(benchmark::State& state) {
    // The second position is ignored: the offset is constant and only the origin varies.
    runPairs(state, [](const ChartPosition& a, const ChartPosition&) {
        return Vector3df642ChartPosition(a, irr::core::vector3d<irr::f64>(1234.5, 0, -678.9));
    });
}
void BM_calcDistance2(benchmark::State& state) {
    runPairs(state, calcDistance2);
}
void BM_calcBearing2(benchmark::State& state) {
    runPairs(state, calcBearing2);
}
void BM_PeerHaversineDistance(benchmark::State& state) {
    runPairs(state, haversineDistance);
}
void BM_PeerHaversineCourse(benchmark::State& state) {
    runPairs(state, haversineCourse);
}

}  // namespace

BENCHMARK(BM_Projection);
BENCHMARK(BM_InverseProjection);
// Each peer is registered right after the function it is measured against, which puts the two side
// by side in the results.
BENCHMARK(BM_calcDistance2);
BENCHMARK(BM_PeerHaversineDistance);
BENCHMARK(BM_calcBearing2);
BENCHMARK(BM_PeerHaversineCourse);

BENCHMARK_MAIN();
