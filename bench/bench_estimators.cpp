// Cost of one fusion iteration of each attitude estimator with its lists full at 1 kHz sample
// spacing: the fusion thread's setters of one cycle, then calculateRotationMatrix (type 7: its
// 50 passes of the particle-like mode). The same after two hours of 1 Hz fixes, where the lists
// that keep fixes have filled up, must cost about the same (within 20 %). And the memory the
// twelve hold once every list is at its bound.
//
// Peer: the budget of a fusion cycle at 1 kHz: 20 us per estimator, 200 us for type 7's passes.
// The flight is a steady 15 degree turn at 50 m/s with a fix every second.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vector3d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/RotationEstimationTable.h"

namespace {

using Vec = irr::core::vector3d<double>;

constexpr double kBank = 15.0 / 57.29577950560105;
constexpr double kSpeed = 50.0;
const double kRate = 9.81 * std::tan(kBank) / kSpeed;  // rad/s
const Vec kField(5.0, -45.0, 18.0);                      // µT, earth frame

// The cycle's inputs of a steady turn at time t (seconds).
class Turn {
public:
    explicit Turn(double start) : t(start) {}

    // One cycle of the fusion thread; a fix every whole second. calculate: run the selected
    // estimator's calculation (false: keep it fed only, as the unselected ones are).
    bool cycle(IRotationEstimation& e, double dt, bool calculate, bool particle) {
        const double previous = t;
        t += dt;
        const bool fix = std::floor(t) != std::floor(previous);
        e.setDebugStream(nullptr);
        e.setGPSFilterResult(fix ? GPS_Filter::ACCEPTED : GPS_Filter::SAME_SAMPLE);
        e.setGPSFilterRating(GPS_Filter::QUALITY_GOOD);
        if (fix) {
            const double f = std::floor(t);
            Vec force = Vec(std::cos(kRate * (f - 0.5)), 0, -std::sin(kRate * (f - 0.5))) * (kSpeed * kRate) +
                        Vec(0, 9.81, 0);
            Vec velocity(kSpeed * std::sin(kRate * (f - 0.5)), 0, kSpeed * std::cos(kRate * (f - 0.5)));
            double track = std::fmod(kRate * (f - 0.5) * 57.29577950560105, 360.0), speed = kSpeed;
            e.setAverageAcc_abs(&force, f - 1, f);
            e.setAverageVel_abs(&velocity, f - 1, f);
            e.setAverageGroundtrack(&track, f, f - 1);
            e.setAverageGroundspeed(&speed, f, f - 1);
        }
        e.setIterationTime(t);
        e.setHeadingRecommendation(true, 3.0);
        const Matrix3x3 attitude = createYawMatrix(kRate * t) * createRollMatrix(-kBank);
        Vec acc(0, -9.81 / std::cos(kBank), 0);
        Vec gyro = attitude.getTranspose() * Vec(0, kRate, 0);
        Vec mag = (attitude.getTranspose() * kField) * -1.0;
        e.setAcc_rel(&acc, t);
        e.setBluredAcc_rel(&acc, t - 0.1);
        e.setMag_rel(&mag, t);
        e.setBluredMag_rel(&mag, t - 0.1);
        e.setGyro_rel(&gyro, t);
        e.setBluredGyro_rel(&gyro, t - 0.5);
        Matrix3x3 delta = createRollMatrix(-kBank).getTranspose() * createYawMatrix(kRate * dt) * createRollMatrix(-kBank);
        e.setDeltaRotation(&delta, previous, t);
        double tas = kSpeed;
        e.setTrueAirspeed(&tas, t);
        e.calculateMultiPassConstants();
        if (!calculate) return false;
        ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
        e.setWarningLevels(levels, ISensor::GOOD);
        Matrix3x3 m;
        bool ok = false;
        if (particle) {
            for (int i = 0; i < 50; ++i) {
                e.setFallbackSpeed(i / 49.0 * 60.0);
                m = Matrix3x3();
                ok = e.calculateRotationMatrix(m) || ok;
            }
        } else {
            ok = e.calculateRotationMatrix(m);
        }
        benchmark::DoNotOptimize(m);
        return ok;
    }

    double t;
};

std::unique_ptr<IRotationEstimation> make(int type) {
    RotationEstimationSlots slots = {};
    auto factories = makeRotationEstimationFactories();
    std::vector<std::unique_ptr<IRotationEstimationFactory>> one;
    one.push_back(std::move(factories[static_cast<size_t>(type)]));
    fillRotationEstimationSlots(one, slots);
    slots[type]->setFallbackSpeed(60.0);
    slots[type]->setUserConvergenceParameter(0.7);
    slots[type]->setGPSSigmaOverT(1.0);
    return std::unique_ptr<IRotationEstimation>(slots[type]);
}

// range(0): the type; range(1): 0 after one minute at 1 kHz, 1 after two hours of fixes (at
// 10 Hz cycles) followed by that minute.
void BM_EstimatorIteration(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const bool particle = type == IRotationEstimationFactory::FIXED_VELOCITY_DELTA_ROTATIONS;
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    std::unique_ptr<IRotationEstimation> e = make(type);
    Turn turn(1.0);
    if (state.range(1)) {
        for (int i = 0; i < 2 * 3600 * 10; ++i) turn.cycle(*e, 0.1, true, false);
    }
    for (int i = 0; i < 60000; ++i) turn.cycle(*e, 0.001, true, false);
    int accepted = 0, runs = 0;
    for (auto _ : state) {
        accepted += turn.cycle(*e, 0.001, true, particle) ? 1 : 0;
        ++runs;
    }
    state.counters["accepted"] = runs ? static_cast<double>(accepted) / runs : 0;
    state.SetLabel(makeRotationEstimationFactories()[static_cast<size_t>(type)]->getName());
}
BENCHMARK(BM_EstimatorIteration)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The twelve fed for two hours of fixes and then a minute of cycles at range(0) Hz with none of
// them selected (so no calculation prunes a list): the heap they hold.
void BM_TwelveAtCapacity(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ManualClock clock(1'000'000);
        ScopedClock scoped(clock);
        const size_t before = mallinfo2().uordblks;
        RotationEstimationSlots slots = {};
        fillRotationEstimationSlots(makeRotationEstimationFactories(), slots);
        Turn turn(1.0);
        for (int i = 0; i < 2 * 3600 * 10; ++i) {
            const double t = turn.t;
            for (IRotationEstimation* e : slots) {
                turn.t = t;
                turn.cycle(*e, 0.1, false, false);
            }
        }
        for (int i = 0; i < 60 * rate; ++i) {
            const double t = turn.t;
            for (IRotationEstimation* e : slots) {
                turn.t = t;
                turn.cycle(*e, 1.0 / rate, false, false);
            }
        }
        const size_t after = mallinfo2().uordblks;
        state.counters["MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
        for (IRotationEstimation* e : slots) delete e;
    }
}
BENCHMARK(BM_TwelveAtCapacity)->Arg(1000)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
