// One complete chart pass of the 2D map over a dense synthetic area (see support/DenseChartArea.h:
// 150 airports, 400 airspaces of 100 to 2,000 vertices, 3,000 obstacles, 1,500 waypoints, 60
// navaids, 2,000 points of interest, 300 ground-geometry lines) into a 1280 x 720 target: the
// static-data pre-filter of every element, the queue by priority, render2D of every queued element
// with the end-of-priority hooks, and the text sweep, as the map runs them, through the renderers
// of the context's table (whatever renderers the program has when this is built).
// Ours: the pass on a real OpenGL window (run under Xvfb; frame begun, pass, frame ended), and
// beside it the same pass on the engine's null device (the renderers' own work without drawing).
// Peer: the 36 ms frame the program paces to; counter frame_share is the pass over 36 ms. Beside
// it the empty frame on the same window (begun, cleared, ended), the part that is not the pass.
// Counters: queued elements, labels queued, and the frame share.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "TempDir.h"
#include "support/DenseChartArea.h"

namespace {

constexpr double frameMs = 36.0;

struct PassCounts {
    long queued = 0;
    long labels = 0;
};

PassCounts chartPass(Map2D& map, IChartElementRenderer** table, std::vector<densearea::Element>& area) {
    for (int t = 0; t < 10; ++t)
        if (table[t] != nullptr) table[t]->OnPreRTTRender2D();
    for (int t = 0; t < 10; ++t)
        if (table[t] != nullptr) table[t]->OnPreRender2D();
    map.clearOneTimeRenderLocks();
    map.labels.clear();
    map.drawnTexts.clear();
    std::map<int, std::vector<int>> queue;
    for (int id = 0; id < static_cast<int>(area.size()); ++id) {
        densearea::Element& e = area[static_cast<size_t>(id)];
        IChartElementRenderer* r = findChartElementRenderer(table, staticDataType(e.staticData));
        if (r == nullptr || !r->isPotentiallyRenderable(id, &map, e.staticData)) continue;
        queue[r->getPriority(e.element.get())].push_back(id);
    }
    PassCounts counts;
    for (const auto& layer : queue) {
        for (int id : layer.second) {
            IChartElement* element = area[static_cast<size_t>(id)].element.get();
            findChartElementRenderer(table, element->getType())->render2D(element, &map, id, false, false);
            ++counts.queued;
        }
        for (int t = 0; t < 10; ++t)
            if (table[t] != nullptr) table[t]->OnPostPriority2D(&map, layer.first);
    }
    if (map.options.descriptions && map.currentDegAreaOverScreenArea <= 6.0)
        for (const auto& layer : queue)
            for (int id : layer.second) {
                IChartElement* element = area[static_cast<size_t>(id)].element.get();
                findChartElementRenderer(table, element->getType())->render2DText(element, &map, id, false, false);
            }
    for (int t = 0; t < 10; ++t)
        if (table[t] != nullptr) table[t]->OnPostRender2D();
    counts.labels = static_cast<long>(map.labels.size());
    return counts;
}

void runPass(benchmark::State& state, irr::video::E_DRIVER_TYPE driverType, bool withElements = true) {
    if (driverType == irr::video::EDT_OPENGL && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    irr::SIrrlichtCreationParameters params;
    params.DriverType = driverType;
    params.WindowSize = irr::core::dimension2du(1280, 720);
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (device == nullptr) {
        state.SkipWithError("no device");
        return;
    }
    {
        TempDir dir;
        densearea::RendererContext context(device, dir.path());
        std::vector<densearea::Element> area;
        if (withElements) area = densearea::makeArea(&context);
        Map2D map(&context);
        densearea::showEverything(map);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        PassCounts counts;
        // Warm-up outside the timing: the first passes upload the textures and have the GL
        // driver build its programs.
        for (int i = 0; i < 3; ++i) {
            driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 40));
            chartPass(map, context.getChartElementRenderer(), area);
            driver->endScene();
        }
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 40));
            counts = chartPass(map, context.getChartElementRenderer(), area);
            driver->endScene();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["queued"] = static_cast<double>(counts.queued);
        state.counters["labels"] = static_cast<double>(counts.labels);
        state.counters["elements"] = static_cast<double>(area.size());
        if (state.iterations() > 0)
            state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / (frameMs / 1000.0);
    }
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_ChartPassOpenGL(benchmark::State& state) {
    runPass(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_ChartPassOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What the frame itself costs on that window: begun, cleared and ended with nothing drawn.
void BM_EmptyFrameOpenGL(benchmark::State& state) {
    runPass(state, irr::video::EDT_OPENGL, false);
}
BENCHMARK(BM_EmptyFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChartPassNullDevice(benchmark::State& state) {
    runPass(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_ChartPassNullDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
