// The moving map with weather: the program made in this process as main makes it (support/
// CockpitProcess.h, the demo start page, 1280 x 720, run under Xvfb with Mesa's llvmpipe), the map
// zoomed out until 300 demo-chart airports are in view or the zoom allows no more, and each of them given a METAR
// and winds aloft in the weather cache, so every one draws its station symbol. One iteration is
// one pass of the program's frame loop (app/FrameLoop's runFrame).
// Rows: frames after the render-target pass and frames during a pass, each without weather and
// with it; and the redraw that OnFISDataChanged(true) asks for (the frames of that pass).
// Peer: the 36 ms frame the program paces to; the weather may add at most 3.6 ms after the pass.
// Counters: frame median and p95 in ms of wall time (the loop paces frames to 36 ms) and of the
// process's CPU time, airports in view (the map's widest zoom limits them), symbols (airports
// with weather), whether the map draws through render targets.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameLoop.h"
#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/timing.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"
#include "support/CockpitProcess.h"
#include "support/ProgramFrames.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"
#include "weather/WindsReport.h"

namespace {

constexpr double frameMs = 36.0;
constexpr size_t wantedAirports = 300;

std::unique_ptr<CockpitProcess> program;
Map2D* map = nullptr;
std::vector<int> airportsInView;

void loopPass() { programframes::loopPass(*program); }

using programframes::processCpuMs;

// One frame: its wall time (paced to 36 ms by the loop) and the process's CPU time in it, every
// thread counted (llvmpipe draws in threads of its own).
struct FrameTimes {
    std::vector<double> wall, cpu;
};
void timedPass(FrameTimes& times) {
    const double cpu = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    loopPass();
    times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    times.cpu.push_back(processCpuMs() - cpu);
}

Map2D* startPageMap() {
    PanelManager* panels = program->context->panelManager;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* m = dynamic_cast<Map2D*>(panel)) return m;
    return nullptr;
}

std::vector<int> airportsOnScreen() {
    std::vector<int> found;
    IChart* chart = program->context->panelManager->getChart();
    if (chart == nullptr) return found;
    const double lon = map->aircraftPosition.longitude + map->panOffset.longitude;
    const double lat = map->aircraftPosition.latitude + map->panOffset.latitude;
    for (int i = 0, n = chart->getStaticElementCount(); i < n; ++i) {
        IChartElement* e = chart->getChartElement(i);
        if (e == nullptr || e->getType() != IChartElement::AIRPORT) continue;
        const ChartPosition p = e->getPosition();
        if (std::abs(p.longitude - lon) < map->lonSpan / 2 * 0.95 && std::abs(p.latitude - lat) < map->latSpan / 2 * 0.95)
            found.push_back(i);
    }
    return found;
}

void settle() {
    for (int i = 0; i < 30 || ((map->restartPending || !map->passComplete) && i < 900); ++i) loopPass();
}

// The program on the demo's map page, the notice answered, zoomed out to 300 airports.
bool ready() {
    if (program) return map != nullptr;
    program = std::make_unique<CockpitProcess>(CockpitProcess::DEMO_START);
    if (!program->started()) return false;
    map = startPageMap();
    if (map == nullptr) return false;
    const ConsoleToFile quiet(program->folder / "output.txt");
    for (int i = 0; i < 30; ++i) loopPass();
    program->pressReturn();
    for (int i = 0; i < 30; ++i) loopPass();
    for (int step = 0; step < 40 && airportsOnScreen().size() < wantedAirports; ++step) {
        map->modifyZoom(0.85, true, true);
        loopPass();
    }
    airportsInView = airportsOnScreen();
    // The pass through render targets, as the program draws the map where frame-buffer objects
    // exist.
    if (!map->useRTT) {
        map->useRTT = true;
        map->createRTTs();
    }
    settle();
    return true;
}

void setWeather(bool on) {
    FISDataManager* weather = program->context->panelManager->getFISDataManager();
    weather->fisDataCache.clear();
    if (on) {
        IChart* chart = program->context->panelManager->getChart();
        for (int index : airportsInView) {
            const std::string id = chart->getChartElement(index)->getTrieInsertionName(0);
            Metar metar(splitReportText("METAR " + id + " 121250Z 27015KT 9999 -RA SCT030 BKN080 18/09 Q1017"));
            std::list<std::string> tokens{"WINDS", id, "121200Z", "FT", "3000", "6000", "9000", "2320", "2330+12", "244937"};
            WindsReport winds(tokens);
            weather->addReport(index, &metar, getSecs());
            weather->addReport(index, &winds, getSecs());
        }
    }
    map->OnFISDataChanged(true);
    settle();
}

void report(benchmark::State& state, FrameTimes times, bool weatherOn) {
    for (auto* list : {&times.wall, &times.cpu}) std::sort(list->begin(), list->end());
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    const auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 95 / 100)]; };
    if (!times.wall.empty()) {
        state.counters["frame_median_ms"] = median(times.wall);
        state.counters["frame_p95_ms"] = p95(times.wall);
        state.counters["cpu_median_ms"] = median(times.cpu);
        state.counters["cpu_p95_ms"] = p95(times.cpu);
    }
    state.counters["render_targets"] = map->useRTT ? 1.0 : 0.0;
    state.counters["airports_in_view"] = static_cast<double>(airportsInView.size());
    state.counters["symbols"] = weatherOn ? static_cast<double>(airportsInView.size()) : 0.0;
    state.counters["frame_ms_peer"] = frameMs;
    state.SetLabel(program->where());
}

void afterPass(benchmark::State& state, bool weatherOn) {
    if (!ready()) {
        state.SkipWithError("the program did not start on its map page");
        return;
    }
    const ConsoleToFile quiet(program->folder / "output.txt");
    setWeather(weatherOn);
    FrameTimes times;
    for (auto _ : state) timedPass(times);
    report(state, times, weatherOn);
}

void duringPass(benchmark::State& state, bool weatherOn, bool byWeatherNotice) {
    if (!ready()) {
        state.SkipWithError("the program did not start on its map page");
        return;
    }
    const ConsoleToFile quiet(program->folder / "output.txt");
    setWeather(weatherOn);
    FrameTimes times;
    double frames = 0, passes = 0;
    for (auto _ : state) {
        if (byWeatherNotice)
            program->context->panelManager->OnFISDataChanged(true);
        else
            map->restartPending = true;
        for (int i = 0; i < 900 && (i == 0 || map->restartPending || !map->passComplete); ++i) {
            timedPass(times);
            ++frames;
        }
        ++passes;
    }
    report(state, times, weatherOn);
    state.counters["frames_per_pass"] = passes > 0 ? frames / passes : 0.0;
}

void BM_AfterPassWithoutWeather(benchmark::State& state) { afterPass(state, false); }
BENCHMARK(BM_AfterPassWithoutWeather)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);
void BM_AfterPassWithWeather(benchmark::State& state) { afterPass(state, true); }
BENCHMARK(BM_AfterPassWithWeather)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);
void BM_DuringPassWithoutWeather(benchmark::State& state) { duringPass(state, false, false); }
BENCHMARK(BM_DuringPassWithoutWeather)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_DuringPassWithWeather(benchmark::State& state) { duringPass(state, true, false); }
BENCHMARK(BM_DuringPassWithWeather)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_RedrawOnWeatherNotice(benchmark::State& state) { duringPass(state, true, true); }
BENCHMARK(BM_RedrawOnWeatherNotice)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramePeer(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(frameMs / 1000.0);
}
BENCHMARK(BM_FramePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The program goes before the process ends, as in app/main.cpp.
    {
        const ConsoleToFile quiet(program ? program->folder / "output.txt" : std::string("/dev/null"));
        program.reset();
    }
    benchmark::Shutdown();
    return 0;
}
