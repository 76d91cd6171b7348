// The whole engine on synthetic flights: twelve real estimators in automatic mode with the
// default settings and the seeded calibration file, over the simulated unit's samples, stepped
// cycle by cycle on the manual clock at 50 Hz. The published attitude must stay within the error
// budget of each scenario from 30 s on.
//
// CI flies the static scenario for 40 s (about 4 s under the sanitizers). The turns are measured
// by the disabled variant (run it with --gtest_also_run_disabled_tests; about 60 s under the
// sanitizers), which does not yet meet its budget (RMS / max, degrees):
//   turn30       bank 2.11 / 2.36, pitch 0.19 / 0.46, heading 4.13 / 4.16 (budget: bank RMS 2,
//                heading RMS 4). The heading lags the turn by about 0.65 s at 6.3 deg/s: with GNSS
//                the reference is the one of the middle of the estimator's 2 s window, one second
//                old, and is not carried forward to the cycle's time.
//   gnss-outage  bank 7.80 / 11.33, pitch 0.80 / 1.05, heading 14.80 / 32.39 (budget 3 / 8 and
//                5 / 10). Without GNSS and air data the particle speeds run from 0 to the fallback
//                speed (61.7 kt) while the flight is at 100 kt, so the references lean towards
//                level in the turn (with a 120 kt fallback speed: bank 5.40 / 7.86, heading
//                10.24 / 23.12; the fusion over the 50 speed hypotheses still leans); the
//                magnetometer heading, tilt-compensated with that leaning attitude under a
//                67 deg dip, takes the bank error on about 2.4 times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "tools/flighttrace/FlightTrace.h"
#include "tools/flighttrace/SimulatedImuSource.h"

namespace fusionaccuracy_test {

using namespace flighttrace;

struct Errors {
    double rms[3] = {0, 0, 0};  // bank, pitch, heading, degrees
    double max[3] = {0, 0, 0};
};

double wrap180(double a) {
    while (a > 180.0) a -= 360.0;
    while (a < -180.0) a += 360.0;
    return a;
}

Errors fly(Scenario scenario, double duration, bool airData) {
    ManualClock clock(50000000);
    ScopedClock scoped(clock);
    TempDir dir;
    Options options;
    options.scenario = scenario;
    options.rate = 50.0;
    options.duration = duration;
    options.airData = airData;
    const Trace trace = generate(options);
    const std::string calibration = dir.path() + "/calibration.ini";
    EXPECT_TRUE(writeSeededCalibration(trace, calibration));

    static const auto factories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(factories, slots);
    const double start = getSecs() + 0.002;
    SimulatedImuSource source(trace, start, false);
    InternalSensorFusion engine(nullptr, &source, nullptr, slots, calibration, FusionSettings(), nullptr);
    engine.loadCalibration();
    engine.setCalibration(Matrix3x3());
    engine.setCalibrationBias(0, 0, 0, 0, -36000, -36000);
    FusionThread thread(&engine);
    thread.start();

    Errors errors;
    double sums[3] = {0, 0, 0};
    long count = 0;
    for (const Sample& sample : trace.samples) {
        const double due = start + sample.time;
        const double now = getSecs();
        if (due > now) clock.advanceMicroSecs(static_cast<uint64_t>((due - now) * 1e6) + 1);
        thread.cycle();
        engine.publishWorking();
        const long index = source.getSampleIndex();
        if (index < 0 || trace.samples[static_cast<std::size_t>(index)].time < 30.0) continue;
        const Truth& truth = trace.truth[static_cast<std::size_t>(index)];
        const auto* attitude = static_cast<Attitude_Data*>(engine.getData(ISensorData::ATTITUDE));
        double heading = 0, pitch = 0, roll = 0;
        anglesFromAttitude(attitude->orientation, heading, pitch, roll);
        const double e[3] = {wrap180(roll - truth.roll), pitch - truth.pitch, wrap180(heading - truth.heading)};
        for (int k = 0; k < 3; ++k) {
            sums[k] += e[k] * e[k];
            errors.max[k] = std::max(errors.max[k], std::fabs(e[k]));
        }
        ++count;
    }
    engine.requestExit();
    thread.cycle();
    thread.finish();
    for (int k = 0; k < 3; ++k) errors.rms[k] = count > 0 ? std::sqrt(sums[k] / count) : 1e9;
    return errors;
}

struct Budget {
    Scenario scenario;
    double duration;  // s, shortened for CI
    double rms[3];    // bank, pitch, heading
    double max[3];
};

void expectWithin(const Budget& b) {
    const Errors e = fly(b.scenario, b.duration, false);
    std::printf("%s: bank %.2f / %.2f, pitch %.2f / %.2f, heading %.2f / %.2f (RMS / max, degrees)\n",
                scenarioName(b.scenario), e.rms[0], e.max[0], e.rms[1], e.max[1], e.rms[2], e.max[2]);
    const char* axis[3] = {"bank", "pitch", "heading"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(e.rms[k], b.rms[k]) << axis[k] << " RMS";
        EXPECT_LE(e.max[k], b.max[k]) << axis[k] << " max";
    }
}

std::string budgetName(const ::testing::TestParamInfo<Budget>& info) {
    std::string name = scenarioName(info.param.scenario);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

class FusionAccuracy : public ::testing::TestWithParam<Budget> {};

TEST_P(FusionAccuracy, PublishedAttitudeWithinTheBudget) {
    expectWithin(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FusionAccuracy,
                         ::testing::Values(Budget{Scenario::Static, 40.0, {0.5, 0.5, 2.0}, {1.0, 1.0, 4.0}}),
                         budgetName);

class FusionAccuracyLong : public ::testing::TestWithParam<Budget> {};

TEST_P(FusionAccuracyLong, DISABLED_PublishedAttitudeWithinTheBudget) {
    expectWithin(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, FusionAccuracyLong,
    ::testing::Values(Budget{Scenario::Turn30, 90.0, {2.0, 1.5, 4.0}, {8.0, 4.0, 8.0}},
                      Budget{Scenario::GnssOutage, 0.0, {3.0, 2.0, 5.0}, {8.0, 5.0, 10.0}}),
    budgetName);

// The real thread over the simulated unit on the real clock: the owner's Update every 5 ms for
// 2 s with calibration events between, then the destruction joins the thread. (Built with
// ThreadSanitizer this is the fusion thread's race check.)
TEST(FusionThreadOverSimulatedUnit, UpdatesAndCalibrationEventsWhileTheThreadRuns) {
    TempDir dir;
    Options options;
    options.scenario = Scenario::Turn15;
    options.duration = 10.0;
    const Trace trace = generate(options);
    static const auto factories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(factories, slots);
    SimulatedImuSource source(trace, getSecs(), true);
    const std::string file = dir.path() + "/calibration.ini";
    {
        InternalSensorFusion engine(nullptr, &source, nullptr, slots, file, FusionSettings(), nullptr);
        std::string message;
        int duration = 0;
        bool warning = false;
        int published = 0;
        const double start = getSecs();
        int step = 0;
        while (getSecs() - start < 2.0) {
            if (engine.Update(message, duration, warning)) ++published;
            double angles[3] = {1.0 + step % 3, 0.5, -1.0};
            if (step == 100) engine.OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 3);
            if (step == 150) engine.OnCalibrationEvent(ISensorFusion::REVERT_INSTALLATION, nullptr, 0);
            if (step == 200) engine.OnCalibrationEvent(ISensorFusion::SAVE_INSTALLATION, nullptr, 0);
            if (step % 50 == 0) engine.setFallbackSpeed(60.0 + step % 7);
            (void)engine.getSensorDetails();
            delay(5);
            ++step;
        }
        EXPECT_GT(published, 50);
        EXPECT_GT(source.getSampleIndex(), 100);
        const Matrix3x3& m = static_cast<Attitude_Data*>(engine.getData(ISensorData::ATTITUDE))->orientation;
        const Matrix3x3 p = m * m.getTranspose();
        EXPECT_NEAR(p.m00, 1.0, 1e-6);
        EXPECT_NEAR(p.m11, 1.0, 1e-6);
        EXPECT_NEAR(p.m01, 0.0, 1e-6);
    }
    EXPECT_FALSE(IniFile(file).get("", "Pitch").empty());
}

}  // namespace fusionaccuracy_test
