// Entering the IATA codes into the demo chart's name search at load: the chart loaded with the
// code table and without it (the difference is the codes' step, but lies within the noise of a
// whole load on a busy machine), and the step's two halves alone: one search per pair of the
// table for its airport, and the codes entered into a name trie.
// Peer: the loading screen's minimum time (4 s), which the start shows anyway; the aim is under
// 50 ms for the codes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChartTestContext.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/area/Trie.h"
#include "weather/AirportCodes.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<ChartTestApp> freshApp(bool withCodes) {
    auto app = std::make_unique<ChartTestApp>();
    app->dir.write("data/data.ini", "Vendor = Vantora\n");
    const std::string source = testpaths::sourceDir() + "/data/demo/chart";
    fs::copy(source + "/demo.sci", app->dir / "ChartData/demo.sci");
    fs::copy(source + "/demo", app->dir / "ChartData/demo", fs::copy_options::recursive);
    if (withCodes)
        app->context->airportCodeTable = []() -> const std::map<std::string, std::string>& { return iata2icao; };
    return app;
}

void load(benchmark::State& state, bool withCodes) {
    for (auto _ : state) {
        state.PauseTiming();
        auto app = freshApp(withCodes);
        state.ResumeTiming();
        auto chart = std::make_unique<ExtendedChart>(app->context.get(), true, nullptr, 100000, 80);
        state.PauseTiming();
        chart.reset();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["codes"] = withCodes ? static_cast<double>(iata2icao.size()) : 0.0;
}

void BM_DemoChartLoadWithIataCodes(benchmark::State& state) {
    load(state, true);
}
BENCHMARK(BM_DemoChartLoadWithIataCodes)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_DemoChartLoadWithoutIataCodes(benchmark::State& state) {
    load(state, false);
}
BENCHMARK(BM_DemoChartLoadWithoutIataCodes)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_IataLookupsOnly(benchmark::State& state) {
    auto app = freshApp(false);
    ExtendedChart chart(app->context.get(), true, nullptr, 100000, 80);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& [iata, icao] : iata2icao) found += chart.getMatchingChartElements(icao, 1).empty() ? 0 : 1;
    }
    state.counters["codes"] = static_cast<double>(iata2icao.size());
    state.counters["found"] = found;
}
BENCHMARK(BM_IataLookupsOnly)->Unit(benchmark::kMillisecond);

// The step's other half: the codes entered into a name trie of their own.
void BM_IataTrieInsertsOnly(benchmark::State& state) {
    std::vector<std::pair<std::string, int>> pairs;
    int id = 0;
    for (const auto& [iata, icao] : iata2icao) pairs.emplace_back(iata, id++);
    for (auto _ : state) {
        Trie trie;
        for (const auto& [name, index] : pairs) trie.insert(name, index);
        benchmark::DoNotOptimize(trie.getMatching(std::string("FRA"), 10));
    }
    state.counters["codes"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_IataTrieInsertsOnly)->Unit(benchmark::kMillisecond);

void BM_LoadingScreenMinimumPeer(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(4.0);
}
BENCHMARK(BM_LoadingScreenMinimumPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
