// One localizer analysis (the latest 2,400 reduced pairs, 90 and 150 Hz) beside a plain Goertzel
// filter pair over the same pairs (the peer), against the budget of 1 % of a 36 ms frame (360 us).
#include <benchmark/benchmark.h>

#include <cmath>

#include "sensors/radio/IQFileRadio.h"
#include "sensors/radio/LocGsTask.h"
#include "tools/gen/iq/IqGen.h"

namespace {

std::vector<uint8_t> window() {
    iqgen::IlsOptions o;
    o.seconds = 0.7;
    o.depth90 = 0.23875;
    o.depth150 = 0.16125;
    return iqgen::makeIls(o);
}

void BM_LocGsAnalysis(benchmark::State& state) {
    const std::vector<uint8_t> iq = window();
    IQFileRadio radio({IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144});
    LocGsTask task(true, &radio, 0, 110100000);
    for (auto _ : state) {
        state.PauseTiming();
        task.addSamples(iq.data(), static_cast<unsigned>(iq.size()));
        state.ResumeTiming();
        task.Update();
    }
}

// The peer: Goertzel at 90 and 150 Hz over the same reduced pairs' envelope.
void BM_GoertzelPeer(benchmark::State& state) {
    const std::vector<uint8_t> iq = window();
    std::vector<double> envelope;
    for (size_t k = 0; k + 166 <= iq.size() && envelope.size() < 2400; k += 166) {
        double i = 0, q = 0;
        for (size_t j = 0; j < 166; j += 2) i += iq[k + j], q += iq[k + j + 1];
        i = i / 83 / 255 - 0.5;
        q = q / 83 / 255 - 0.5;
        envelope.push_back(std::sqrt(4 * i * i + 4 * q * q));
    }
    const double rate = 300000.0 / 83.0;
    for (auto _ : state) {
        double result = 0;
        for (double f : {90.0, 150.0}) {
            const double c = 2 * std::cos(2 * M_PI * f / rate);
            double s1 = 0, s2 = 0;
            for (double e : envelope) {
                const double s = e + c * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            result += s1 * s1 + s2 * s2 - c * s1 * s2;
        }
        benchmark::DoNotOptimize(result);
    }
}

}  // namespace

BENCHMARK(BM_LocGsAnalysis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoertzelPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
