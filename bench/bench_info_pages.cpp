// One steady frame of the landscape pages of the default layout that carry the information
// panels, beside its peer, the same page with those panels as empty panes (the stand-ins the
// layout had before they were built): what the information panels add to a frame.
//   page 3: the moving map and 12 one-value panels;
//   page 8: 24 engine gauges;
//   page 6: glide information and the side view;
//   page 11: the details page, showing an airport of the demo chart.
// One iteration is one frame: the sensor manager's update (the demo recording's replay), the
// page's panels drawn in their layout rectangles, the swap. The CPU column is the process's CPU
// time per frame, every thread counted (with llvmpipe the drawing runs on the CPU); the budget is
// the 36 ms frame period (budget_ms; share_of_budget is the wall time's share). allocs_per_frame
// counts the heap allocations of a steady frame (a replaced operator new), allocs_panels those
// made while the page's panels draw (the GUI elements they own are drawn by the GUI pass, which
// allocs_per_frame includes with the sensor update).
// BM_OneValueTexts draws only page 3's one-value panels, with the null device when DISPLAY is
// unset: their own text and scale work, against 1 % of the frame period (budget_ms).
//
// The device and Context are made in this process as app/main.cpp makes them (1280 x 720), in a
// scratch application folder seeded as scripts/run does; the label names the renderer.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CockpitProcess.h"
#include "CountingNew.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "panels/DetailsPanel.h"
#include "panels/IMainMenu.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"
#include "panels/PanelFactories.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace {

constexpr double targetMs = 36.0;

// The kinds this page set is about; on the peer's pages they are empty panes.
const std::set<std::string> infoKinds{"OneSegmentPanel", "CheckListPanel", "GliderPanel",   "Details",
                                      "SideViewPanel",   "GlideInfoPanel", "EngineIndicator", "TextPanel",
                                      "BarPanel"};

class InfoPages {
public:
    InfoPages() = default;
    ~InfoPages() {
        const ConsoleToFile quiet(program.folder / "output.txt");
        clear();
    }
    InfoPages(const InfoPages&) = delete;
    InfoPages& operator=(const InfoPages&) = delete;

    bool ready() const { return program.started() && context->panelManager != nullptr; }
    std::string label() const { return program.where(); }
    std::size_t panelCount() const { return panels.size(); }

    // Builds the panels of the landscape page: the information kinds as themselves, or as empty
    // panes (emptyPanes), the others as themselves; only (when given) the kinds of onlyKind.
    void build(int page, bool emptyPanes, const std::string& onlyKind = "") {
        clear();
        IniFile config(program.folder / "data/config.ini");
        const auto& factories = context->panelManager->getPanelFactories();
        IMainMenu* menu = context->panelManager->getMenu();
        const irr::core::dimension2du screen = device->getVideoDriver()->getScreenSize();
        const int top = menu ? menu->getPanelTop() : 0;
        const int bottom = menu ? menu->getPanelBottom() : static_cast<int>(screen.Height);
        const int count = std::atoi(config.get("", "PanelCount", "0").c_str());
        for (int n = 0; n < count; ++n) {
            const std::string s = "P" + std::to_string(n);
            const std::string kind = config.get(s, "FactoryName");
            // An empty orientation is landscape, as the panel manager reads it.
            if (std::atoi(config.get(s, "Portrait", "0").c_str()) != 0 ||
                std::atoi(config.get(s, "Page", "-1").c_str()) != page)
                continue;
            if (!onlyKind.empty() && kind != onlyKind) continue;
            const std::size_t index = static_cast<std::size_t>(std::atoi(config.get(s, "FactoryIndex").c_str()));
            if (index >= factories.size()) continue;
            IPanel* panel = nullptr;
            if (emptyPanes && infoKinds.count(kind)) {
                panel = new EmptyPanePanel(kind);
            } else {
                factories[index]->loadSetupFromIni(&config, s);
                panel = factories[index]->Create();
            }
            if (!panel) continue;
            if (auto* details = dynamic_cast<DetailsPanel*>(panel)) showAnAirport(details);
            auto fraction = [&](const char* key) { return std::atof(config.get(s, key).c_str()); };
            const irr::core::rect<double> f(fraction("ViewPortSX"), fraction("ViewPortSY"), fraction("ViewPortTX"),
                                            fraction("ViewPortTY"));
            panels.emplace_back(panel, PanelManager::toScreenRect(f, static_cast<int>(screen.Width), top, bottom));
        }
    }

    // One frame; the heap allocations of the panels' own drawing are added to panelAllocations.
    void frame() {
        device->run();
        context->sensorManager->Update();
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xFF000000));
        const unsigned long long before = allocations::count.load();
        for (auto& p : panels) p.first->render(p.second);
        panelAllocations += allocations::count.load() - before;
        device->getGUIEnvironment()->drawAll();
        driver->endScene();
    }
    unsigned long long panelAllocations = 0;

private:
    void clear() {
        for (auto& p : panels) delete p.first;
        panels.clear();
    }
    // The first airport of the chart with frequencies, else the first airport.
    void showAnAirport(DetailsPanel* details) {
        ExtendedChart* chart = context->panelManager->getChart();
        if (chart == nullptr) return;
        int found = details::noElement;
        const int n = std::min(chart->getStaticElementCount(), 200000);
        for (int id = 0; id < n; ++id) {
            IChartElement* e = chart->getChartElement(id);
            if (e == nullptr || e->getType() != IChartElement::AIRPORT) continue;
            if (found == details::noElement) found = id;
            if (!e->getComFrequencies().empty()) {
                found = id;
                break;
            }
        }
        if (found != details::noElement) details->setChartElement(true, chart->getChartElement(found), found);
    }

    CockpitProcess program{CockpitProcess::DEMO_START};
    irr::IrrlichtDevice* const& device = program.device;
    Context* const& context = program.context;
    std::vector<std::pair<IPanel*, irr::core::rect<int>>> panels;
};

std::unique_ptr<InfoPages> pages;

void runFrames(benchmark::State& state, int page, bool emptyPanes, const std::string& onlyKind = "",
               double budgetMs = targetMs) {
    if (!pages) pages = std::make_unique<InfoPages>();
    if (!pages->ready()) {
        state.SkipWithError("the program did not start");
        return;
    }
    {
        const ConsoleToFile quiet("/dev/null");
        pages->build(page, emptyPanes, onlyKind);
        for (int i = 0; i < 30; ++i) pages->frame();
    }
    if (pages->panelCount() == 0) {
        state.SkipWithError("no panel on the page");
        return;
    }
    state.SetLabel(pages->label() + ", " + std::to_string(pages->panelCount()) + " panels");
    const ConsoleToFile quiet("/dev/null");
    const unsigned long long count0 = allocations::count.load();
    pages->panelAllocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) pages->frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    const double meanMs = seconds * 1000.0 / frames;
    state.counters["budget_ms"] = budgetMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["share_of_budget"] = meanMs / budgetMs;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations::count.load() - count0) / frames;
    state.counters["allocs_panels"] = static_cast<double>(pages->panelAllocations) / frames;
}

void BM_InfoPage(benchmark::State& state) {
    runFrames(state, static_cast<int>(state.range(0)), false);
}
void BM_EmptyPanes(benchmark::State& state) {
    runFrames(state, static_cast<int>(state.range(0)), true);
}
void BM_OneValueTexts(benchmark::State& state) {
    runFrames(state, 3, false, "OneSegmentPanel", targetMs / 100.0);
}

}  // namespace

BENCHMARK(BM_InfoPage)->Arg(3)->Arg(8)->Arg(6)->Arg(11)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyPanes)
    ->Arg(3)
    ->Arg(8)
    ->Arg(6)
    ->Arg(11)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneValueTexts)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The panels and the Context go before the engine and the process end, as in app/main.cpp.
    pages.reset();
    benchmark::Shutdown();
    return 0;
}
