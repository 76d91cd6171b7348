// Which of the engine's records stand for the present when one of its inputs stops: a record is
// current only while the inputs it is made from come (the attitude, heading and turn rate from
// the gyros, or from the fix without an attitude of the engine's own; the fix's types from new
// fixes, the vertical speed once the engine computes it from them; the acceleration from the
// accelerometer), within the engine's time-out (a fix within at least 3 s). The fusion thread is
// stepped cycle by cycle on the manual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/VerticalSpeed_Data.h"
#include "tools/flighttrace/EngineFlight.h"
#include "tools/flighttrace/FlightTrace.h"

namespace fusion_current_data_test {

using Vec = irr::core::vector3d<double>;
using Types = std::vector<ISensorData::Type>;

// A unit whose inputs the test switches on and off one by one. Its new fixes climb at 5 m/s, so
// the engine computes a vertical speed from them.
class SwitchedUnit : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {
        if (!newFixes) return;
        fix.timeStamp += 100;
        fix.altitude += 0.5;
    }
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(Vec& v) override { return v = Vec(0, -9.81, 0), acc; }
    bool getGyro(Vec& v) override { return v = Vec(0, 0, 0), gyro; }
    bool getMag(Vec& v) override { return v = Vec(20, -40, 10), true; }
    bool getUnCalibratedMag(Vec& v) override { return v = Vec(20, -40, 10), true; }
    bool getGPS(GPS_Data& g) override { return g = fix, true; }
    bool getIntegratedMatrix(Matrix3x3& m) override { return m = Matrix3x3(), gyro; }
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = Matrix3x3();
        t0 = t1 = 0.0;
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return connected; }
    std::string getName() override { return "switched unit"; }

    bool acc = true, gyro = true, newFixes = true, connected = true;
    GPS_Data fix = [] {
        GPS_Data f;
        f.timeStamp = 1000;
        f.latitude = 52.0;
        f.longitude = 10.0;
        f.altitude = 500.0;
        f.fixQuality = 1;
        f.satellites = 8;
        f.pdop = 1.5;
        f.status = 1;
        f.groundSpeed = 100.0;
        f.positionAvail = f.altitudeAvail = f.speedAvail = f.trackAvail = f.timeAvail = true;
        return f;
    }();
};

const Types kGyroTypes = {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::TURN_RATE};
const Types kFixTypes = {ISensorData::GPS, ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED,
                         ISensorData::VERTICAL_SPEED};

TEST(FusionCurrentData, ARecordIsCurrentWhileItsInputsCome) {
    struct Case {
        const char* name;
        bool attitudeEnabled;
        void (*stop)(SwitchedUnit&);
        Types staleAfter2s;  // past the 2 s time-out
        Types staleAfter3s;  // past the fix's 3 s as well
    };
    const Case cases[] = {
        {"the gyros stop", true, [](SwitchedUnit& u) { u.gyro = false; }, kGyroTypes, kGyroTypes},
        {"the accelerometer stops", true, [](SwitchedUnit& u) { u.acc = false; }, {ISensorData::ACCELERATION},
         {ISensorData::ACCELERATION}},
        {"the fix repeats itself", true, [](SwitchedUnit& u) { u.newFixes = false; }, {}, kFixTypes},
        // New fixes go on coming, without a speed.
        {"the fixes lose their speed", true, [](SwitchedUnit& u) { u.fix.speedAvail = false; }, {},
         {ISensorData::GROUND_SPEED}},
        // Its sensor flags keep their last values while the source is away.
        {"the source is lost", true, [](SwitchedUnit& u) { u.connected = false; },
         {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::TURN_RATE, ISensorData::ACCELERATION},
         {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::TURN_RATE, ISensorData::ACCELERATION,
          ISensorData::GPS, ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED,
          ISensorData::VERTICAL_SPEED}},
        {"GNSS only, the gyros stop", false, [](SwitchedUnit& u) { u.gyro = false; }, {}, {}},
        {"GNSS only, the fix repeats itself", false, [](SwitchedUnit& u) { u.newFixes = false; }, {},
         {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::TURN_RATE, ISensorData::GPS, ISensorData::POSITION,
          ISensorData::ALTITUDE, ISensorData::GROUND_SPEED, ISensorData::VERTICAL_SPEED}},
    };
    const Types watched = {ISensorData::ATTITUDE,     ISensorData::HEADING,  ISensorData::TURN_RATE,
                           ISensorData::ACCELERATION, ISensorData::GPS,      ISensorData::POSITION,
                           ISensorData::ALTITUDE,     ISensorData::GROUND_SPEED, ISensorData::VERTICAL_SPEED};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock{50000000};
        ScopedClock scoped(clock);
        TempDir dir;
        SwitchedUnit unit;
        FusionSettings settings;
        settings.timeout = 2000;
        settings.attitudeEnabled = c.attitudeEnabled;
        IRotationEstimation* none[InternalSensorFusion::kEstimatorCount] = {};
        InternalSensorFusion engine(nullptr, &unit, nullptr, none, dir / "calibration.ini", settings, nullptr);
        FusionThread thread(&engine);
        thread.start();
        // Cycles over the span (100 ms apart), each published as a frame would.
        auto run = [&](unsigned ms) {
            for (unsigned t = 0; t < ms; t += 100) {
                clock.advanceMilliSecs(99);
                ASSERT_TRUE(thread.cycle());  // one more millisecond inside
                engine.publishWorking();
            }
        };
        // The types of the list that are current, or that are not.
        auto current = [&](bool wanted) {
            Types found;
            for (ISensorData::Type t : watched)
                if (engine.hasCurrentData(t) == wanted) found.push_back(t);
            return found;
        };
        run(500);
        EXPECT_EQ(current(false), Types{}) << "with every input";
        c.stop(unit);
        run(1900);
        EXPECT_EQ(current(false), Types{}) << "within the time-out";
        run(200);
        EXPECT_EQ(current(false), c.staleAfter2s) << "past 2 s";
        run(1000);
        EXPECT_EQ(current(false), c.staleAfter3s) << "past 3 s";
        thread.finish();
    }
}

// The vertical speed is made from the altitudes of successive fixes: the engine computes it from
// the third new fix on. Before that its record holds the value it started with, which is no
// reading; from the fix it is computed from on it is current and near the climb flown. The flight
// climbs at 700 ft/min from its first sample on (the climbing turn from 30 s on), a fix a second.
TEST(FusionCurrentData, TheVerticalSpeedIsCurrentFromTheFixItIsComputedFrom) {
    using namespace flighttrace;
    Options options;
    options.scenario = Scenario::ClimbingTurn;
    options.rate = 50.0;
    options.errors = false;
    options.duration = 45.0;
    Trace trace = generate(options);
    constexpr double kFrom = 30.0;  // s; the climb is steady from 21 s on
    std::size_t first = 0;
    while (trace.samples[first].time < kFrom) ++first;
    trace.samples.erase(trace.samples.begin(), trace.samples.begin() + static_cast<long>(first));
    trace.truth.erase(trace.truth.begin(), trace.truth.begin() + static_cast<long>(first));
    for (Sample& s : trace.samples) s.time -= kFrom;
    trace.startEpoch += static_cast<int64_t>(kFrom);
    trace.samples.front().hasFix = true;
    const double climb = trace.truth.front().velocity.Y;
    ASSERT_NEAR(climb, 700.0 * 0.3048 / 60.0, 1e-6);

    struct Cycle {
        int fixes;  // fixes taken so far
        bool current;
        double value;
    };
    std::vector<Cycle> cycles;
    TempDir dir;
    flyEngine(trace, flighttrace::sensorDefaultSettings(), dir / "calibration.ini", nullptr, false, nullptr,
              [&](InternalSensorFusion& engine, long sample) {
                  int fixes = 0;
                  for (long i = 0; i <= sample; ++i) fixes += trace.samples[static_cast<std::size_t>(i)].hasFix;
                  const auto* vs = static_cast<VerticalSpeed_Data*>(engine.getData(ISensorData::VERTICAL_SPEED));
                  cycles.push_back({fixes, engine.hasCurrentData(ISensorData::VERTICAL_SPEED), vs->verticalSpeed});
              });
    ASSERT_FALSE(cycles.empty());
    const double start = cycles.front().value;
    std::size_t computed = 0;  // the first cycle with a computed value
    while (computed < cycles.size() && cycles[computed].value == start) ++computed;
    ASSERT_LT(computed, cycles.size()) << "never computed";
    std::printf("  the vertical speed is computed from fix %d on: %.3f m/s (flown %.3f m/s)\n",
                cycles[computed].fixes, cycles[computed].value, climb);
    EXPECT_GE(cycles[computed].fixes, 3);
    int shownEarly = 0, notShown = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        if (i < computed) {
            shownEarly += cycles[i].current;
            continue;
        }
        notShown += !cycles[i].current;
        EXPECT_NEAR(cycles[i].value, climb, 0.25) << "fix " << cycles[i].fixes;
    }
    EXPECT_EQ(shownEarly, 0) << "cycles that showed the start value as current";
    EXPECT_EQ(notShown, 0) << "cycles after the first computation that did not show it";
}

}  // namespace fusion_current_data_test
