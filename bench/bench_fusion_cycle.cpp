// Cost of one cycle of the fusion engine's thread in automatic mode, stepped on the manual clock
// over the simulated unit at 1 kHz: with GNSS (the delta-rotation estimator), with air data as
// well (the averaged pair) and without GNSS (the 50 particle passes), each after a minute of
// flight. Peers: one update of Madgwick's and of Mahony's filter (bench/support/PeerAhrs.h), the
// gravity-and-field filters the engine is measured against; budget 150 us a cycle (15 % of a
// core at 1 kHz), 1 ms with particles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "bench/support/PeerAhrs.h"
#include "tools/flighttrace/FlightTrace.h"
#include "tools/flighttrace/SimulatedImuSource.h"

namespace {

using namespace flighttrace;

struct Flight {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    Trace trace;
    std::unique_ptr<SimulatedImuSource> source;
    std::unique_ptr<InternalSensorFusion> engine;
    std::unique_ptr<FusionThread> thread;
    double start = 0;

    Flight(Scenario scenario, bool airData, double warmUp) {
        Options options;
        options.scenario = scenario;
        options.rate = 1000.0;
        options.airData = airData;
        options.duration = warmUp + 30.0;
        trace = generate(options);
        static const auto factories = makeRotationEstimationFactories();
        RotationEstimationSlots slots = {};
        fillRotationEstimationSlots(factories, slots);
        start = getSecs();
        source = std::make_unique<SimulatedImuSource>(trace, start, false);
        engine = std::make_unique<InternalSensorFusion>(nullptr, source.get(), nullptr, slots, "/nonexistent.ini",
                                                        FusionSettings(), nullptr);
        thread = std::make_unique<FusionThread>(engine.get());
        thread->start();
        while (getSecs() - start < warmUp) step();
    }
    ~Flight() {
        engine->requestExit();
        thread->cycle();
        thread->finish();
    }
    // A cycle a millisecond (the cycle itself sleeps the millisecond on the manual clock).
    void step() { thread->cycle(); }
};

void cycle(benchmark::State& state, Scenario scenario, bool airData) {
    Flight flight(scenario, airData, 60.0);
    for (auto _ : state) flight.step();
    state.counters["references"] = static_cast<double>(flight.thread->getReferences().size());
}

void BM_FusionCycle_Gnss(benchmark::State& state) {
    cycle(state, Scenario::Turn15, false);
}
void BM_FusionCycle_GnssAndAirData(benchmark::State& state) {
    cycle(state, Scenario::Turn15, true);
}
void BM_FusionCycle_NoGnssParticles(benchmark::State& state) {
    cycle(state, Scenario::GnssOutage, false);
}
BENCHMARK(BM_FusionCycle_Gnss)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_GnssAndAirData)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_NoGnssParticles)->Unit(benchmark::kMicrosecond)->Iterations(5000);

template <class Filter>
void peer(benchmark::State& state) {
    Options options;
    options.scenario = Scenario::Turn15;
    options.rate = 1000.0;
    options.duration = 10.0;
    const Trace trace = generate(options);
    Filter filter;
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& s = trace.samples[i];
        filter.update(s.gyro.X, s.gyro.Y, s.gyro.Z, s.acceleration.X, s.acceleration.Y, s.acceleration.Z,
                      s.magnetic.X, s.magnetic.Y, s.magnetic.Z, 0.001);
        if (++i == trace.samples.size()) i = 0;
    }
    benchmark::DoNotOptimize(filter.q.w);
}
void BM_Peer_Madgwick(benchmark::State& state) {
    peer<peer::Madgwick>(state);
}
void BM_Peer_Mahony(benchmark::State& state) {
    peer<peer::Mahony>(state);
}
BENCHMARK(BM_Peer_Madgwick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_Mahony)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
