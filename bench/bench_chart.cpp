// The chart database over synthetic sub-charts of seeded waypoints and marks (chart fixture
// tool), 10^5 and 10^6 elements clustered over central Europe.
// Peers: loads against a plain read of the same files into memory (the least any loader does);
// vicinity and corridor queries against a brute-force scan of all element positions held in
// memory; element lookups compare a cache hit with a miss that reads the record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "ChartTestContext.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "common/mathUtils.h"
#include "tools/chartfixture/ChartFixture.h"

namespace {

// One application folder with a synthetic sub-chart per size, written once per run.
struct Synthetic {
    // The application folder must exist first, because the sub-chart and data.ini are written into
    // it. The later benchmarks all need these files, so a failed write ends the process.
    explicit Synthetic(int n) : n(n) {
        app = std::make_unique<ChartTestApp>();
        const auto r = chartfixture::writeSubChart(
            chartfixture::syntheticDescription(n, 42, 5.0, 45.0, 15.0, 55.0, "Synthetic", "synthetic"),
            app->dir / "ChartData", "synthetic.sci");
        if (!r.ok) std::abort();
        app->dir.write("data/data.ini", "Vendor = Synthetic\n");
    }
    std::string dataFolder() const { return app->dir / "ChartData/synthetic"; }
    // Each call constructs a new chart over the same files, owned by the caller. The chart is
    // given a raw pointer to the context of app.
    std::unique_ptr<ExtendedChart> load() {
        return std::make_unique<ExtendedChart>(app->context.get(), false, nullptr, 100000, 80);
    }
    int n;
    std::unique_ptr<ChartTestApp> app;
};

// Writes the files for a size on its first request and reuses them afterwards. The map holds
// pointers, so a returned reference stays valid when another size is added.
Synthetic& synthetic(int n) {
    static std::map<int, std::unique_ptr<Synthetic>> made;
    auto& s = made[n];
    if (!s) s = std::make_unique<Synthetic>(n);
    return *s;
}

void BM_FirstLoad(benchmark::State& state) {
    Synthetic& s = synthetic(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Without this file the load has to produce it again, which is what sets a first load
        // apart from a later one. Removing a file that does not exist is no error, so the order of
        // the benchmarks does not matter.
        std::filesystem::remove(s.dataFolder() + "/AreaLeafesAcc.dat");
        state.ResumeTiming();
        auto chart = s.load();
        benchmark::DoNotOptimize(chart.get());
    }
}
BENCHMARK(BM_FirstLoad)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterLoad(benchmark::State& state) {
    Synthetic& s = synthetic(static_cast<int>(state.range(0)));
    // The returned chart is destroyed at once; it is wanted just for the file it leaves behind.
    s.load();  // the static data file exists from here on
    for (auto _ : state) {
        auto chart = s.load();
        benchmark::DoNotOptimize(chart.get());
    }
}
BENCHMARK(BM_LaterLoad)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_RawReadPeer(benchmark::State& state) {
    Synthetic& s = synthetic(static_cast<int>(state.range(0)));
    // Makes sure AreaLeafesAcc.dat is there to be read. A file that cannot be opened would simply
    // add 0 bytes to the total.
    s.load();
    for (auto _ : state) {
        size_t total = 0;
        for (const char* f : {"ElementOffsets.dat", "Elements.dat", "AreaLeafes.dat", "AreaLeafesAcc.dat", "Names.dat"}) {
            std::ifstream in(s.dataFolder() + "/" + f, std::ios::binary);
            // The parentheses around the first argument keep this from being parsed as a function
            // declaration.
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawReadPeer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct Loaded {
    Loaded() : s(synthetic(1000000)), chart(s.load()) {
        for (int i = 0; i < s.n; ++i) {
            IChartElement* e = chart->getChartElement(i);
            // A default position is stored for an element that cannot be had, so the index in
            // positions remains the element id.
            positions.push_back(e != nullptr ? e->getPosition() : ChartPosition{});
        }
        // Drops the elements cached by the loop above, so the queries do not start with a cache
        // filled by this setup.
        chart->deleteCache();
    }
    // Must stay declared before chart, because members are initialised in this order and chart is
    // loaded through s.
    Synthetic& s;
    std::unique_ptr<ExtendedChart> chart;
    std::vector<ChartPosition> positions;
};

Loaded& loaded() {
    // The constructor calls synthetic(), whose static map is therefore complete before this object
    // is. Statics are destroyed in reverse order, so the chart goes before the application folder
    // and context it was loaded with.
    static Loaded l;
    return l;
}

const ChartPosition centre{10.0, 50.0};

void BM_Vicinity(benchmark::State& state) {
    Loaded& l = loaded();
    const bool airportsOnly = state.range(1) != 0;
    size_t found = 0;
    for (auto _ : state) found = l.chart->findChartElementsInVicinity(centre, static_cast<double>(state.range(0)),
                                                                        airportsOnly, true).size();
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Vicinity)->Args({5, 0})->Args({50, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);

void BM_VicinityBruteForcePeer(benchmark::State& state) {
    Loaded& l = loaded();
    // Nautical miles to metres: 5 becomes 9,260 and 50 becomes 92,600.
    const double radius = static_cast<double>(state.range(0)) * 1852.0;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // Adds 1 for each position in range, the border included. The peer just counts and builds
        // no list of ids.
        for (const ChartPosition& p : l.positions) found += calcDistance2(centre, p) <= radius;
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_VicinityBruteForcePeer)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Corridor20NM(benchmark::State& state) {
    Loaded& l = loaded();
    size_t found = 0;
    for (auto _ : state) {
        std::map<int, IChartElementSource::CorridorDistances> out;
        l.chart->findChartElementsInCartesianCorridor(out, {6.0, 46.0}, {14.0, 54.0}, 20.0, nullptr);
        found = out.size();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Corridor20NM)->Unit(benchmark::kMillisecond);

// Peer: every position projected on the leg in a local plane, kept when inside the 20 NM band.
void BM_CorridorBruteForcePeer(benchmark::State& state) {
    Loaded& l = loaded();
    const ChartPosition from{6.0, 46.0}, to{14.0, 54.0};
    // Shrinks longitude differences to the scale of latitude at 50 degrees, the middle of the leg.
    // The factor is about 0.643, so the 8 by 8 degree leg becomes 5.14 by 8, with a length of 9.51
    // degrees or some 571 NM.
    const double k = std::cos(50.0 * M_PI / 180.0);
    const double ax = (to.longitude - from.longitude) * k, ay = to.latitude - from.latitude;
    const double len = std::sqrt(ax * ax + ay * ay);
    // One nautical mile is a minute of latitude, so the half width of 10 NM is 10/60 of a degree.
    const double half = 10.0 / 60.0;
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const ChartPosition& p : l.positions) {
            const double px = (p.longitude - from.longitude) * k, py = p.latitude - from.latitude;
            // Dot and cross product with the leg, divided by its length, give the distances along
            // and across. The point (10, 50) yields 4.755 along, half the leg, and 0 across, so it
            // counts.
            const double along = (px * ax + py * ay) / len, across = std::fabs(px * ay - py * ax) / len;
            found += along >= 0 && along < len && across < half;
        }
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_CorridorBruteForcePeer)->Unit(benchmark::kMillisecond);

void BM_GetChartElementHit(benchmark::State& state) {
    Loaded& l = loaded();
    // Brings the element into the cache before timing starts, so the timed calls are answered from
    // there.
    l.chart->getChartElement(12345);
    for (auto _ : state) benchmark::DoNotOptimize(l.chart->getChartElement(12345));
}
BENCHMARK(BM_GetChartElementHit);

// A miss reads the record: the cache is emptied before each lookup (outside the timing).
void BM_GetChartElementMiss(benchmark::State& state) {
    Loaded& l = loaded();
    int id = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.chart->deleteCache();
        // 7919 shares no factor with 10^6, so every id comes up once before any repeats. The
        // sequence runs 7919, 15838 and so on, and wraps from 997,794 to 5,713, which keeps
        // successive records far apart.
        id = (id + 7919) % l.s.n;
        state.ResumeTiming();
        benchmark::DoNotOptimize(l.chart->getChartElement(id));
    }
}
BENCHMARK(BM_GetChartElementMiss);

}  // namespace

BENCHMARK_MAIN();
