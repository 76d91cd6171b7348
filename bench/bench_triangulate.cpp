// Ear clipping of star-shaped and noisy-circle polygons of 100, 1,000 and 5,000 corners, per
// corner. Peer: a fan triangulation of the same corners (correct only for convex outlines),
// the least work any triangulation must do, so the ratio shows what finding ears costs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/Triangulate.h"

namespace {

using Contour = Triangulate::Contour;

Contour makeStar(int n) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        const float r = (i % 2) ? 600.0f : 1000.0f;
        const float a = float(i) * 6.2831853f / float(n);
        c.push_back(irr::core::vector2df(r * std::cos(a), r * std::sin(a)));
    }
    return c;
}

Contour makeNoisyCircle(int n) {
    Contour c;
    uint32_t s = 7;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const float r = 1000.0f + float(s >> 24) * 0.5f;  // up to 13 % noise in the radius
        const float a = float(i) * 6.2831853f / float(n);
        c.push_back(irr::core::vector2df(r * std::cos(a), r * std::sin(a)));
    }
    return c;
}

template <Contour (*Make)(int)>
void BM_EarClipping(benchmark::State& state) {
    const Contour poly = Make(int(state.range(0)));
    Contour result;
    result.reallocate(3 * poly.size());
    for (auto _ : state) {
        result.set_used(0);
        benchmark::DoNotOptimize(Triangulate::Process(poly, result));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <Contour (*Make)(int)>
void BM_PeerFan(benchmark::State& state) {
    const Contour poly = Make(int(state.range(0)));
    Contour result;
    result.reallocate(3 * poly.size());
    for (auto _ : state) {
        result.set_used(0);
        for (unsigned i = 1; i + 1 < poly.size(); ++i) {
            result.push_back(poly[0]);
            result.push_back(poly[i]);
            result.push_back(poly[i + 1]);
        }
        benchmark::DoNotOptimize(result.pointer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK_TEMPLATE(BM_EarClipping, makeStar)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_EarClipping, makeNoisyCircle)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PeerFan, makeStar)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
