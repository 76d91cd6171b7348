// The steady frame of the instrument page (the six flight gauges of the default run) with the
// main menu's bar of ten buttons and its two live page previews (the pages before and after,
// drawn reduced into the page buttons), beside its peer, the same page with the bar hidden
// (BM_PageWithoutBar: no bar buttons, no previews). One iteration is one frame in the program's
// drawing order without its pacing sleep: the sensor manager's update (the replay of the demo
// recording), the panel manager's pass (menu refresh, the page's panels), the GUI, the page
// previews, the layer after the GUI, the swap. The CPU column is the process's CPU time per
// frame, every thread counted (with Mesa's llvmpipe the drawing runs on the CPU); the budget is
// the 36 ms frame period (target_ms, share_of_target). Counters: heap allocations and bytes per
// frame, counted by a replaced operator new, and the allocations of each step apart; a steady
// frame should allocate nothing. The label names the renderer and the two preview pages.
//
// The device and the Context are made in this process the way app/main.cpp makes them (1280 x
// 720 OpenGL window, everything loaded) in a scratch application folder seeded like scripts/run
// does. Without a DISPLAY the null device is used and the label says so: its frames cost no
// drawing, so they show the program's own work.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CockpitProcess.h"
#include "CountingNew.h"
#include "common/IniFile.h"
#include "gui/Skin.h"
#include "panels/IMainMenu.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {

// The frame period of Context::yieldAndUpdate.
constexpr double targetMs = 36.0;

// The steps of one frame whose allocations are counted apart.
enum Step { SENSORS, PANELS, GUI, PREVIEWS, AFTER_GUI, SWAP, STEP_COUNT };
const char* const stepNames[STEP_COUNT] = {"sensor_update", "panels", "gui", "previews", "after_gui", "swap"};

class InstrumentPage {
public:
    InstrumentPage() {
        if (!program.started()) return;
        PanelManager* panels = context->panelManager;
        if (!panels || !panels->getMenu()) return;
        const int page = panels->getCurrentPage();
        const IniFile config(program.folder / "data/config.ini");
        const int count = panels->getPageCount();
        previewPages = "previews of pages " + pageContent(config, (page + count - 1) % count) + " and " +
                       pageContent(config, (page + 1) % count);
        ok = true;
    }
    InstrumentPage(const InstrumentPage&) = delete;
    InstrumentPage& operator=(const InstrumentPage&) = delete;

    bool ready() const { return ok; }
    void showBar(bool visible) { context->panelManager->getMenu()->setVisible(visible); }

    // One frame in app/FrameLoop's drawing order, without its pacing; with counts the
    // allocations of each step are added to it.
    void frame(std::vector<unsigned long long>* counts = nullptr) {
        device->run();
        unsigned long long before = allocations::count.load();
        auto note = [&](Step step) {
            if (!counts) return;
            const unsigned long long now = allocations::count.load();
            (*counts)[step] += now - before;
            before = now;
        };
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        PanelManager* panels = context->panelManager;
        context->sensorManager->Update();
        note(SENSORS);
        driver->beginScene(true, true, context->skin->getBackgroundColor());
        panels->Render();
        note(PANELS);
        device->getGUIEnvironment()->drawAll();
        note(GUI);
        panels->renderInMenuPreview();
        note(PREVIEWS);
        panels->RenderAfterGUI();
        note(AFTER_GUI);
        driver->endScene();
        note(SWAP);
    }

    std::string label() const {
        return program.where() + "; " + previewPages;
    }

private:
    // "n (Factory, Factory, ...)" for the landscape panels of page n.
    static std::string pageContent(const IniFile& config, int page) {
        std::string names;
        const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
        for (int n = 0; n < count; ++n) {
            const std::string s = "P" + std::to_string(n);
            if (config.get(s, "Portrait", "0") != "0" || std::atoi(config.get(s, "Page", "-1").c_str()) != page)
                continue;
            names += (names.empty() ? "" : ", ") + config.get(s, "FactoryName");
        }
        return std::to_string(page) + " (" + names + ")";
    }

    CockpitProcess program{CockpitProcess::INSTRUMENT_PAGE};
    irr::IrrlichtDevice* const& device = program.device;
    Context* const& context = program.context;
    std::string previewPages;
    bool ok = false;
};

std::unique_ptr<InstrumentPage> page;

void runFrames(benchmark::State& state, bool withBar) {
    if (!page) page = std::make_unique<InstrumentPage>();
    if (!page->ready()) {
        state.SkipWithError("could not start the program on its instrument page");
        return;
    }
    page->showBar(withBar);
    state.SetLabel(page->label());
    // Textures, fonts, caches and the previews' render targets settle in the first frames.
    for (int i = 0; i < 30; ++i) page->frame();
    const unsigned long long count0 = allocations::count.load();
    const unsigned long long bytes0 = allocations::bytes.load();
    std::vector<unsigned long long> counts(STEP_COUNT, 0);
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
    for (int step = 0; step < STEP_COUNT; ++step)
        state.counters[std::string("allocs_") + stepNames[step]] = static_cast<double>(counts[step]) / frames;
}

void BM_PageWithMenuBar(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_PageWithMenuBar)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the same page and frame with the bar hidden, so neither its buttons nor the previews
// are drawn.
void BM_PageWithoutBar(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_PageWithoutBar)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The Context goes before the engine and the process end, as in app/main.cpp.
    page.reset();
    benchmark::Shutdown();
    return 0;
}
