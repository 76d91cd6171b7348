// Importing synced aircraft profiles: a text that only names a count of 1,000 makes 1,000 default
// profiles, each with the built-in engine settings (budget 300 ms for one import; it runs on the GUI
// thread). Peer: the plain alternative of reading the same 1,000 profiles back from their exported
// text, where every engine section is already present and nothing is built from the defaults.
#include <benchmark/benchmark.h>

#include <string>

#include "aircraft/AircraftManager.h"

namespace {

constexpr int kProfiles = 1000;

const std::string& countOnlyText() {
    static const std::string text = "aircraftCount = " + std::to_string(kProfiles) + "\n";
    return text;
}

void BM_ImportDefaultProfiles(benchmark::State& state) {
    int count = 0;
    for (auto _ : state) {
        AircraftManager manager(nullptr);
        manager.importData(countOnlyText(), false);
        count = manager.getAircraftCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["profiles"] = count;
}
BENCHMARK(BM_ImportDefaultProfiles)->Unit(benchmark::kMillisecond);

void BM_PeerImportExportedProfiles(benchmark::State& state) {
    AircraftManager source(nullptr);
    source.importData(countOnlyText(), false);
    const std::string exported = source.exportData();
    int count = 0;
    for (auto _ : state) {
        AircraftManager manager(nullptr);
        manager.importData(exported, false);
        count = manager.getAircraftCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["profiles"] = count;
    state.counters["bytes"] = static_cast<double>(exported.size());
}
BENCHMARK(BM_PeerImportExportedProfiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
