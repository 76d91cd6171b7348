// CPU per frame of every landscape page of the default run, beside the bare engine clearing and
// swapping the same window (the peer), in one run. Run it under Xvfb: Mesa's llvmpipe draws on
// the CPU, so the drawing is in the figures (LP_NUM_THREADS=4 holds it to the four threads the
// frame budgets were set for).
//
// The program is made in this process as main makes it (support/CockpitProcess.h: the folder
// seeded like scripts/run, the demo flight replayed over the demo chart and terrain, 1280 x 720),
// its replay notice answered with Return. One iteration is one pass of the program's frame loop
// (app/FrameLoop's runFrame) on the page, paced by the Context as in the program. Counters: the
// process's CPU time per frame (every thread), median and p95; frames per second; the page's
// budget (budget_ms): 36 ms for a page with the 3D view, 18 ms for any other; and its panel kinds
// in the label. A page with the 3D view is measured once its terrain meshes have arrived.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameLoop.h"
#include "core/ITerrainSource.h"
#include "map3d/Map3D.h"
#include "panels/PanelManager.h"
#include "support/CockpitProcess.h"
#include "support/ProgramFrames.h"

namespace {

using programframes::FrameStats;
using programframes::loopPass;
using programframes::processCpuMs;

std::unique_ptr<CockpitProcess> program;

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

// "Map3D + 2D-Map" and the like: the kinds of the page's panels, each once.
std::string panelKinds(PanelManager* panels, int page) {
    std::map<std::string, int> kinds;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == page) ++kinds[panel->getName()];
    std::string text;
    for (const auto& kind : kinds) {
        if (!text.empty()) text += " ";
        text += kind.first + (kind.second > 1 ? " x" + std::to_string(kind.second) : "");
    }
    return text.empty() ? "empty" : text;
}

Map3D* viewOn(PanelManager* panels, int page) {
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == page)
            if (auto* view = dynamic_cast<Map3D*>(panel)) return view;
    return nullptr;
}

// Each iteration one frame: the process's CPU time in it, and the frames per second.
template <typename Frame>
void timeFrames(benchmark::State& state, Frame frame, double budgetMs) {
    FrameStats stats;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double before = processCpuMs();
        frame();
        stats.ms.push_back(processCpuMs() - before);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stats.ms.empty()) return;
    state.counters["cpu_median_ms"] = stats.at(0.5);
    state.counters["cpu_p95_ms"] = stats.at(0.95);
    state.counters["fps"] = seconds > 0.0 ? static_cast<double>(stats.ms.size()) / seconds : 0.0;
    state.counters["budget_ms"] = budgetMs;
}

void BM_Page(benchmark::State& state) {
    CockpitProcess* p = theProgram();
    if (p == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    PanelManager* panels = p->context->panelManager;
    const int page = static_cast<int>(state.range(0));
    if (page >= panels->getPageCount()) {
        state.SkipWithError("the layout has fewer pages");
        return;
    }
    const ConsoleToFile quiet(p->folder / "output.txt");
    for (int i = 0; i < panels->getPageCount() && panels->getCurrentPage() != page; ++i) panels->nextPage();
    Map3D* view = viewOn(panels, page);
    // Textures, shaders and the chart pass settled; a 3D view's terrain meshes built.
    for (int i = 0; i < 60; ++i) loopPass(*p);
    ITerrainSource* terrain = panels->getTerrainManager();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (view != nullptr && terrain != nullptr && (view->terrainNode == nullptr || terrain->isWholeMeshUndefined()) &&
           std::chrono::steady_clock::now() < until)
        loopPass(*p);
    state.SetLabel(p->where() + ", page " + std::to_string(page) + ": " + panelKinds(panels, page));
    timeFrames(
        state, [&] { loopPass(*p); }, view != nullptr ? 36.0 : 18.0);
}
BENCHMARK(BM_Page)
    ->DenseRange(0, 11)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5);

// Peer: the bare engine clearing the same window and swapping it.
void BM_PeerBareClear(benchmark::State& state) {
    CockpitProcess* p = theProgram();
    if (p == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    state.SetLabel(p->where());
    for (int i = 0; i < 30; ++i) programframes::bareClear(*p);
    timeFrames(
        state, [&] { programframes::bareClear(*p); }, 18.0);
}
BENCHMARK(BM_PeerBareClear)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The Context goes before the engine and the process end, as in app/main.cpp.
    program.reset();
    benchmark::Shutdown();
    return 0;
}
