// The 3D view's costs, run under Xvfb (Mesa's llvmpipe draws on the CPU).
//
// The frame: the program made in this process as main makes it (support/CockpitProcess.h: the
// folder seeded like scripts/run, the demo flight replayed over the demo terrain, 1280 x 720),
// one iteration being one pass of the program's frame loop (app/FrameLoop's runFrame). Counters:
// the process's CPU time per frame (every thread: llvmpipe's and the terrain thread's too),
// median, p95 and max, against the 36 ms pacing (pacing_ms), and the terrain detail level the
// run uses (0 low, 1 medium, 2 high). Ours: the 3D page (the one F7 goes to from the map); then
// the same with the terrain (then only its wide mesh), the chart elements' drawing and the
// tapes switched off in turn, to show where the time goes. Peers: the full-screen map page of the same program, and the bare
// engine clearing and swapping the same window.
//
// The element walk: 10^4 chart elements within the view's 25 km window (support/
// DenseChartArea.h's kinds, made denser: its 7,440 elements in a 50 km square, filled up with
// obstacles, waypoints and points of interest), in 0.1-degree area leaves. Ours: the view's walk
// of the leaves overlapping its window, each element offered to its renderer's render3D, and
// the label queue drawn farthest first, timed alone inside a frame of the view. Peer: the 2D
// map's pass over the same elements drawn straight onto a 1280 x 720 screen. Budget 10 ms.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NullChart.h"
#include "TempDir.h"
#include "app/FrameLoop.h"
#include "chart/area/AreaTree.h"
#include "common/mathUtils.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "map3d/Map3DMath.h"
#include "panels/PanelManager.h"
#include "support/CockpitProcess.h"
#include "support/ProgramFrames.h"
#include "support/DenseChartArea.h"

namespace {

constexpr double kFrameMs = 36.0;

using programframes::FrameStats;
using programframes::loopPass;
using programframes::processCpuMs;

// ---- The program's frame ----

std::unique_ptr<CockpitProcess> program;

template <class Panel>
Panel* onCurrentPage(CockpitProcess& p) {
    PanelManager* panels = p.context->panelManager;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* found = dynamic_cast<Panel*>(panel)) return found;
    return nullptr;
}

// The program on its demo start page, its notice answered with Return as the pilot would.
CockpitProcess* theProgram() {
    if (program) return program->started() ? program.get() : nullptr;
    program = std::make_unique<CockpitProcess>(CockpitProcess::DEMO_START);
    if (!program->started()) return nullptr;
    const ConsoleToFile quiet(program->folder / "output.txt");
    for (int i = 0; i < 30; ++i) loopPass(*program);
    program->pressReturn();
    for (int i = 0; i < 30; ++i) loopPass(*program);
    return program.get();
}

// The page F7 leads to from the map: the previous one.
Map3D* threeDPage(CockpitProcess& p) {
    if (Map3D* view = onCurrentPage<Map3D>(p)) return view;
    PanelManager* panels = p.context->panelManager;
    panels->previousPage();
    return onCurrentPage<Map3D>(p);
}

void measureFrames(benchmark::State& state, CockpitProcess& p) {
    state.SetLabel(p.where());
    const ConsoleToFile quiet(p.folder / "output.txt");
    // The terrain thread's first meshes, the textures and shaders settled.
    for (int i = 0; i < 60; ++i) loopPass(p);
    FrameStats stats;
    for (auto _ : state) {
        const double before = processCpuMs();
        loopPass(p);
        stats.ms.push_back(processCpuMs() - before);
    }
    stats.report(state, "cpu_");
    state.counters["pacing_ms"] = kFrameMs;
    state.counters["detail"] = p.context->panelManager->getTerrainDetailLevel();
}

enum class Off { Nothing, Terrain, WideTerrain, Elements, Tapes };

void run3DFrames(benchmark::State& state, Off off) {
    CockpitProcess* p = theProgram();
    Map3D* view = p != nullptr ? threeDPage(*p) : nullptr;
    if (view == nullptr) {
        state.SkipWithError("the program has no 3D page");
        return;
    }
    const Map3D::ElementFilter filter = view->activeFilter;
    IChartElementRenderer** renderers = view->renderers;
    const bool tapes[5] = {view->renderSpeedBar, view->renderAltBar, view->renderVSpeedBar, view->renderTrackBar,
                           view->renderBank};
    irr::scene::IMeshSceneNode* wide = view->wideTerrainNode;
    if (off == Off::Terrain) view->activeFilter.terrain = false;
    if (off == Off::WideTerrain) view->wideTerrainNode = nullptr;  // the near mesh alone
    if (off == Off::Elements) view->renderers = nullptr;  // the walk stays, nothing is drawn
    if (off == Off::Tapes)
        view->renderSpeedBar = view->renderAltBar = view->renderVSpeedBar = view->renderTrackBar = view->renderBank =
            false;
    measureFrames(state, *p);
    view->activeFilter = filter;
    // Unless a mesh exchange meanwhile made the view a new node.
    if (view->wideTerrainNode == nullptr) view->wideTerrainNode = wide;
    view->renderers = renderers;
    view->renderSpeedBar = tapes[0];
    view->renderAltBar = tapes[1];
    view->renderVSpeedBar = tapes[2];
    view->renderTrackBar = tapes[3];
    view->renderBank = tapes[4];
}

void BM_3DPage(benchmark::State& state) { run3DFrames(state, Off::Nothing); }
BENCHMARK(BM_3DPage)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10);
void BM_3DPageTerrainOff(benchmark::State& state) { run3DFrames(state, Off::Terrain); }
BENCHMARK(BM_3DPageTerrainOff)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);
void BM_3DPageWideTerrainOff(benchmark::State& state) { run3DFrames(state, Off::WideTerrain); }
BENCHMARK(BM_3DPageWideTerrainOff)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);
void BM_3DPageElementsOff(benchmark::State& state) { run3DFrames(state, Off::Elements); }
BENCHMARK(BM_3DPageElementsOff)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);
void BM_3DPageTapesOff(benchmark::State& state) { run3DFrames(state, Off::Tapes); }
BENCHMARK(BM_3DPageTapesOff)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5);

// Peer: the full-screen map page of the same program.
void BM_PeerMapPage(benchmark::State& state) {
    CockpitProcess* p = theProgram();
    if (p == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    PanelManager* panels = p->context->panelManager;
    for (int i = 0; i < 8 && onCurrentPage<Map2D>(*p) == nullptr; ++i) panels->nextPage();
    if (onCurrentPage<Map2D>(*p) == nullptr) {
        state.SkipWithError("no map page");
        return;
    }
    measureFrames(state, *p);
}
BENCHMARK(BM_PeerMapPage)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10);

// Peer: the bare engine clearing the same window and swapping it.
void BM_PeerBareClear(benchmark::State& state) {
    CockpitProcess* p = theProgram();
    if (p == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    state.SetLabel(p->where());
    for (int i = 0; i < 30; ++i) programframes::bareClear(*p);
    FrameStats stats;
    for (auto _ : state) {
        const double before = processCpuMs();
        programframes::bareClear(*p);
        stats.ms.push_back(processCpuMs() - before);
    }
    stats.report(state, "cpu_");
    state.counters["pacing_ms"] = kFrameMs;
}
BENCHMARK(BM_PeerBareClear)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- The element walk ----

constexpr size_t kWalkElements = 10000;
const ChartPosition kCentre{10.0, 50.0};

// A 50 km square around the centre: the 25 km window of a view there.
densearea::Box walkBox() {
    const map3dmath::Window w = map3dmath::elementWindow(kCentre, 25000.0);
    return densearea::Box{w.west, w.east, w.south, w.north};
}

std::vector<densearea::Element> walkElements(Context* context) {
    const densearea::Box box = walkBox();
    std::vector<densearea::Element> elements = densearea::makeArea(context, 20261217u, box);
    std::mt19937 random(11u);
    std::uniform_real_distribution<double> lon(box.west, box.east), lat(box.south, box.north);
    for (size_t i = elements.size(); i < kWalkElements; ++i) {
        IChartElement* e;
        if (i % 3 == 0) {
            auto* o = new ObstructionElement();
            o->position = {lon(random), lat(random)};
            o->altitudeAGL = 60 + static_cast<int>(i % 900);
            o->altitudeMSL = o->altitudeAGL + 300;
            e = o;
        } else if (i % 3 == 1) {
            auto* poi = new POIElement();
            poi->position = {lon(random), lat(random)};
            poi->poiType = static_cast<POIElement::POIType>(i % 25);
            poi->name = "Place";
            poi->altitude = POIElement::noAltitude;
            e = poi;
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

// The elements filed into 0.1-degree leaves over the walk's box.
densearea::LeafChart walkChart(std::vector<densearea::Element>& elements) {
    const densearea::Box box = walkBox();
    return densearea::LeafChart(elements, std::floor(box.west * 10) / 10, std::ceil(box.north * 10) / 10, box.east,
                                box.south, 0.1);
}

irr::IrrlichtDevice* openWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return nullptr;
    }
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(1280, 720);
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (device == nullptr) state.SkipWithError("no device");
    return device;
}

void closeWindow(irr::IrrlichtDevice* device) {
    device->closeDevice();
    device->run();
    device->drop();
}

void BM_ElementWalk3D(benchmark::State& state) {
    program.reset();  // one window at a time
    irr::IrrlichtDevice* device = openWindow(state);
    if (device == nullptr) return;
    {
        TempDir dir;
        std::filesystem::create_directory(dir / "data");
        densearea::RendererContext context(device, dir.path());
        context.screenSize = irr::core::dimension2du(1280, 720);
        context.recommendedButtonWidth = 100;
        std::vector<densearea::Element> elements = walkElements(&context);
        densearea::LeafChart chart = walkChart(elements);
        Map3DFactory factory(&context);
        std::unique_ptr<Map3D> view(static_cast<Map3D*>(factory.Create()));
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        const irr::core::rect<irr::s32> panel(0, 0, 1280, 720);
        size_t inWindow = 0, labels = 0;
        // One frame of the view, the walk and the labels timed alone.
        const auto frame = [&]() {
            *view->getPosition() = kCentre;
            *view->getAltitude() = 1000.0;
            driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 40));
            view->render(panel);  // camera, window and the rest, over the program's (empty) chart
            const auto start = std::chrono::steady_clock::now();
            view->sortedLabels.clear();
            view->chart = &chart;
            double clearance = 0.0;
            // As the view's frame asks: the window, then normalised for the leaves' test.
            const ChartPosition nw{view->viewWest, view->viewNorth}, se{view->viewEast, view->viewSouth};
            const ChartPosition nwN{Angle0to360(view->viewWest), Latitudinize(view->viewNorth)};
            const ChartPosition seN{Angle0to360(view->viewEast), Latitudinize(view->viewSouth)};
            inWindow = 0;
            for (int index : chart.getOverlappingLeafes(nw, se)) {
                inWindow += static_cast<AreaLeaf*>(chart.getArea(index))->elementIds.size();
                view->renderMapElements(index, &clearance, nwN, seN);
            }
            labels = view->sortedLabels.size();
            for (const auto& entry : view->sortedLabels) view->renderLabelNow(entry.second);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            view->chart = nullptr;
            driver->endScene();
            return seconds;
        };
        for (int i = 0; i < 5; ++i) frame();
        for (auto _ : state) state.SetIterationTime(frame());
        state.counters["elements_in_leaves"] = static_cast<double>(inWindow);
        state.counters["labels"] = static_cast<double>(labels);
        state.counters["budget_ms"] = 10;
        view.reset();
    }
    closeWindow(device);
}
BENCHMARK(BM_ElementWalk3D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Peer: the 2D map's pass over the same elements, straight onto the screen.
void BM_PeerElementPass2D(benchmark::State& state) {
    irr::IrrlichtDevice* device = openWindow(state);
    if (device == nullptr) return;
    {
        TempDir dir;
        densearea::RendererContext context(device, dir.path());
        std::vector<densearea::Element> elements = walkElements(&context);
        densearea::LeafChart chart = walkChart(elements);
        densearea::ChartMap map(&context, &chart);
        const densearea::Box box = walkBox();
        const double zoom = 1280.0 / ((box.east - box.west) * 111194.94 * std::cos(kCentre.latitude / 57.29577950560105));
        map.setView(kCentre, zoom, 1280, 720);
        Map2D::MapOptions& o = map.options;
        o.lowObstacles = o.chartElements = o.descriptions = o.airspaces = o.marks = o.airways = true;
        o.privateAirports = o.heliports = o.glider = o.closed = o.lowIFR = true;
        o.taxiways = o.highways = o.railways = o.water = o.coastlines = o.countryborders = true;
        o.pois = o.cities = o.peaks = true;
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        const irr::core::rect<irr::s32> panel(0, 0, 1280, 720);
        const auto frame = [&]() {
            driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 40));
            driver->setViewPort(panel);
            const auto start = std::chrono::steady_clock::now();
            map.renderChartContents(false);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            driver->endScene();
            return seconds;
        };
        frame();  // the first pass builds what the map keeps (minutes under load)
        for (auto _ : state) state.SetIterationTime(frame());
        state.counters["elements"] = static_cast<double>(elements.size());
    }
    closeWindow(device);
}
BENCHMARK(BM_PeerElementPass2D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
