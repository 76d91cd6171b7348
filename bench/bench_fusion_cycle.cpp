// Cost of one cycle of the fusion engine's thread in automatic mode, stepped on the manual clock
// over the simulated unit at 1 kHz: with GNSS (the delta-rotation estimator), with air data as
// well (the averaged pair) and without GNSS (the 50 particle passes), each after a minute and
// after two hours of flight. Peers: one update of Madgwick's and of Mahony's filter
// (bench/support/PeerAhrs.h), the gravity-and-field filters the engine is measured against;
// budget 150 us a cycle (15 % of a core at 1 kHz), 1 ms with particles, two hours within 20 % of
// one minute.
//
// Two hours of cycles at 1 kHz (7.2 million, over a trace of as many samples) would take longer
// than the whole benchmark run, so the two-hour state is reached directly. Everything the engine
// keeps is bounded by age or count (its sample and delta-rotation lists, the GNSS window and the
// acceleration history of a minute, the gyro fusion's offsets), and fills within the first
// minute; what two hours add is the time itself and the magnetometer fit's full store of
// readings (100 cells over the field's sphere, where a minute's flight fills only a part). The
// two-hour engine therefore starts with the program clock two hours on, so every time it holds
// and subtracts is as large as in flight, and with a calibration file holding 100 readings spread
// over the trace's sphere; it then flies the same minute before it is measured.
//
// Also here: an engine idle on the device's own sensors (which this machine lacks: the source
// answers without data, as a device whose sensors are off does) as a share of a core on the real
// clock (budget 5 %), and the heap one engine holds after a minute of flight (budget 10 MB).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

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

// A folder for an engine's calibration file, removed with what the engine saved into it.
struct CalibrationFolder {
    std::string folder;
    CalibrationFolder() {
        char name[] = "/tmp/bench_fusion_cycleXXXXXX";
        if (::mkdtemp(name) != nullptr) folder = name;
    }
    ~CalibrationFolder() {
        std::remove(file().c_str());
        if (!folder.empty()) ::rmdir(folder.c_str());
    }
    std::string file() const { return folder + "/calibration.ini"; }
};

struct Flight {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    Trace trace;
    std::unique_ptr<SimulatedImuSource> source;
    std::unique_ptr<InternalSensorFusion> engine;
    std::unique_ptr<FusionThread> thread;
    double start = 0;

    CalibrationFolder calibration;

    // hoursBefore: how long the engine has flown before the warm-up (see the top of the file).
    Flight(Scenario scenario, bool airData, double warmUp, double hoursBefore = 0.0) {
        Options options;
        options.scenario = scenario;
        options.rate = 1000.0;
        options.airData = airData;
        options.duration = warmUp + 30.0;
        trace = generate(options);
        if (hoursBefore > 0.0) {
            clock.advanceSecs(hoursBefore * 3600.0 - warmUp);
            if (!writeSeededCalibration(trace, calibration.file())) std::fprintf(stderr, "no calibration file\n");
        }
        static const auto factories = makeRotationEstimationFactories();
        RotationEstimationSlots slots = {};
        fillRotationEstimationSlots(factories, slots);
        start = getSecs();
        source = std::make_unique<SimulatedImuSource>(trace, start, false);
        engine = std::make_unique<InternalSensorFusion>(nullptr, source.get(), nullptr, slots, calibration.file(),
                                                        FusionSettings(), nullptr);
        if (hoursBefore > 0.0) engine->loadCalibration();
        thread = std::make_unique<FusionThread>(engine.get());
        thread->start();
        while (getSecs() - start < warmUp) step();
    }
    ~Flight() {
        engine->requestExit();
        thread->cycle();
        thread->finish();
        thread.reset();
        engine.reset();
    }
    // A cycle a millisecond (the cycle itself sleeps the millisecond on the manual clock).
    void step() { thread->cycle(); }
};

void cycle(benchmark::State& state, Scenario scenario, bool airData, double hoursBefore) {
    Flight flight(scenario, airData, 60.0, hoursBefore);
    for (auto _ : state) flight.step();
    state.counters["references"] = static_cast<double>(flight.thread->getReferences().size());
}

void BM_FusionCycle_Gnss(benchmark::State& state) {
    cycle(state, Scenario::Turn15, false, 0.0);
}
void BM_FusionCycle_GnssAndAirData(benchmark::State& state) {
    cycle(state, Scenario::Turn15, true, 0.0);
}
void BM_FusionCycle_NoGnssParticles(benchmark::State& state) {
    cycle(state, Scenario::GnssOutage, false, 0.0);
}
void BM_FusionCycle_Gnss_After2h(benchmark::State& state) {
    cycle(state, Scenario::Turn15, false, 2.0);
}
void BM_FusionCycle_GnssAndAirData_After2h(benchmark::State& state) {
    cycle(state, Scenario::Turn15, true, 2.0);
}
void BM_FusionCycle_NoGnssParticles_After2h(benchmark::State& state) {
    cycle(state, Scenario::GnssOutage, false, 2.0);
}
BENCHMARK(BM_FusionCycle_Gnss)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_GnssAndAirData)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_NoGnssParticles)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_FusionCycle_Gnss_After2h)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_GnssAndAirData_After2h)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_FusionCycle_NoGnssParticles_After2h)->Unit(benchmark::kMicrosecond)->Iterations(5000);

double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The engine's own thread on the device's sensors, on the real clock, for two seconds while this
// thread sleeps: the process's CPU time over the wall time is the engine's share of a core.
void BM_FusionIdle_InternalSource(benchmark::State& state) {
    static const auto factories = makeRotationEstimationFactories();
    double share = 0.0;
    for (auto _ : state) {
        RotationEstimationSlots slots = {};
        fillRotationEstimationSlots(factories, slots);
        CalibrationFolder calibration;
        InternalSensorFusion engine(nullptr, nullptr, slots, calibration.file(), FusionSettings(), false, false,
                                    nullptr);
        std::string message;
        int duration = 0;
        bool warning = false;
        engine.Update(message, duration, warning);  // starts the thread
        ::usleep(200000);                           // past its start-up
        const double wall0 = getSecs(), cpu0 = processCpuSeconds();
        while (getSecs() - wall0 < 2.0) {
            ::usleep(50000);
            engine.Update(message, duration, warning);
        }
        share = (processCpuSeconds() - cpu0) / (getSecs() - wall0);
    }
    state.counters["core_percent"] = 100.0 * share;
}
BENCHMARK(BM_FusionIdle_InternalSource)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The heap one engine holds after a minute of flight over the simulated unit (the trace's own
// memory left out): what a second engine would add.
void BM_FusionMemory_PerEngine(benchmark::State& state) {
    double bytes = 0.0;
    for (auto _ : state) {
        ManualClock clock{50000000};
        ScopedClock scoped{clock};
        Options options;
        options.scenario = Scenario::Turn15;
        options.rate = 1000.0;
        options.duration = 90.0;
        const Trace trace = generate(options);
        static const auto factories = makeRotationEstimationFactories();
        const size_t before = mallinfo2().uordblks;
        {
            RotationEstimationSlots slots = {};
            fillRotationEstimationSlots(factories, slots);
            SimulatedImuSource source(trace, getSecs(), false);
            auto engine = std::make_unique<InternalSensorFusion>(nullptr, &source, nullptr, slots, "/nonexistent.ini",
                                                                 FusionSettings(), nullptr);
            FusionThread thread(engine.get());
            thread.start();
            const double start = getSecs();
            while (getSecs() - start < 60.0) thread.cycle();
            bytes = static_cast<double>(mallinfo2().uordblks - before);
            engine->requestExit();
            thread.cycle();
            thread.finish();
        }
    }
    state.counters["heap_MB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_FusionMemory_PerEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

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
