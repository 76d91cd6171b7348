// The first load of the demo chart (data/demo/chart: 5,210 airports and the world's coastlines
// and borders, 7,180 elements) by the chart database, as the first start after seeding does it:
// sub-chart, area tree, name index and the shipped static data; once more without the shipped
// static data file, which the load then calculates from every element.
// Peer: the loading screen's minimum time (4 s), which the start shows anyway while the panels,
// and with them the chart, load.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ChartTestContext.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLoadingScreenMinimumSecs = 4.0;

// A fresh copy of the committed chart in a new application folder.
std::unique_ptr<ChartTestApp> freshApp(bool withStaticData) {
    auto app = std::make_unique<ChartTestApp>();
    app->dir.write("data/data.ini", "Vendor = Vantora\n");
    const std::string source = testpaths::sourceDir() + "/data/demo/chart";
    fs::copy(source + "/demo.sci", app->dir / "ChartData/demo.sci");
    fs::copy(source + "/demo", app->dir / "ChartData/demo", fs::copy_options::recursive);
    if (!withStaticData) fs::remove(app->dir / "ChartData/demo/AreaLeafesAcc.dat");
    return app;
}

void firstLoad(benchmark::State& state, bool withStaticData) {
    int elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = freshApp(withStaticData);
        state.ResumeTiming();
        auto chart = std::make_unique<ExtendedChart>(app->context.get(), true, nullptr, 100000, 80);
        elements = chart->getStaticElementCount();
        state.PauseTiming();
        chart.reset();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = elements;
}

void BM_DemoChartFirstLoad(benchmark::State& state) {
    firstLoad(state, true);
}
BENCHMARK(BM_DemoChartFirstLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DemoChartFirstLoadCalculatingStaticData(benchmark::State& state) {
    firstLoad(state, false);
}
BENCHMARK(BM_DemoChartFirstLoadCalculatingStaticData)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_LoadingScreenMinimumPeer(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kLoadingScreenMinimumSecs);
}
BENCHMARK(BM_LoadingScreenMinimumPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
