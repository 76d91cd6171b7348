// The engine's calibration procedures on the manual clock without a device: the gyro rate
// calibration with its countdown and stored values, the refusal without data, the quality
// verdicts, and the availability check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"

namespace calibrationprocedures_test {

using Vec = irr::core::vector3d<double>;
// Degrees per radian. The quality test divides its °/s figures by it, since gyroQualityText takes
// rates in rad/s and prints them in °/s.
constexpr double kDeg = 57.29577950560105;

// A unit at rest; it reports what the calibration switched.
class RestingSource : public IRawSource {
public:
    // Counted together with unLock so that a test can check that each lock was released.
    void receiveAndLockData(ThreadInfo*, unsigned int) override { ++locks; }
    void unLock() override { ++unlocks; }
    bool getCompatibility() override { return true; }
    // The comma operator assigns first and returns delivers, so v is written even when the read
    // reports failure. The vector is 9.81 long, which is why the calibration is expected to find
    // an accelerometer length bias of 0.
    bool getAcc(Vec& v) override { return v = Vec(0, -9.81, 0), delivers; }
    // At rest the true rate is zero, so whatever is reported here is pure offset.
    bool getGyro(Vec& v) override { return v = offset, delivers; }
    bool getMag(Vec&) override { return false; }
    bool getUnCalibratedMag(Vec&) override { return false; }
    bool getGPS(GPS_Data&) override { return false; }
    bool getIntegratedMatrix(Matrix3x3&) override { return true; }
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = Matrix3x3();
        t0 = t1 = 0;
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    // Keeps the last bias the engine pushed down; the fourth argument is dropped.
    void setCalibrationBias(ThreadInfo*, double x, double y, double z, double) override { bias = Vec(x, y, z); }
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3& m) override { matrix = m; }
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "resting unit"; }

    Vec offset{0.01, -0.02, 0.005};
    // Set to false, acceleration and rate reads fail while getConnectivity still returns true: a
    // unit that is connected but silent.
    bool delivers = true;
    // Starts away from zero, so that a later reading of (0, 0, 0) proves the engine has cleared
    // it.
    Vec bias{1, 1, 1};
    Matrix3x3 matrix = createRollMatrix(1.0);
    int locks = 0, unlocks = 0;
};

// Member order matters: the manual clock has to be in place before the engine is built, and source
// and file must exist before the engine that is given them. Destruction runs in reverse, so the
// engine goes first.
struct Procedures : ::testing::Test {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    RestingSource source;
    std::string file = dir.path() + "/calibration.ini";
    InternalSensorFusion engine{nullptr, &source, nullptr, nullptr, file, FusionSettings(), nullptr};
};

TEST_F(Procedures, GyroCalibrationAtRestStoresTheNegatedOffset) {
    {
        // The file gets an unrelated key before the calibration, to show that storing the result
        // updates the file instead of replacing it.
        IniFile before(file);
        before.set("", "Pitch", "2.5");
        before.set("", "magCount", "0");
        ASSERT_TRUE(before.save(file));
    }
    FusionThread thread(&engine);
    thread.start();
    const double start = getSecs();
    testing::internal::CaptureStdout();
    engine.OnCalibrationEvent(ISensorFusion::CALIBRATE_GYRO, nullptr, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // 5 s of countdown, then 10 s of samples.
    EXPECT_NEAR(getSecs() - start, 15.0, 0.1);
    // Each search begins at the previous hit, so the countdown lines must appear in the order 5,
    // 4, 3, 2, 1 and not merely somewhere in the output.
    std::size_t at = 0;
    for (int n = 5; n >= 1; --n) {
        const std::string line = "The gyro rate calibration is starting in " + std::to_string(n) + " seconds...\n";
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_NE(out.find("Do not touch, move or rotate the sensor.\n10 seconds remaining..."), std::string::npos);
    EXPECT_NE(out.find("1 seconds remaining..."), std::string::npos);

    // The bias is the correction to add to a reading: 0.01 measured at rest gives -0.01, and the
    // sum is zero.
    const Vec bias = engine.getGyroBias();
    EXPECT_NEAR(bias.X, -0.01, 1e-12);
    EXPECT_NEAR(bias.Y, 0.02, 1e-12);
    EXPECT_NEAR(bias.Z, -0.005, 1e-12);
    EXPECT_NEAR(engine.getAccLenBias(), 0.0, 1e-12);
    EXPECT_TRUE(engine.manualGyroCalibrationDone());
    // The source ran without calibration while sampling.
    EXPECT_EQ(source.bias, Vec(0, 0, 0));
    EXPECT_EQ(source.locks, source.unlocks);

    // Read back from disk, so this checks what a later start would load, not the engine's memory.
    const IniFile stored(file);
    EXPECT_NEAR(std::stod(stored.get("", "GyroBias.X")), -0.01, 1e-13);
    EXPECT_NEAR(std::stod(stored.get("", "GyroBias.Y")), 0.02, 1e-13);
    EXPECT_NEAR(std::stod(stored.get("", "GyroBias.Z")), -0.005, 1e-13);
    EXPECT_NEAR(std::stod(stored.get("", "AccLenBias")), 0.0, 1e-12);
    EXPECT_EQ(stored.get("", "Pitch"), "2.5");  // other keys stay
    thread.finish();
}

TEST_F(Procedures, WithoutSensorDataNothingIsStored) {
    {
        // Recognisable values, neither zero nor the source's offset, so that any overwriting would
        // show.
        IniFile before(file);
        before.set("", "GyroBias.X", "0.125");
        before.set("", "AccLenBias", "0.5");
        ASSERT_TRUE(before.save(file));
    }
    struct Case {
        // In the first case the source would deliver, but the thread is never started, so the
        // engine has no source to ask. In the second the thread runs and the reads fail.
        const char* name;
        bool started;
        bool delivers;
    } cases[] = {{"no source", false, true}, {"a source that delivers nothing", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so no message or calibration state carries over from the one
        // before.
        InternalSensorFusion probe(nullptr, &source, nullptr, nullptr, file, FusionSettings(), nullptr);
        FusionThread thread(&probe);
        if (c.started) thread.start();
        source.delivers = c.delivers;
        testing::internal::CaptureStdout();
        probe.OnCalibrationEvent(ISensorFusion::CALIBRATE_GYRO, nullptr, 0);
        // The text is discarded, but the capture has to be ended before the next pass starts
        // another.
        testing::internal::GetCapturedStdout();
        std::string text;
        int duration = 0;
        bool warning = false;
        ASSERT_TRUE(probe.takeMessage(text, duration, warning));
        EXPECT_EQ(text, "Error: No sensor data. The calibration was not stored.");
        EXPECT_TRUE(warning);
        const IniFile stored(file);
        EXPECT_EQ(stored.get("", "GyroBias.X"), "0.125");
        EXPECT_EQ(stored.get("", "AccLenBias"), "0.5");
        if (c.started) thread.finish();
    }
}

TEST(GyroQuality, Verdicts) {
    // Averages alternating mean ± deviation on every axis, in °/s.
    auto averages = [](double meanDeg, double deviationDeg) {
        std::vector<Vec> out;
        // An even number of samples makes the alternating parts cancel: 0.2 and 0.05 give ten
        // values of 0.25 and ten of 0.15, whose mean is 0.2 and standard deviation 0.05.
        for (int i = 0; i < 20; ++i) {
            const double v = (meanDeg + (i % 2 == 0 ? deviationDeg : -deviationDeg)) / kDeg;
            out.emplace_back(v, v, v);
        }
        return out;
    };
    const std::wstring limited =
        L"Result: Your sensors may cause an inaccurate attitude estimation. Although it may still be sufficient.\n";
    struct Case {
        double mean, deviation;
        std::wstring verdict;
    } cases[] = {
        {0.2, 0.05, L"Result: Sensors are likely good enough for AHRS.\n"},
        {1.5, 0.05, L"Average Bias is outside predefined limits.\n" + limited},
        {0.2, 0.2, L"Variance is outside predefined limits.\n" + limited},
        {0.0, 0.0, limited},  // a sensor that reports constant zeros fails both lower bounds
    };
    for (const Case& c : cases) {
        const std::wstring text = InternalSensorFusion::gyroQualityText(averages(c.mean, c.deviation));
        const std::wstring tail = c.verdict + L"Please keep in mind that you get a better accuracy with calibrated sensors.\n";
        // Guards the unsigned subtraction below, which would wrap around if the text were shorter
        // than the tail.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.mean << " " << c.deviation;
        // The other failing verdicts end with the same sentence, so the tail comparison alone
        // would also accept a text naming a limit; for constant zeros no such line may appear.
        if (c.verdict == limited) {
            EXPECT_EQ(text.find(L"outside predefined limits"), std::wstring::npos);
        }
    }
    const std::wstring text = InternalSensorFusion::gyroQualityText(averages(0.2, 0.05));
    // With start position 0, rfind matches only at the very beginning, so the result is 0 or npos.
    EXPECT_EQ(text.rfind(L"Average Bias [°/s]: 0.2, 0.2, 0.2\nMax. Bias: 0.25, 0.25, 0.25; Min. Bias: 0.15, 0.15, 0.15\n"
                         L"Bias Std. Deviation [°/s]: 0.05, 0.05, 0.05\n",
                         0),
              0u);
}

TEST_F(Procedures, CheckAvailableAsksTheSourceOrGivesUp) {
    FusionThread thread(&engine);
    thread.start();
    // Each flag starts as the opposite of its expected answer, so one left unwritten fails the
    // test.
    bool gyro = false, acc = false, mag = true, gps = true;
    engine.checkAvailable(gyro, acc, mag, gps);
    EXPECT_TRUE(gyro);
    EXPECT_TRUE(acc);
    EXPECT_FALSE(mag);
    EXPECT_FALSE(gps);
    thread.finish();

    // A thread that never reports its source: the wait ends after 10 s of the clock.
    InternalSensorFusion never(nullptr, &source, nullptr, nullptr, file, FusionSettings(), nullptr);
    const double start = getSecs();
    testing::internal::CaptureStdout();
    // Set back to true so that giving up must clear them; mag and gps are still false from the
    // first call.
    gyro = acc = true;
    never.checkAvailable(gyro, acc, mag, gps);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "source n/A\n");
    EXPECT_FALSE(gyro || acc || mag || gps);
    // Measured on the manual clock, so the ten seconds are those of the engine's wait, not of the
    // test's run time.
    EXPECT_NEAR(getSecs() - start, 10.0, 0.1);
}

}  // namespace calibrationprocedures_test
