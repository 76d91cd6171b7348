// The memory a long flight keeps when the pilot changes pages: the program's resident memory
// after every page of the default run was shown once, and after many more page changes, as MiB
// per simulated hour of a flight that changes the page every two minutes (the peer: the 5 MiB an
// hour the program may grow by, budget_mib_per_hour). Run it under Xvfb (the textures and render
// targets of Mesa's llvmpipe live in the process, as they do on the pilot's machine).
//
// The program is made in this process as main makes it (support/CockpitProcess.h: the folder
// seeded like scripts/run, the demo flight replayed over the demo chart and terrain, 1280 x 720),
// its replay notice answered with Return; the frames are the program's frame loop
// (app/FrameLoop's runFrame), paced as in the program. A page change is F8 (the next page), the
// page shown for `frames_per_page` frames (range(1)); range(0) page changes after the first
// round. Between the two readings the flight goes on, the terrain images and meshes follow it.
#include <benchmark/benchmark.h>
#include <irrlicht.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/FrameLoop.h"
#include "panels/PanelManager.h"
#include "support/CockpitProcess.h"
#include "support/ProgramFrames.h"

namespace {

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using programframes::loopPass;

void BM_PageChangeSoak(benchmark::State& state) {
    const int changes = static_cast<int>(state.range(0));
    const int framesPerPage = static_cast<int>(state.range(1));
    for (auto _ : state) {
        CockpitProcess program(CockpitProcess::DEMO_START);
        if (!program.started()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const ConsoleToFile quiet(program.folder / "output.txt");
        PanelManager* panels = program.context->panelManager;
        for (int i = 0; i < 30; ++i) loopPass(program);
        program.pressReturn();
        for (int i = 0; i < 30; ++i) loopPass(program);
        // Every page once (twice round, so what the first visit of a page starts, such as a
        // terrain image, has arrived).
        const int pages = panels->getPageCount();
        for (int i = 0; i < 2 * pages; ++i) {
            panels->nextPage();
            for (int f = 0; f < framesPerPage; ++f) loopPass(program);
        }
        const double seen = residentMiB();
        for (int i = 0; i < changes; ++i) {
            panels->nextPage();
            for (int f = 0; f < framesPerPage; ++f) loopPass(program);
        }
        const double end = residentMiB();
        // A page change every two simulated minutes: 30 an hour.
        const double hours = changes / 30.0;
        state.counters["pages"] = pages;
        state.counters["rss_all_pages_seen_mib"] = seen;
        state.counters["rss_end_mib"] = end;
        state.counters["growth_mib"] = end - seen;
        state.counters["mib_per_simulated_hour"] = hours > 0 ? (end - seen) / hours : 0.0;
        state.counters["budget_mib_per_hour"] = 5.0;
        state.SetLabel(program.where());
    }
}
// Two simulated hours: 60 page changes, each page shown for about two seconds.
BENCHMARK(BM_PageChangeSoak)->Args({60, 50})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
