// Frame times of the 2D map over 10^5 chart elements in view (the dense area of
// support/DenseChartArea.h, 7,410 elements of every kind, filled up to 100,000 with obstacles,
// waypoints and points of interest spread over the same 2.4 x 1 degrees), on a real OpenGL
// window of 1280 x 720 (run under Xvfb), the map's panel on the whole window.
// Ours: frames of the render-target pass as the frame runs it (the pass started, then continued
// one growing time slice per frame, the grid drawn every frame), and frames after the pass (the
// finished grid drawn); and a whole pass in direct mode, every element drawn straight onto the
// screen in one frame, as a map without render targets does in every frame.
// Peer: the 36 ms frame the program paces to. Counters: frame time median, p95 and max in ms,
// frames per pass, frames over 36 ms, the pass's total drawing time, and the elements queued.
//
// The demo start page: the program made in this process as main makes it (support/
// CockpitProcess.h: the folder seeded like scripts/run, 1280 x 720), on the page it starts on,
// the full-screen map following the replayed flight, one iteration being one pass of the
// program's frame loop (app/FrameLoop's runFrame: sensors, pacing, the page, the GUI, the swap).
// The CPU column is the process's CPU time per frame, every thread counted: with Mesa's software
// rasteriser (llvmpipe) the drawing runs on the CPU in threads of its own, and the budget is half
// the 36 ms frame period (budget_ms). First with the replay's notice ("A logfile is in use.") up,
// then after its Ok; beside them the page of the six flight gauges in the same loop and the bare
// engine clearing and swapping the window. Counters: the render-target passes started while
// measured.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <list>
#include <memory>
#include <random>
#include <vector>

#include "NullChart.h"
#include "TempDir.h"
#include "app/FrameLoop.h"
#include "chart/area/AreaTree.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "panels/PanelManager.h"
#include "support/CockpitProcess.h"
#include "support/ProgramFrames.h"
#include "support/DenseChartArea.h"

namespace {

constexpr double frameMs = 36.0;
constexpr size_t elementCount = 100000;

std::vector<densearea::Element> makeElements(Context* context) {
    std::vector<densearea::Element> elements = densearea::makeArea(context);
    std::mt19937 random(7u);
    std::uniform_real_distribution<double> lon(densearea::west, densearea::east),
        lat(densearea::south, densearea::north);
    for (size_t i = elements.size(); i < elementCount; ++i) {
        IChartElement* e;
        if (i % 3 == 0) {
            auto* o = new ObstructionElement();
            o->position = {lon(random), lat(random)};
            o->altitudeAGL = 60 + static_cast<int>(i % 900);
            o->altitudeMSL = o->altitudeAGL + 300;
            e = o;
        } else if (i % 3 == 1) {
            auto* p = new POIElement();
            p->position = {lon(random), lat(random)};
            p->poiType = static_cast<POIElement::POIType>(i % 25);
            p->name = "Place";
            p->altitude = POIElement::noAltitude;
            e = p;
        } else {
            e = densearea::fromIni(context, IChartElement::WAYPOINT,
                                   "Type = WAYPOINT\nLong = " + densearea::number(lon(random)) +
                                       "\nLat = " + densearea::number(lat(random)) + "\nIdent = X" +
                                       std::to_string(i) + "\npub = 1\nrp = 0\nlowAltUsage = 1\n");
        }
        elements.push_back(densearea::Element{std::unique_ptr<IChartElement>(e), {}});
        e->writeStaticData(elements.back().staticData);
    }
    return elements;
}

// The shared figures and the frames over the pacing.
struct FrameStats : programframes::FrameStats {
    void report(benchmark::State& state, const std::string& prefix) const {
        if (ms.empty()) return;
        programframes::FrameStats::report(state, prefix);
        state.counters[prefix + "over_36ms"] =
            static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > frameMs; }));
    }
};

enum class Mode { DuringPass, AfterPass, Direct };

void runFrames(benchmark::State& state, Mode mode) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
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
        std::vector<densearea::Element> elements = makeElements(&context);
        // The elements filed into 0.5-degree leaves.
        densearea::LeafChart chart(elements, 8.5, densearea::north, densearea::east, densearea::south, 0.5);
        densearea::ChartMap map(&context, &chart);
        // The area across the panel: 2.4 degrees wide, about 0.87 high.
        const double zoom = 1280.0 / (2.4 * 111194.94 * std::cos(50.0 / 57.29577950560105));
        map.setView({0.5 * (densearea::west + densearea::east), 0.5 * (densearea::south + densearea::north)}, zoom,
                    1280, 720);
        Map2D::MapOptions& o = map.options;
        o.lowObstacles = o.chartElements = o.descriptions = o.airspaces = o.marks = o.airways = true;
        o.privateAirports = o.heliports = o.glider = o.closed = o.lowIFR = true;
        o.taxiways = o.highways = o.railways = o.water = o.coastlines = o.countryborders = true;
        o.pois = o.cities = o.peaks = true;
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        const irr::core::rect<irr::s32> panel(0, 0, 1280, 720);
        if (mode != Mode::Direct) {
            map.createRTTs();
            if (!map.useRTT) {
                state.SkipWithError("no render targets");
                return;
            }
        }
        // One frame of the chart part of the map's frame, timed from begin to end of the scene.
        const auto frame = [&]() {
            const auto start = std::chrono::steady_clock::now();
            driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 40));
            driver->setViewPort(panel);
            if (mode == Mode::Direct) {
                map.renderChartContents(false);
            } else if (map.restartPending) {
                map.clearLabels();
                map.renderIntoRTTs();
                map.restartPending = false;
                map.framesSinceRestart = 0;
            } else if (!map.passComplete) {
                ++map.framesSinceRestart;
                map.continueRTTRender(Map2D::sliceBudget(map.framesSinceRestart));
            }
            if (mode != Mode::Direct) map.drawRTTs();
            driver->endScene();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        // Warm-up: one whole pass uploads the textures and has the driver build its programs.
        map.restartPending = true;
        for (int i = 0; i < 200 && (map.restartPending || !map.passComplete); ++i) frame();
        if (mode == Mode::Direct) frame();

        FrameStats stats;
        double passFrames = 0.0, passMs = 0.0;
        int passes = 0;
        for (auto _ : state) {
            if (mode == Mode::DuringPass) {
                map.restartPending = true;
                int frames = 0;
                double total = 0.0;
                while ((map.restartPending || !map.passComplete) && frames < 1000) {
                    const double ms = frame();
                    stats.ms.push_back(ms);
                    total += ms;
                    ++frames;
                }
                passFrames += frames;
                passMs += total;
                ++passes;
            } else {
                stats.ms.push_back(frame());
            }
        }
        stats.report(state, "frame_");
        state.counters["elements"] = static_cast<double>(elements.size());
        // What the last element pass (one target, or the view in direct mode) queued for drawing.
        size_t queued = 0;
        for (const auto& layer : map.renderQueue) queued += layer.second.size();
        state.counters["queued"] = static_cast<double>(queued);
        if (passes > 0) {
            state.counters["frames_per_pass"] = passFrames / passes;
            state.counters["pass_total_ms"] = passMs / passes;
        }
        map.rttTiles.clear();
    }
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_MapFramesDuringPass(benchmark::State& state) { runFrames(state, Mode::DuringPass); }
BENCHMARK(BM_MapFramesDuringPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MapFramesAfterPass(benchmark::State& state) { runFrames(state, Mode::AfterPass); }
BENCHMARK(BM_MapFramesAfterPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// Direct mode: the whole pass in every frame.
void BM_MapDirectPass(benchmark::State& state) { runFrames(state, Mode::Direct); }
BENCHMARK(BM_MapDirectPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- The program's pages ----

constexpr double budgetMs = frameMs / 2;

// One program at a time, on the page asked for; a different page makes a new program.
std::unique_ptr<CockpitProcess> program;
CockpitProcess::StartPage programPage = CockpitProcess::DEMO_START;

CockpitProcess* programOn(CockpitProcess::StartPage page) {
    if (!program || programPage != page) {
        program.reset();
        program = std::make_unique<CockpitProcess>(page);
        programPage = page;
    }
    return program->started() ? program.get() : nullptr;
}

using programframes::loopPass;

Map2D* startPageMap(CockpitProcess& p) {
    PanelManager* panels = p.context->panelManager;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* map = dynamic_cast<Map2D*>(panel)) return map;
    return nullptr;
}

void label(benchmark::State& state, const CockpitProcess& p) {
    state.SetLabel(p.where() + ", " + std::to_string(p.antiAlias) + "x multisampling");
    state.counters["budget_ms"] = budgetMs;
}

// The demo start page; afterOk answers the notice first.
void runStartPage(benchmark::State& state, bool afterOk) {
    CockpitProcess* p = programOn(CockpitProcess::DEMO_START);
    Map2D* map = p ? startPageMap(*p) : nullptr;
    if (!map) {
        state.SkipWithError("the program did not start on its map page");
        return;
    }
    label(state, *p);
    const ConsoleToFile quiet(p->folder / "output.txt");
    for (int i = 0; i < 30; ++i) loopPass(*p);
    if (afterOk) {
        // Return answers the notice, as the pilot would.
        p->pressReturn();
    }
    // The first pass, its labels placed, and the textures and shaders settled.
    for (int i = 0; i < 30 || ((map->restartPending || !map->passComplete) && i < 600); ++i) loopPass(*p);
    double passes = 0;
    for (auto _ : state) {
        if (map->restartPending) ++passes;
        loopPass(*p);
    }
    state.counters["passes"] = passes;
}

void BM_DemoStartPageWithNotice(benchmark::State& state) { runStartPage(state, false); }
BENCHMARK(BM_DemoStartPageWithNotice)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10);

void BM_DemoStartPageAfterOk(benchmark::State& state) { runStartPage(state, true); }
BENCHMARK(BM_DemoStartPageAfterOk)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10);

// The page of the six flight gauges in the same loop.
void BM_GaugePageLoop(benchmark::State& state) {
    CockpitProcess* p = programOn(CockpitProcess::INSTRUMENT_PAGE);
    if (!p) {
        state.SkipWithError("the program did not start");
        return;
    }
    label(state, *p);
    const ConsoleToFile quiet(p->folder / "output.txt");
    for (int i = 0; i < 30; ++i) loopPass(*p);
    for (auto _ : state) loopPass(*p);
}
BENCHMARK(BM_GaugePageLoop)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10);

// The peer: the bare engine clearing the same window and swapping it.
void BM_BareClear(benchmark::State& state) {
    CockpitProcess* p = programOn(programPage);
    if (!p) {
        state.SkipWithError("the program did not start");
        return;
    }
    label(state, *p);
    for (int i = 0; i < 30; ++i) programframes::bareClear(*p);
    for (auto _ : state) programframes::bareClear(*p);
}
BENCHMARK(BM_BareClear)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The program goes before the process ends, as in app/main.cpp.
    program.reset();
    benchmark::Shutdown();
    return 0;
}
