// The fusion thread stepped cycle by cycle on the manual clock over a scripted source: the
// connection lines, the stop request and what the end leaves with the engine.
#include "fusion/FusionThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/flightMath.h"
#include "common/timing.h"
#include "fusion/IRawSource.h"

namespace fusionthread_test {

using Vec = irr::core::vector3d<double>;

// A source whose connectivity and magnetometer readings the test sets.
class ScriptedSource : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override { ++locks; }
    void unLock() override { ++unlocks; }
    bool getCompatibility() override { return true; }
    bool getAcc(Vec& v) override { return v = accel, true; }
    bool getGyro(Vec& v) override { return v = Vec(0, 0, 0), true; }
    bool getMag(Vec& v) override { return v = field, true; }
    bool getUnCalibratedMag(Vec& v) override { return v = field, true; }
    // A good fix with a new time stamp at every pass, so only the connection lines make messages.
    bool getGPS(GPS_Data& g) override {
        g.timeStamp = ++fixes;
        g.latitude = 52.0;
        g.longitude = 10.0;
        g.altitude = 100.0;
        g.fixQuality = 1;
        g.satellites = 8;
        g.pdop = 1.0;
        g.status = 1;
        g.groundSpeed = 0.0;
        g.positionAvail = g.altitudeAvail = g.speedAvail = g.trackAvail = true;
        return true;
    }
    bool getIntegratedMatrix(Matrix3x3&) override { return true; }
    // Air data only when the test asks for it, each value a different one.
    bool getTemperature(double& v) override { return airData && (v = 25.0, true); }
    bool getPressure(double& v) override { return airData && (v = 990.0, true); }
    bool getStaticPressure(double& v) override { return airData && (v = 950.0, true); }
    bool getTotalPressure(double& v) override { return airData && (v = 960.0, true); }
    bool getOAT(double& v) override { return airData && (v = 10.0, true); }
    // A window of 0.25 s on the source's own clock.
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = deltaRotation;
        t0 = 100.0;
        t1 = 100.25;
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {
        ++magCalibrations;
        // The thread's start-up waits here, as for a slow device, until the program clock has
        // passed the point (a few seconds of real time at most, so a fault cannot hang the test).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (getSecs() <= holdUntil && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ++started;
    }
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return connected; }
    std::string getName() override { return "Scripted unit"; }

    bool connected = true;
    bool airData = false;
    Vec field{20, 30, 40};
    Vec accel{0, -9.81, 0};
    Matrix3x3 deltaRotation;
    std::atomic<int> locks{0}, unlocks{0}, magCalibrations{0}, started{0};
    std::atomic<double> holdUntil{-1e300};
    uint32_t fixes = 0;
};

FusionSettings withoutPlausibilityFilter() {
    FusionSettings s;
    s.useGPSFilter = false;
    return s;
}

struct FusionThreadTest : ::testing::Test {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    ScriptedSource source;
    InternalSensorFusion engine{nullptr, &source, nullptr, nullptr, dir.path() + "/calibration.ini",
                                withoutPlausibilityFilter(), nullptr};
};

TEST_F(FusionThreadTest, ConnectionLinesFollowTheSource) {
    FusionThread thread(&engine);
    thread.start();
    ASSERT_EQ(thread.getSources().size(), 1u);
    EXPECT_EQ(thread.getSources()[0], &source);
    EXPECT_EQ(source.magCalibrations, 1);

    struct Step {
        bool connected;
        const char* message;  // null: none handed out
        bool warning;
    } steps[] = {
        {true, nullptr, false},
        {false, "Connection lost: Scripted unit\nWarning: Bad gps / Low pose accuracy.", true},
        // every cycle it stays lost
        {false, "Connection lost: Scripted unit\nWarning: Bad gps / Low pose accuracy.", true},
        {true, "Connection established: Scripted unit", false},
        {true, nullptr, false},
    };
    for (const Step& step : steps) {
        source.connected = step.connected;
        ASSERT_TRUE(thread.cycle());
        std::string text = "untouched";
        int duration = -1;
        bool warning = !step.warning;
        const bool handed = engine.takeMessage(text, duration, warning);
        EXPECT_EQ(handed, step.message != nullptr);
        if (step.message != nullptr) {
            EXPECT_EQ(text, step.message);
            EXPECT_EQ(warning, step.warning);
        } else {
            EXPECT_EQ(text, "untouched");
        }
    }
    // Every lock was released in its cycle.
    EXPECT_EQ(source.locks, 5);
    EXPECT_EQ(source.unlocks, 5);
    // The first cycle reported the details.
    EXPECT_NE(engine.getSensorDetails().find("Raw Accelerometer: available\n"), std::string::npos);
    thread.finish();
}

TEST_F(FusionThreadTest, NonFiniteSamplesCountAsNotDelivered) {
    FusionThread thread(&engine);
    thread.start();
    ASSERT_TRUE(thread.cycle());
    ASSERT_TRUE(thread.isAccAvailable());
    const double nan = std::nan("");
    source.accel = Vec(0.1, nan, 0.0);
    source.field = Vec(nan, 1, 2);
    clock.advanceMilliSecs(10);
    ASSERT_TRUE(thread.cycle());
    EXPECT_FALSE(thread.isAccAvailable());
    EXPECT_FALSE(thread.isMagAvailable());
    EXPECT_TRUE(thread.isGyroAvailable());
    // The last finite value stays.
    EXPECT_EQ(thread.getAcc(), Vec(0, -9.81, 0));
    source.accel = Vec(0.5, -9.5, std::numeric_limits<double>::infinity());
    ASSERT_TRUE(thread.cycle());
    EXPECT_FALSE(thread.isAccAvailable());
    source.accel = Vec(0.5, -9.5, 0.0);
    ASSERT_TRUE(thread.cycle());
    EXPECT_TRUE(thread.isAccAvailable());
    EXPECT_EQ(thread.getAcc(), Vec(0.5, -9.5, 0.0));
    engine.requestExit();
    thread.cycle();
    thread.finish();
    // The non-finite reading never reached the fit.
    for (const Vec& sample : engine.getMagSamples()) EXPECT_TRUE(std::isfinite(sample.X));
}

// The raw record's delta rotation lies on the thread's clock and accumulates until the owner
// takes the records; then it starts again from the cycle's own delta.
TEST_F(FusionThreadTest, DeltaRotationsAccumulateOnTheThreadClockUntilTheRecordsAreTaken) {
    source.deltaRotation = createYawMatrix(0.01);
    FusionThread thread(&engine);
    thread.start();
    engine.publishWorking();  // the owner took the records before this cycle
    clock.advanceMilliSecs(40);
    ASSERT_TRUE(thread.cycle());
    const double cycle1 = getSecs();  // nothing after the cycle's opening pause moves the clock
    engine.publishWorking();
    const auto* raw = static_cast<Raw_Data*>(engine.getData(ISensorData::RAW));
    EXPECT_DOUBLE_EQ(raw->deltaT1, cycle1);
    EXPECT_NEAR(raw->deltaT1 - raw->deltaT0, 0.25, 1e-9);
    EXPECT_NEAR(raw->delta.m02, std::sin(0.01), 1e-12);
    // Two more cycles before the owner looks: both deltas, from the first one's start.
    for (int i = 0; i < 2; ++i) {
        clock.advanceMilliSecs(40);
        ASSERT_TRUE(thread.cycle());
    }
    engine.publishWorking();
    EXPECT_NEAR(raw->delta.m02, std::sin(0.02), 1e-12);
    EXPECT_NEAR(raw->deltaT0, cycle1 + 0.041 - 0.25, 1e-9);
    EXPECT_NEAR(raw->deltaT1, cycle1 + 2 * 0.041, 1e-9);
    thread.finish();
}

// Every value lands in its own record: a pressure taken for its neighbour gives no airspeed (with
// the static pressure read as the total one) or a wrong one.
TEST_F(FusionThreadTest, AirDataReachesItsOwnRecords) {
    source.airData = true;
    FusionThread thread(&engine);
    thread.start();
    ASSERT_TRUE(thread.cycle());
    engine.publishWorking();
    ASSERT_TRUE(thread.isAirDataAvailable());
    EXPECT_DOUBLE_EQ(thread.getTrueAirspeed(), calcTrueAirspeedFromPressure(960.0, 950.0, 10.0));
    // sqrt(2 q / rho): 1000 Pa of dynamic pressure, rho = 95000 Pa / (287.05 J/(kg K) x 283.15 K).
    EXPECT_NEAR(thread.getTrueAirspeed(), std::sqrt(2.0 * 1000.0 / (95000.0 / (287.05 * 283.15))), 0.05);
    auto value = [&](ISensorData::Type type) -> double {
        ISensorData* data = engine.getData(type);
        if (data == nullptr) return -1e9;
        switch (type) {
            case ISensorData::INSIDE_PRESSURE:
            case ISensorData::OUTSIDE_PRESSURE: return static_cast<Pressure_Data*>(data)->pressure;
            case ISensorData::INSIDE_TEMPERATURE:
            case ISensorData::OUTSIDE_TEMPERATURE: return static_cast<Temperature_Data*>(data)->temperature;
            default: return static_cast<AirSpeed_Data*>(data)->airSpeed;
        }
    };
    EXPECT_DOUBLE_EQ(value(ISensorData::INSIDE_PRESSURE), 990.0);
    EXPECT_DOUBLE_EQ(value(ISensorData::OUTSIDE_PRESSURE), 950.0);
    EXPECT_DOUBLE_EQ(value(ISensorData::INSIDE_TEMPERATURE), 25.0);
    EXPECT_DOUBLE_EQ(value(ISensorData::OUTSIDE_TEMPERATURE), 10.0);
    EXPECT_DOUBLE_EQ(value(ISensorData::AIR_SPEED), calcIndicatedAirspeed(960.0, 950.0) / 0.514444444);
    thread.finish();
}

TEST_F(FusionThreadTest, TheStopRequestEndsAfterTheCycleAndLeavesTheFitsReadings) {
    FusionThread thread(&engine);
    thread.start();
    const Vec readings[] = {{20, 30, 40}, {-25, 30, 40}, {20, -35, 10}, {0, 0, -50}};
    for (const Vec& r : readings) {
        source.field = r;
        clock.advanceMilliSecs(10);
        ASSERT_TRUE(thread.cycle());
    }
    engine.requestExit();
    EXPECT_FALSE(thread.cycle());
    thread.finish();
    EXPECT_EQ(engine.getMagSamples().size(), 4u);
    // The given source is not the thread's to delete (the sanitizer would catch a delete).
    EXPECT_EQ(thread.getSources().size(), 0u);
}

}  // namespace fusionthread_test

namespace fusionthread_test {

// The real thread over the scripted source: the call that starts it publishes nothing, the next
// ones do; a lost source reaches the owner as a warning; the end joins the thread and keeps the
// fit's readings in the calibration file.
TEST(FusionThreadRunning, UpdateStartsPublishesAndTheEndJoins) {
    TempDir dir;
    const std::string file = dir.path() + "/calibration.ini";
    ScriptedSource source;
    {
        InternalSensorFusion engine(nullptr, &source, nullptr, nullptr, file, FusionSettings(), nullptr);
        std::string message;
        int duration = 0;
        bool warning = false;
        EXPECT_FALSE(engine.Update(message, duration, warning));
        EXPECT_TRUE(engine.Update(message, duration, warning));
        EXPECT_EQ(engine.getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    }
    EXPECT_EQ(source.locks, source.unlocks);
    EXPECT_GT(source.locks, 0);
    const IniFile saved(file);
    EXPECT_EQ(saved.get("", "magCount"), "1");
}

}  // namespace fusionthread_test

namespace fusionthread_test {

// A thread that has no source within 10 s: the start fails and the thread is joined; the next
// start waits 10 s, and then waits for its own thread, not for the flag the late first one set.
// A manual clock whose pauses also take a little real time, so a thread started meanwhile runs
// while the owner waits out its seconds (a plain manual clock ends the 10 s wait before the
// thread is even scheduled).
class PacedClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    void sleepMicroseconds(uint64_t us) override {
        ManualClock::sleepMicroseconds(us);
        std::this_thread::sleep_for(std::chrono::microseconds(us / 10));
    }
};

TEST(FusionThreadRunning, AStartWithoutASourceFailsAndIsRetriedTenSecondsLater) {
    PacedClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    ScriptedSource source;
    InternalSensorFusion engine(nullptr, &source, nullptr, nullptr, dir.path() + "/calibration.ini",
                                FusionSettings(), nullptr);
    std::string message;
    int duration = 0;
    bool warning = false;
    // The wait for the source moves the manual clock on; the source comes just after 10 s.
    source.holdUntil = getSecs() + 10.005;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.Update(message, duration, warning));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: Sensor thread init failed."), std::string::npos);
    EXPECT_EQ(source.started, 1);  // the late thread was joined
    EXPECT_FALSE(engine.Update(message, duration, warning));
    EXPECT_EQ(source.magCalibrations, 1);  // not tried again yet
    clock.advanceSecs(10.1);
    source.holdUntil = getSecs() + 0.5;
    EXPECT_FALSE(engine.Update(message, duration, warning));
    EXPECT_EQ(source.started, 2);  // the start waited for its own thread's source
    EXPECT_TRUE(engine.Update(message, duration, warning));
}

}  // namespace fusionthread_test
