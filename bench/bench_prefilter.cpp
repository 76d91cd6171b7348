// The 2D map's static-data pre-filter over 10^6 element triples (the mix of kinds of the dense
// area of support/DenseChartArea.h, repeated): per triple the type from byte 0, the renderer from
// the context's table and its isPotentiallyRenderable, as the map asks before it loads anything.
// It uses whatever renderers the program has when this is built (on the engine's null device).
// Ours: the pre-filter of all 10^6 triples.
// Peer: the 36 ms frame the program paces to; counter frame_share is the run over 36 ms.
// Counters: triples passed (would be loaded), and the frame share.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <vector>

#include "TempDir.h"
#include "support/DenseChartArea.h"

namespace {

constexpr double frameMs = 36.0;
constexpr int tripleCount = 1000000;

void BM_PreFilterMillionTriples(benchmark::State& state) {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(1280, 720);
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    {
        TempDir dir;
        densearea::RendererContext context(device, dir.path());
        const std::vector<densearea::Element> area = densearea::makeArea(&context);
        std::vector<char> triples(3 * static_cast<size_t>(tripleCount));
        for (size_t i = 0; i < static_cast<size_t>(tripleCount); ++i)
            for (size_t b = 0; b < 3; ++b) triples[3 * i + b] = area[i % area.size()].staticData[b];
        Map2D map(&context);
        densearea::showEverything(map);
        IChartElementRenderer** table = context.getChartElementRenderer();
        long passed = 0;
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            passed = 0;
            for (int id = 0; id < tripleCount; ++id) {
                char* bytes = &triples[3 * static_cast<size_t>(id)];
                IChartElementRenderer* r = findChartElementRenderer(table, staticDataType(bytes));
                if (r != nullptr && r->isPotentiallyRenderable(id, &map, bytes)) ++passed;
            }
            benchmark::DoNotOptimize(passed);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["passed"] = static_cast<double>(passed);
        if (state.iterations() > 0)
            state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / (frameMs / 1000.0);
    }
    device->drop();
}
BENCHMARK(BM_PreFilterMillionTriples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
