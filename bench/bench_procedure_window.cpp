// One frame of the procedures window over the demo's page, with the destination search on the
// demo chart's airport EDVE (near the demo flight) and an offer selected, so the preview draws:
// the first runway approach where the chart knows runways, else the search's own choice (the
// demo chart has no runways, so EDVE offers only "Direct", whose preview is the airport's
// sketch). The replay's notice is answered and the offer list holds the focus, so neither the
// notice nor the on-screen keyboard covers the window. One iteration is one pass of the window's
// screen loop without its pacing: the device's run, the sensors' update, the clear to grey, the
// GUI (the page's elements under the window, and the window), the search's preview into the
// window's preview area, the layer after the GUI, the input system, the swap. The peer
// (BM_PageWithoutWindow) is the same page's own frame with the window closed, in app/FrameLoop's
// drawing order (page, GUI, menu previews, layer after the GUI, input system, swap).
//
// The CPU column is the process's CPU time per frame, every thread counted (with Mesa's llvmpipe
// the drawing runs on the CPU); the budget is the 36 ms frame period (target_ms,
// cpu_share_of_target; share_of_target is the wall time's). Counters: heap allocations and bytes
// per frame, counted by a replaced operator new, and the allocations of each step apart. The
// label names the renderer, the airport and the offer whose preview is drawn.
//
// The device and the Context are made in this process the way app/main.cpp makes them (1280 x
// 720 OpenGL window) in a scratch application folder seeded like scripts/run does. Without a
// DISPLAY the null device is used and the label says so.
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CockpitProcess.h"
#include "CountingNew.h"
#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "common/utf8.h"
#include "core/IScreenServices.h"
#include "core/ISearchBoxHandler.h"
#include "gui/CMBox.h"
#include "gui/InputSystem.h"
#include "gui/Skin.h"
#include "menu/SearchBoxHandler.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace {

// The frame period of Context::yieldAndUpdate.
constexpr double targetMs = 36.0;

// The steps of one frame whose allocations are counted apart.
enum Step { SENSORS, PAGE, GUI, PREVIEW, AFTER_GUI, SWAP, STEP_COUNT };
const char* const stepNames[STEP_COUNT] = {"sensor_update", "page", "gui", "preview", "after_gui", "swap"};

// The list box among the element's descendants that shows the offers, item for item.
irr::gui::IGUIListBox* findOfferList(irr::gui::IGUIElement* element, const std::vector<IndicatedProcedure>& offers) {
    for (irr::gui::IGUIElement* child : element->getChildren()) {
        if (child->getType() == irr::gui::EGUIET_LIST_BOX) {
            auto* list = static_cast<irr::gui::IGUIListBox*>(child);
            bool same = list->getItemCount() == offers.size() && !offers.empty();
            for (irr::u32 i = 0; same && i < list->getItemCount(); ++i)
                same = convertWStringToUtf8String(list->getListItem(i)) == offers[i].label;
            if (same) return list;
        }
        if (irr::gui::IGUIListBox* found = findOfferList(child, offers)) return found;
    }
    return nullptr;
}

class WindowFrames {
public:
    WindowFrames() {
        if (!program.started() || !context->procedureManager || !context->panelManager || !context->screen) return;
        IChart* chart = context->panelManager->getChart();
        if (chart == nullptr) return;
        for (int id : chart->getMatchingChartElements("EDVE", 10)) {
            IChartElement* e = chart->getChartElement(id);
            if (e != nullptr && e->getType() == IChartElement::AIRPORT) {
                airport = e;
                airportId = id;
                break;
            }
        }
        search = dynamic_cast<SearchBoxHandler*>(context->screen->getSearchBoxHandler());
        // The replay's first step puts up its notice ("A logfile is in use."); Return answers it,
        // as the pilot would before opening the window.
        const ConsoleToFile quiet(program.folder / "output.txt");
        pageFrame();
        program.pressReturn();
        pageFrame();
        ok = airport != nullptr && search != nullptr && context->procedureManager->getProcedureWindow() != nullptr;
    }
    WindowFrames(const WindowFrames&) = delete;
    WindowFrames& operator=(const WindowFrames&) = delete;

    bool ready() const { return ok; }

    // Opens the window as newProcedure does before its loop, for the airport, and selects the
    // first runway approach offered (else the search's own choice stays). Answers whether an offer with
    // a preview is selected.
    bool open() {
        ProcedureManager* manager = context->procedureManager;
        irr::gui::IGUIWindow* window = manager->getProcedureWindow();
        window->setVisible(true);
        bringToFrontRecursive(window);
        const ConsoleToFile quiet(program.folder / "output.txt");
        manager->bindSearch(search, airport, airportId, true);
        const std::vector<IndicatedProcedure>& offers = search->getOfferedProcedures();
        if (irr::gui::IGUIListBox* list = findOfferList(window, offers)) {
            for (size_t i = 0; i < offers.size(); ++i) {
                if (offers[i].label.rfind("RWY ", 0) != 0) continue;
                list->setSelected(static_cast<int>(i));
                break;
            }
            // As a tap on the list: the search box loses the focus and the on-screen keyboard,
            // which would cover the preview, closes.
            device->getGUIEnvironment()->setFocus(list);
        }
        IndicatedProcedure* selected = search->getSelectedProcedure();
        offer = selected != nullptr ? selected->label : std::string("none");
        context->screen->setAcceptMessagesEnabled(false);
        context->screen->setMessagesHidden(true);
        return selected != nullptr && selected->factory != nullptr;
    }
    void close() {
        context->procedureManager->getProcedureWindow()->setVisible(false);
        context->screen->setAcceptMessagesEnabled(true);
        context->screen->setMessagesHidden(false);
    }

    // One pass of the window's screen loop, without its pacing.
    void windowFrame(std::vector<unsigned long long>* counts = nullptr) {
        device->run();
        Counter note{counts};
        context->screen->updateSensors();
        note(SENSORS);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xFF808080));
        note(PAGE);
        device->getGUIEnvironment()->drawAll();
        note(GUI);
        search->renderPreview(context->procedureManager->getPreviewRect());
        note(PREVIEW);
        context->screen->RenderAfterGUI();
        context->inputSystem->render();
        note(AFTER_GUI);
        driver->endScene();
        note(SWAP);
    }

    // The page's own frame in app/FrameLoop's drawing order, without its pacing.
    void pageFrame(std::vector<unsigned long long>* counts = nullptr) {
        device->run();
        Counter note{counts};
        PanelManager* panels = context->panelManager;
        context->sensorManager->Update();
        note(SENSORS);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, context->skin->getBackgroundColor());
        panels->Render();
        note(PAGE);
        device->getGUIEnvironment()->drawAll();
        note(GUI);
        panels->renderInMenuPreview();
        note(PREVIEW);
        panels->RenderAfterGUI();
        context->inputSystem->render();
        note(AFTER_GUI);
        driver->endScene();
        note(SWAP);
    }

    std::string where() const { return program.where(); }
    std::string label() const { return program.where() + "; EDVE, preview of " + offer; }

private:
    // Adds the allocations since the last step to the step's count.
    struct Counter {
        std::vector<unsigned long long>* counts;
        unsigned long long before = allocations::count.load();
        void operator()(Step step) {
            if (!counts) return;
            const unsigned long long now = allocations::count.load();
            (*counts)[step] += now - before;
            before = now;
        }
    };

    CockpitProcess program;
    irr::IrrlichtDevice* const& device = program.device;
    Context* const& context = program.context;
    SearchBoxHandler* search = nullptr;
    IChartElement* airport = nullptr;
    int airportId = ISearchBoxHandler::invalidElementId;
    std::string offer = "none";
    bool ok = false;
};

std::unique_ptr<WindowFrames> frames;

// CPU time of the whole process, every thread counted.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void runFrames(benchmark::State& state, bool withWindow) {
    if (!frames) frames = std::make_unique<WindowFrames>();
    if (!frames->ready()) {
        state.SkipWithError("could not start the program with the demo chart's EDVE and the procedures window");
        return;
    }
    if (withWindow && !frames->open()) {
        frames->close();
        state.SkipWithError("no procedure with a preview offered for EDVE");
        return;
    }
    auto frame = [withWindow](std::vector<unsigned long long>* counts) {
        if (withWindow)
            frames->windowFrame(counts);
        else
            frames->pageFrame(counts);
    };
    // Textures, fonts and caches settle in the first frames.
    for (int i = 0; i < 30; ++i) frame(nullptr);
    const unsigned long long count0 = allocations::count.load();
    const unsigned long long bytes0 = allocations::bytes.load();
    std::vector<unsigned long long> counts(STEP_COUNT, 0);
    const double cpu0 = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame(&counts);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = processCpuSeconds() - cpu0;
    state.SetLabel(withWindow ? frames->label() : frames->where() + "; the demo's page, window closed");
    if (withWindow) frames->close();
    const double count = static_cast<double>(state.iterations());
    const double meanMs = seconds * 1000.0 / count;
    state.counters["target_ms"] = targetMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["share_of_target"] = meanMs / targetMs;  // wall time
    // The budget's share: the process's CPU time per frame, llvmpipe's threads included.
    state.counters["cpu_share_of_target"] = cpuSeconds * 1000.0 / count / targetMs;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations::count.load() - count0) / count;
    state.counters["bytes_per_frame"] = static_cast<double>(allocations::bytes.load() - bytes0) / count;
    for (int step = 0; step < STEP_COUNT; ++step)
        state.counters[std::string("allocs_") + stepNames[step]] = static_cast<double>(counts[step]) / count;
}

void BM_ProcedureWindowWithPreview(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_ProcedureWindowWithPreview)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the same page's frame with the window closed.
void BM_PageWithoutWindow(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_PageWithoutWindow)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The Context goes before the engine and the process end, as in app/main.cpp.
    frames.reset();
    benchmark::Shutdown();
    return 0;
}
