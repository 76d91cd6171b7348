// Frame intervals of an idle cockpit against the 36 ms frame period the Context paces to (the
// peer: the target_ms counter). One benchmark iteration is one frame; its time is the interval
// since the previous frame was swapped, so the reported time is the mean interval, and the
// counters give its distribution over the frames of the final run (p99 wants a few hundred
// frames: --benchmark_min_time=10 gives about 280).
//
// The device and the Context are made in this process the way app/main.cpp makes them (1280 x
// 720 OpenGL window, everything loaded) in a scratch application folder, once for all cases. The
// loop body is Context::yieldAndUpdate followed by
//   empty_draw:   a cleared frame, nothing else;
//   cockpit_draw: the rest of app/main.cpp's loop body (manager updates, panels, GUI).
// Without a DISPLAY the null device is used instead and the label says so; its frames cost
// nothing, so it shows the pacing alone.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "app/AppContext.h"
#include "app/FrameLoop.h"
#include "core/ProgramEntry.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "net/URLRetriever.h"
#include "online/UpdateManager.h"
#include "TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

// The frame period of Context::yieldAndUpdate.
constexpr double targetMs = 36.0;

class InProcessCockpit {
public:
    InProcessCockpit() {
        seedCockpitFolder(folder, "", testpaths::sourceDir());
        pointUserDataIntoFolder(folder);
        const ConsoleToFile quiet(folder / "output.txt");
        withDisplay = std::getenv("DISPLAY") != nullptr;
        irr::SIrrlichtCreationParameters params = cockpitDeviceParameters({1280, 720}, false);
        if (!withDisplay) params.DriverType = irr::video::EDT_NULL;
        device = irr::createDeviceEx(params);
        if (!device) return;
        std::signal(SIGPIPE, SIG_IGN);
        initURLLibraryGlobally();
        device->setWindowCaption(L"Vantora");
        const std::string programPath = folder / "cockpit";
        context = new AppContext(device, programPath.c_str(), true);
    }
    ~InProcessCockpit() {
        const ConsoleToFile quiet(folder / "output.txt");
        delete context;
        if (!device) return;
        device->closeDevice();
        device->run();
        device->drop();
        cleanupURLLibraryGlobally();
    }
    InProcessCockpit(const InProcessCockpit&) = delete;
    InProcessCockpit& operator=(const InProcessCockpit&) = delete;

    bool ready() const { return context != nullptr; }
    bool hasDisplay() const { return withDisplay; }

    void emptyFrame() {
        device->run();
        context->yieldAndUpdate();
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xFF000000));
        driver->endScene();
    }

    // The program's own loop pass, with no frame rate shown.
    void cockpitFrame() {
        device->run();
        runFrame(context, -1);
    }

private:
    TempDir folder;
    bool withDisplay = false;
    irr::IrrlichtDevice* device = nullptr;
    Context* context = nullptr;
};

std::unique_ptr<InProcessCockpit> cockpit;

double percentile(const std::vector<double>& sorted, double p) {
    const size_t index = static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

void BM_FramePacing(benchmark::State& state) {
    if (!cockpit) cockpit = std::make_unique<InProcessCockpit>();
    if (!cockpit->ready()) {
        state.SkipWithError("could not create the device and the Context");
        return;
    }
    const bool drawCockpit = state.range(0) != 0;
    std::string label = drawCockpit ? "cockpit_draw" : "empty_draw";
    if (!cockpit->hasDisplay()) label += ", null device (DISPLAY unset)";
    state.SetLabel(label);
    auto frame = [&] { drawCockpit ? cockpit->cockpitFrame() : cockpit->emptyFrame(); };

    // The first frame's interval would include the pause since the previous run.
    frame();
    Clock::time_point previous = Clock::now();
    std::vector<double> intervalsMs;
    for (auto _ : state) {
        frame();
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - previous).count();
        previous = now;
        state.SetIterationTime(seconds);
        intervalsMs.push_back(seconds * 1000.0);
    }
    if (intervalsMs.empty()) return;
    std::sort(intervalsMs.begin(), intervalsMs.end());
    double sum = 0;
    for (double ms : intervalsMs) sum += ms;
    state.counters["frames"] = static_cast<double>(intervalsMs.size());
    state.counters["target_ms"] = targetMs;
    state.counters["mean_ms"] = sum / static_cast<double>(intervalsMs.size());
    state.counters["p50_ms"] = percentile(intervalsMs, 50);
    state.counters["p95_ms"] = percentile(intervalsMs, 95);
    state.counters["p99_ms"] = percentile(intervalsMs, 99);
    state.counters["max_ms"] = intervalsMs.back();
}
BENCHMARK(BM_FramePacing)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The Context goes before the engine and the process end, as in app/main.cpp.
    cockpit.reset();
    benchmark::Shutdown();
    return 0;
}
