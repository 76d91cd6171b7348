#pragma once
// The frames of a program made by CockpitProcess, and what they cost: one pass of the program's
// frame loop, the process's CPU time (every thread: llvmpipe draws in threads of its own), the
// spread of per-frame figures, and the peer every frame benchmark stands beside, the bare engine
// clearing and swapping the same window.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CockpitProcess.h"
#include "app/FrameLoop.h"

namespace programframes {

inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One pass of the frame loop, paced by the Context as in the program.
inline void loopPass(CockpitProcess& p) {
    p.device->run();
    runFrame(p.context, -1);
}

// The bare engine's frame: the window cleared and swapped.
inline void bareClear(CockpitProcess& p) {
    p.device->run();
    irr::video::IVideoDriver* driver = p.device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    driver->endScene();
}

// Per-frame figures (milliseconds), reported as <prefix>median_ms, <prefix>p95_ms and
// <prefix>max_ms.
struct FrameStats {
    std::vector<double> ms;
    // The figure below which the share q of the frames lie.
    double at(double q) const {
        if (ms.empty()) return 0.0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))];
    }
    void report(benchmark::State& state, const std::string& prefix) const {
        if (ms.empty()) return;
        state.counters[prefix + "median_ms"] = at(0.5);
        state.counters[prefix + "p95_ms"] = at(0.95);
        state.counters[prefix + "max_ms"] = *std::max_element(ms.begin(), ms.end());
    }
};

}  // namespace programframes
