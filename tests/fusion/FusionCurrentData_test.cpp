// Which of the engine's records stand for the present when one of its inputs stops: a record is
// current only while the inputs it is made from come (the attitude, heading and turn rate from
// the gyros, or from the fix without an attitude of the engine's own; the fix's types from new
// fixes; the acceleration from the accelerometer), within the engine's time-out (a fix within
// at least 3 s). The fusion thread is stepped cycle by cycle on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "fusion/InternalSensorFusion.h"

namespace fusion_current_data_test {

using Vec = irr::core::vector3d<double>;
using Types = std::vector<ISensorData::Type>;

// A unit whose inputs the test switches on and off one by one.
class SwitchedUnit : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {
        if (newFixes) fix.timeStamp += 100;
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

}  // namespace fusion_current_data_test
