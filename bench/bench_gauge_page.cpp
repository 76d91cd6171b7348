// One steady frame of the page of six flight gauges of the default run (attitude indicator,
// altimeter, airspeed indicator, turn coordinator, compass, vertical speed indicator) beside its
// peer, the bare engine clearing and swapping the same window (BM_BareClear). One iteration is
// one frame: the sensor manager's update (the replay of the demo recording, as scripts/run starts
// it), the six gauges drawn in their layout rectangles, the swap. The CPU column is the process's
// CPU time per frame, every thread counted: with Mesa's software rasteriser (llvmpipe) the
// drawing itself runs on the CPU, in its own threads, and the budget is one core at the 36 ms
// frame period (the target_ms counter). Counters: the frame's share of that period and the heap
// allocations and bytes per frame, counted by a replaced operator new, with the allocations of
// the sensor update and of each gauge apart; a steady frame of gauges should allocate nothing.
// BM_ProgramFrame runs the program's whole loop pass instead (app/FrameLoop's runFrame: sensors,
// pacing, the page of these gauges, the menu and the GUI). There a gauge whose values did not
// change since the last frame comes from its kept picture (the readings arrive 5 to 10 times a
// second); the counters say how many gauges per frame were drawn and how many copied.
//
// The device and the Context are made in this process the way app/main.cpp makes them (1280 x
// 720 OpenGL window, multisampling as the program chooses it for the renderer, everything
// loaded) in a scratch application folder seeded like scripts/run does; the label names the
// renderer. Without a DISPLAY the null device is used and the label says so: its frames cost no
// drawing, so they show the gauges' own work.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CockpitProcess.h"
#include "CountingNew.h"
#include "app/FrameLoop.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"
#include "common/IniFile.h"
#include "panels/IMainMenu.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {

// The frame period of Context::yieldAndUpdate.
constexpr double targetMs = 36.0;

class GaugePage {
public:
    GaugePage() {
        if (program.started()) buildGauges();
    }
    ~GaugePage() {
        const ConsoleToFile quiet(program.folder / "output.txt");
        for (auto& gauge : gauges) delete gauge.first;
    }
    GaugePage(const GaugePage&) = delete;
    GaugePage& operator=(const GaugePage&) = delete;

    std::size_t gaugeCount() const { return gauges.size(); }
    bool hasDisplay() const { return program.withDisplay; }

    // One frame. With counts, the allocations of the sensor update and of each gauge are added
    // to it (the update first, then the gauges in layout order).
    void frame(std::vector<unsigned long long>* counts = nullptr) {
        device->run();
        unsigned long long before = allocations::count.load();
        auto note = [&](std::size_t slot) {
            if (!counts) return;
            const unsigned long long now = allocations::count.load();
            (*counts)[slot] += now - before;
            before = now;
        };
        context->sensorManager->Update();
        note(0);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xFF000000));
        for (std::size_t i = 0; i < gauges.size(); ++i) {
            gauges[i].first->render(gauges[i].second);
            note(i + 1);
        }
        driver->endScene();
    }

    // The program's own loop pass (app/main.cpp's) on the page of the same six
    // gauges, with the menu and the GUI; it paces itself to the frame period.
    void programFrame() {
        device->run();
        runFrame(context, -1);
    }

    // The peer's frame: the window cleared and swapped.
    void clearFrame() {
        device->run();
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xFF000000));
        driver->endScene();
    }
    bool ready() const { return device != nullptr; }
    // "<renderer>, <n>x multisampling" or the null device.
    std::string label() const {
        if (!program.withDisplay) return program.where();
        return program.where() + ", " + std::to_string(program.antiAlias) + "x multisampling";
    }

    std::string gaugeName(std::size_t i) const { return gauges[i].first->getName(); }
    const PagePictureCache* pictures() const {
        return context && context->panelManager ? &context->panelManager->getPagePictures() : nullptr;
    }

private:
    // The six gauges of the layout's instrument page, made by their factories from their
    // sections, as the panel manager makes them.
    void buildGauges() {
        if (!context->panelManager) return;
        IniFile config(program.folder / "data/config.ini");
        const int page = seeding::firstLandscapePageOf(config, "AttitudeIndicator");
        const std::set<std::string> kinds{"AttitudeIndicator", "Altimeter", "Ground/AirSpeedIndicator",
                                          "TurnCoordinator",   "Compass",   "VerticalSpeedIndicator"};
        const auto& factories = context->panelManager->getPanelFactories();
        IMainMenu* menu = context->panelManager->getMenu();
        const irr::core::dimension2du screen = device->getVideoDriver()->getScreenSize();
        const int top = menu ? menu->getPanelTop() : 0;
        const int bottom = menu ? menu->getPanelBottom() : static_cast<int>(screen.Height);
        const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
        for (int n = 0; n < count; ++n) {
            const std::string s = "P" + std::to_string(n);
            if (!kinds.count(config.get(s, "FactoryName")) || config.get(s, "Portrait", "0") != "0" ||
                std::atoi(config.get(s, "Page", "-1").c_str()) != page)
                continue;
            const std::size_t index = static_cast<std::size_t>(std::atoi(config.get(s, "FactoryIndex").c_str()));
            if (index >= factories.size()) continue;
            factories[index]->loadSetupFromIni(&config, s);
            IPanel* panel = factories[index]->Create();
            if (!panel) continue;
            auto fraction = [&](const char* key) { return std::atof(config.get(s, key).c_str()); };
            const irr::core::rect<double> f(fraction("ViewPortSX"), fraction("ViewPortSY"), fraction("ViewPortTX"),
                                            fraction("ViewPortTY"));
            gauges.emplace_back(panel, PanelManager::toScreenRect(f, static_cast<int>(screen.Width), top, bottom));
        }
    }

    CockpitProcess program{CockpitProcess::INSTRUMENT_PAGE};
    irr::IrrlichtDevice* const& device = program.device;
    Context* const& context = program.context;
    std::vector<std::pair<IPanel*, irr::core::rect<int>>> gauges;
};

std::unique_ptr<GaugePage> page;

void BM_GaugePageFrame(benchmark::State& state) {
    if (!page) page = std::make_unique<GaugePage>();
    if (page->gaugeCount() != 6) {
        state.SkipWithError("could not build the six gauges of the instrument page");
        return;
    }
    state.SetLabel(page->label());
    // Textures, fonts and caches settle in the first frames.
    for (int i = 0; i < 30; ++i) page->frame();
    const unsigned long long count0 = allocations::count.load();
    const unsigned long long bytes0 = allocations::bytes.load();
    std::vector<unsigned long long> counts(page->gaugeCount() + 1, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) page->frame(&counts);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    const double meanMs = seconds * 1000.0 / frames;
    state.counters["target_ms"] = targetMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["share_of_target"] = meanMs / targetMs;  // wall time; the CPU column is the budget's
    state.counters["allocs_per_frame"] = static_cast<double>(allocations::count.load() - count0) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(allocations::bytes.load() - bytes0) / frames;
    // Where they come from.
    state.counters["allocs_sensor_update"] = static_cast<double>(counts[0]) / frames;
    for (std::size_t i = 0; i < page->gaugeCount(); ++i)
        state.counters["allocs_" + page->gaugeName(i)] = static_cast<double>(counts[i + 1]) / frames;
}
BENCHMARK(BM_GaugePageFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The same page drawn by the program's frame loop pass. Its pacing sleeps away the rest of the
// 36 ms period, so the wall time is the period; the CPU column is what the frame costs.
void BM_ProgramFrame(benchmark::State& state) {
    if (!page) page = std::make_unique<GaugePage>();
    if (!page->ready()) {
        state.SkipWithError("could not open the window");
        return;
    }
    state.SetLabel(page->label());
    for (int i = 0; i < 30; ++i) page->programFrame();
    const unsigned long long count0 = allocations::count.load();
    const unsigned long long bytes0 = allocations::bytes.load();
    const PagePictureCache* pictures = page->pictures();
    const unsigned long drawn0 = pictures ? pictures->drawnCount() : 0;
    const unsigned long copied0 = pictures ? pictures->copiedCount() : 0;
    for (auto _ : state) page->programFrame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["target_ms"] = targetMs;
    if (pictures) {
        state.counters["gauges_drawn_per_frame"] = static_cast<double>(pictures->drawnCount() - drawn0) / frames;
        state.counters["gauges_copied_per_frame"] = static_cast<double>(pictures->copiedCount() - copied0) / frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations::count.load() - count0) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(allocations::bytes.load() - bytes0) / frames;
}
BENCHMARK(BM_ProgramFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the bare engine clearing the same window and swapping it, nothing drawn.
void BM_BareClear(benchmark::State& state) {
    if (!page) page = std::make_unique<GaugePage>();
    if (!page->ready()) {
        state.SkipWithError("could not open the window");
        return;
    }
    state.SetLabel(page->label());
    for (int i = 0; i < 30; ++i) page->clearFrame();
    for (auto _ : state) page->clearFrame();
    state.counters["target_ms"] = targetMs;
}
BENCHMARK(BM_BareClear)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The gauges and the Context go before the engine and the process end, as in app/main.cpp.
    page.reset();
    benchmark::Shutdown();
    return 0;
}
