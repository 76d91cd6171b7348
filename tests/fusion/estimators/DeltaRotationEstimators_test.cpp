// The airspeed estimator and the four estimators that work over windows of gyro delta rotations,
// on small hand-made inputs whose answers are known exactly.
#include <gtest/gtest.h>
#include <vector3d.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "common/GravityHelpers.h"
#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/DeltaRotationEstimation.h"
#include "fusion/estimators/DeltaRotationParticleEstimation.h"
#include "fusion/estimators/FixedVelocityDeltaRotationEstimation.h"
#include "fusion/estimators/NoDeltaRotationEstimation.h"
#include "fusion/estimators/SpeedAndGyrAndAccRotationEstimation.h"

namespace delta_rotation_estimators_test {

using Vec = irr::core::vector3d<double>;
constexpr double kDeg = 57.29577950560105;

void expectNear(const Matrix3x3& a, const Matrix3x3& b, double tol = 1e-9) {
    const double x[] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double y[] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(x[i], y[i], tol) << "element " << i;
}

double headingOf(const Matrix3x3& m) {
    const double h = std::atan2(m.m02, m.m22) * kDeg;
    return h < 0 ? h + 360 : h;
}

// A level sensor's magnetometer reading facing magnetic north.
const Vec kNorthField(0, 40, -17);

// ---- Type 11 ----

TEST(EstimatorKnownAnswersTest, SpeedAndGyroAndAcc_RefusesWithoutGyroAndWritesNothingToDebug) {
    SpeedAndGyrAndAccRotationEstimation e;
    std::stringstream debug;
    e.setDebugStream(&debug);
    Vec acc(0, -9.81, 0);
    e.setAcc_rel(&acc, 1);
    Matrix3x3 m = createYawMatrix(1);
    EXPECT_FALSE(e.calculateRotationMatrix(m));
    expectNear(m, Matrix3x3(), 0);
    EXPECT_EQ(debug.str(), "");
}

TEST(EstimatorKnownAnswersTest, SpeedAndGyroAndAcc_LevelFlightHeadsOnTheMagnetometerPlusVariation) {
    SpeedAndGyrAndAccRotationEstimation e;
    Vec acc(0, -9.81, 0), gyro(0, 0, 0), mag = kNorthField;
    double tas = 50;
    e.setIterationTime(10);
    e.setHeadingRecommendation(false, 4.5);
    e.setAcc_rel(&acc, 10);
    e.setGyro_rel(&gyro, 10);
    e.setMag_rel(&mag, 10);
    e.setTrueAirspeed(&tas, 10);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    EXPECT_EQ(e.getGravity(), Vec(0, -9.81, 0));
    EXPECT_NEAR(headingOf(m), RotationAndMag2Heading(Matrix3x3(), mag) + 4.5, 1e-9);
    EXPECT_NEAR(m.getUpVector().Y, 1, 1e-12);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 0.1, 1));
}

TEST(EstimatorKnownAnswersTest, SpeedAndGyroAndAcc_TurnTermAirspeedSlopeAndSmoothing) {
    SpeedAndGyrAndAccRotationEstimation e;
    std::stringstream debug;
    e.setDebugStream(&debug);
    Vec acc(0, -9.81, 0), gyro(0, 0.1, 0);
    double tas = 50;
    e.setIterationTime(10);
    e.setAcc_rel(&acc, 10);
    e.setGyro_rel(&gyro, 10);
    e.setTrueAirspeed(&tas, 10);
    Matrix3x3 m;
    e.calculateRotationMatrix(m);
    EXPECT_NE(debug.str().find("az: 5, -0, 0\n"), std::string::npos) << debug.str();
    EXPECT_EQ(e.getGravity(), Vec(5, -9.81, 0));  // the first sample is taken as it is

    // 50 then 51 m/s one second apart: slope 1 at 10.5; a flat second at 11.5 keeps a quarter.
    tas = 51;
    e.setTrueAirspeed(&tas, 11);
    EXPECT_EQ(e.getAccLin(), 1);
    e.setTrueAirspeed(&tas, 12);
    EXPECT_DOUBLE_EQ(e.getAccLin(), 0.25);

    // A second gravity sample a second later weighs half.
    Vec level(0, -9.81, 0), still(0, 0, 0);
    e.setAcc_rel(&level, 11);
    e.setGyro_rel(&still, 11);
    e.setIterationTime(11);
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(e.getGravity().X, 2.5, 1e-12);
    EXPECT_NEAR(e.getGravity().Z, 0.125, 1e-12);
}

TEST(EstimatorKnownAnswersTest, SpeedAndGyroAndAcc_GroundVectorCarriedThroughABankedTurn) {
    // 30 degrees of bank, turning right at the coordinated rate for 50 m/s; the track is 90
    // degrees half a second ago. The answer keeps the bank and heads 90 plus the turn since.
    const double bank = 30 / kDeg, v = 50, rate = 9.81 * std::tan(bank) / v;
    const Matrix3x3 attitudeThen = createYawMatrix(90 / kDeg) * createRollMatrix(-bank);
    const Vec bodyRate = attitudeThen.getTranspose() * Vec(0, rate, 0);
    SpeedAndGyrAndAccRotationEstimation e;
    double track = 90, tas = v;
    e.setAverageGroundtrack(&track, 10.0, 9.0);  // measured at 9.5
    e.setHeadingRecommendation(true, 0);
    // Half a second of the turn: each delta is the rotation between consecutive attitudes.
    Matrix3x3 attitude = attitudeThen;
    for (int i = 1; i <= 50; ++i) {
        const Matrix3x3 next = createYawMatrix(rate * 0.01 * i) * attitudeThen;
        Matrix3x3 step = attitude.getTranspose() * next;
        attitude = next;
        e.setDeltaRotation(&step, 9.5 + (i - 1) * 0.01, 9.5 + i * 0.01);
    }
    // The accelerometer feels gravity and the turn: 1 / cos(bank) g along its up axis.
    Vec acc(0, -9.81 / std::cos(bank), 0);
    Vec gyro = bodyRate;
    e.setIterationTime(10);
    e.setAcc_rel(&acc, 10);
    e.setGyro_rel(&gyro, 10);
    e.setTrueAirspeed(&tas, 10);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    expectNear(m, attitude, 1e-9);
    EXPECT_NEAR(headingOf(m), 90 + rate * 0.5 * kDeg, 1e-7);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 1, 1));
    EXPECT_TRUE(e.usableForGyroCalibration());
}

// ---- Type 4 ----

// A window of gyro yaw at rateDegPerSec about the sensor's up axis ending at t, and two tracks
// one second apart turning at trackRate; returns the debug text of one calculation at t.
std::string correctionLine(DeltaRotationEstimation& e, double t, double rateDegPerSec, double trackRate) {
    Vec acc(0, -9.81, 0);
    for (int i = 0; i < 200; ++i) {
        Matrix3x3 step = createYawMatrix(rateDegPerSec / kDeg * 0.01);
        e.setDeltaRotation(&step, t - 2 + i * 0.01, t - 2 + (i + 1) * 0.01);
        e.setAcc_rel(&acc, t - 2 + i * 0.01);
    }
    double first = 100, second = 100 + trackRate;
    e.setAverageGroundtrack(&first, t - 1.5, t - 2.5);
    e.setAverageGroundtrack(&second, t - 0.5, t - 1.5);
    std::stringstream debug;
    e.setDebugStream(&debug);
    e.setIterationTime(t);
    Matrix3x3 m;
    e.calculateRotationMatrix(m);
    e.setDebugStream(nullptr);
    return debug.str();
}

TEST(EstimatorKnownAnswersTest, DeltaRotations_FreshEstimatorRefusesAndIsLevel) {
    DeltaRotationEstimation e;
    e.setIterationTime(50);
    Matrix3x3 m;
    EXPECT_FALSE(e.calculateRotationMatrix(m));
    EXPECT_NEAR(m.getUpVector().Y, 1, 1e-12);
}

TEST(EstimatorKnownAnswersTest, DeltaRotations_SpeedCorrectionTriggers) {
    struct Case {
        double gyroRate, trackRate;
        bool correction;
    } const cases[] = {{1.6, 0.4, true}, {1.6, 0.7, false}, {5.5, 5.5 - 0.5, true}, {0.3, 5.5, true},
                       {4, 4, false}};
    for (const Case& c : cases) {
        DeltaRotationEstimation e;
        const std::string line = correctionLine(e, 100, c.gyroRate, c.trackRate);
        EXPECT_NEAR(e.getGroundTrackYawRate(), c.trackRate, 1e-9);
        EXPECT_NE(line.find(std::string(" correction: ") + (c.correction ? "1" : "0")), std::string::npos)
            << c.gyroRate << " " << c.trackRate << ": " << line;
    }
}

TEST(EstimatorKnownAnswersTest, DeltaRotations_ATurnKeepsTheCorrectionForASecond) {
    struct Case {
        double gyroRate, trackRate;  // a trigger at t = 100
        bool held;                   // still corrected half a second later
    } const cases[] = {{4, 2.5, true}, {1.9, 0.4, false}};
    for (const Case& c : cases) {
        DeltaRotationEstimation e;
        correctionLine(e, 100, c.gyroRate, c.trackRate);
        // Half a second without gyro turn; gyro and track then agree on three quarters of the
        // first rate and no longer trigger.
        Matrix3x3 still;
        for (int i = 0; i < 50; ++i) e.setDeltaRotation(&still, 100 + i * 0.01, 100 + (i + 1) * 0.01);
        const double agreed = c.gyroRate * 0.75;
        double next = 100 + c.trackRate + agreed * 0.5;
        e.setAverageGroundtrack(&next, 100, 99);
        std::stringstream debug;
        e.setDebugStream(&debug);
        e.setIterationTime(100.5);
        Matrix3x3 m;
        e.calculateRotationMatrix(m);
        EXPECT_NE(debug.str().find(std::string(" correction: ") + (c.held ? "1" : "0")), std::string::npos)
            << c.gyroRate << ": " << debug.str();
    }
}

TEST(EstimatorKnownAnswersTest, DeltaRotations_HeadingSourceAndReliability) {
    DeltaRotationEstimation e;
    std::stringstream debug;
    e.setDebugStream(&debug);
    Vec acc(0, -9.81, 0), mag = kNorthField;
    Matrix3x3 still;
    e.setAcc_rel(&acc, 49);
    e.setDeltaRotation(&still, 49, 50);
    e.setBluredMag_rel(&mag, 50);
    e.setIterationTime(50);
    e.setHeadingRecommendation(true, 3);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    // No track yet: the initial ground vector, north.
    EXPECT_NEAR(headingOf(m), 0, 1e-9);
    EXPECT_NE(debug.str().find("Using groundvec\n"), std::string::npos);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 1, 1));

    e.setHeadingRecommendation(false, 3);
    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
    e.setWarningLevels(levels, ISensor::GOOD);
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(headingOf(m), RotationAndMag2Heading(Matrix3x3(), mag) + 3, 1e-9);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 0.1, 1));
    e.setWarningLevels(levels, ISensor::MAYBE_WRONG);
    e.calculateRotationMatrix(m);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 0.1, 0.5));
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::MAYBE_WRONG);
}

// ---- Type 7 ----

TEST(EstimatorKnownAnswersTest, FixedVelocity_SpeedOnlyMattersInATurn) {
    FixedVelocityDeltaRotationEstimation e;
    Vec acc(3, -9.81, 0);
    for (int i = 0; i < 200; ++i) {
        Matrix3x3 step = createYawMatrix(0.001);
        e.setDeltaRotation(&step, 98 + i * 0.01, 98 + (i + 1) * 0.01);
        e.setAcc_rel(&acc, 98 + i * 0.01);
    }
    e.setIterationTime(100);
    Matrix3x3 at0, at10, at20;
    e.setFallbackSpeed(0);
    EXPECT_TRUE(e.calculateRotationMatrix(at0));
    // Speed 0: the plain mean acceleration.
    EXPECT_NEAR(at0.getRow(1).dotProduct(Vec(-3, 9.81, 0) / Vec(3, 9.81, 0).getLength()), 1, 1e-12);
    e.setFallbackSpeed(10);
    e.calculateRotationMatrix(at10);
    e.setFallbackSpeed(20);
    e.calculateRotationMatrix(at20);
    EXPECT_GT(std::fabs(at10.m10 - at20.m10), 1e-3);  // different bank
}

TEST(EstimatorKnownAnswersTest, FixedVelocity_StaleTrackIsAdvancedOnceThenTheMagnetometerTakesOver) {
    FixedVelocityDeltaRotationEstimation e;
    Vec acc(0, -9.81, 0), mag = kNorthField;
    Matrix3x3 still;
    e.setAcc_rel(&acc, 99);
    e.setDeltaRotation(&still, 99, 100);
    e.setBluredMag_rel(&mag, 100);
    double fast = 20, a = 10, b = 12;
    e.setAverageGroundspeed(&fast, 101, 100);
    e.setAverageGroundtrack(&a, 100, 99);  // 99.5
    e.setAverageGroundtrack(&b, 101, 100);  // 100.5: 2 degrees per second
    EXPECT_NEAR(e.getGroundTrackYawRate(), 2, 1e-12);
    Matrix3x3 m;
    e.setIterationTime(102);
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(headingOf(m), 12 + 2 * 1.5, 1e-9);
    e.setIterationTime(104);  // 3.5 s: advanced once to 19, no rate left
    e.calculateRotationMatrix(m);
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(e.getLastTrack(), 19, 1e-12);
    EXPECT_EQ(e.getGroundTrackYawRate(), 0);
    EXPECT_NEAR(headingOf(m), 19, 1e-9);
    e.setIterationTime(106.6);  // 6.1 s
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(headingOf(m), RotationAndMag2Heading(Matrix3x3(), mag), 1e-9);
    // A track of -1 switches to the magnetometer at once.
    double none = -1;
    e.setAverageGroundtrack(&none, 107, 106);
    e.setIterationTime(107);
    e.calculateRotationMatrix(m);
    EXPECT_NEAR(headingOf(m), RotationAndMag2Heading(Matrix3x3(), mag), 1e-9);
    EXPECT_EQ(e.getAxisReliability(), Vec(1, 0.1, 1));
}

// ---- Type 8 ----

TEST(EstimatorKnownAnswersTest, Particle_WindowSpeedsAndTheirChange) {
    ManualClock clock(0);
    ScopedClock scoped(clock);
    DeltaRotationParticleEstimation e;
    Vec acc(0, -9.81, 0);
    Matrix3x3 still;
    e.setAcc_rel(&acc, 97);
    e.setDeltaRotation(&still, 97, 98);
    // Speeds 20, 21 and 23 at t - 2, t - 1 and t (middles of the fix intervals).
    const double speeds[] = {20, 21, 23};
    for (int i = 0; i < 3; ++i) {
        double s = speeds[i];
        e.setAverageGroundspeed(&s, 98.5 + i, 97.5 + i);
    }
    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
    e.setWarningLevels(levels, ISensor::GOOD);
    e.setIterationTime(100);
    e.calculateMultiPassConstants();
    EXPECT_EQ(e.getMaxSpeedChange(), 2);
    EXPECT_EQ(e.getSpeedAtStart(), 20);
    EXPECT_EQ(e.getSpeedAtEnd(), 21);
    EXPECT_TRUE(e.isUsingGroundVector());  // no magnetometer yet

    // The speed scale: a straight window at 20 -> 21 m/s felt as -1 m/s² forward; scaled by 1.1
    // the speed change no longer matches and the result pitches.
    Vec felt(0, -9.81, -1);
    for (int i = 0; i <= 100; ++i) e.setAcc_rel(&felt, 98 + i * 0.01);
    e.calculateMultiPassConstants();
    Matrix3x3 plain, scaled;
    EXPECT_TRUE(e.calculateRotationMatrix(plain));
    EXPECT_NEAR(plain.getUpVector().Y, 1, 1e-12);
    double set[] = {0, 2};
    e.setCustomData(set);
    e.calculateRotationMatrix(scaled);
    EXPECT_NEAR(std::acos(scaled.getUpVector().Y), std::atan2(0.1, 9.81), 1e-9);
    e.setCustomData(nullptr);  // keeps the set
    e.calculateRotationMatrix(plain);
    expectNear(plain, scaled, 0);

    // A newest speed 1.5 s old freezes both window speeds at its value.
    e.setIterationTime(101.5);
    e.calculateMultiPassConstants();
    EXPECT_EQ(e.getSpeedAtStart(), 23);
    EXPECT_EQ(e.getSpeedAtEnd(), 23);
}

// ---- Type 9 ----

class NoDeltaTest : public ::testing::Test {
protected:
    ManualClock clock{0};
    ScopedClock scoped{clock};
    NoDeltaRotationEstimation e;
    std::stringstream debug;

    // One iteration at t: samples, and a fix when given, then the calculation.
    bool iterate(double t, bool fix, double previousFix, Matrix3x3& m) {
        if (fix) {
            double track = 0, speed = 30;
            e.setAverageGroundtrack(&track, t, previousFix);
            e.setAverageGroundspeed(&speed, t, previousFix);
        }
        Vec acc(0, -9.81, 0), gyro(0, 0, 0.3), mag = kNorthField;
        e.setIterationTime(t);
        e.setAcc_rel(&acc, t);
        e.setGyro_rel(&gyro, t);
        e.setMag_rel(&mag, t);
        return e.calculateRotationMatrix(m);
    }
};

TEST_F(NoDeltaTest, ValidOnlyAfterTheTrackWasRecentForMoreThan275Seconds) {
    Matrix3x3 m;
    double t = 100;
    EXPECT_FALSE(iterate(t, false, 0, m));
    // Fixes every second from 101 on; the first recent calculation is at 101.
    int firstTrue = -1;
    for (int i = 0; i <= 60; ++i) {
        t = 101 + i * 0.1;
        const bool fix = i % 10 == 0;
        const bool ok = iterate(t, fix, t - 1, m);
        if (ok && firstTrue < 0) firstTrue = i;
    }
    EXPECT_EQ(firstTrue, 28);  // 101 + 2.8 s > 2.75 s after 101
    EXPECT_EQ(e.getState(), 2);
    // Gyro z (0.3 rad/s here) never enters: the tilt is level.
    EXPECT_NEAR(m.getUpVector().Y, 1, 1e-9);
    // No delta rotation: the user's convergence, and the attitude is never vouched for.
    e.setUserConvergenceParameter(0.3);
    EXPECT_EQ(e.getConvergenceParameter(), 0.3);
    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
    e.setWarningLevels(levels, ISensor::GOOD);
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::MAYBE_WRONG);
}

TEST_F(NoDeltaTest, RecencyIsMeasuredFromThePreviousFix) {
    // Fixes processed at P, P + 1.0 and P + 2.1: in [P + 2.0, P + 2.1) the track is not recent.
    const double p = 200;
    Matrix3x3 m;
    iterate(p, true, p - 1, m);
    iterate(p + 1.0, true, p, m);
    iterate(p + 1.9, false, 0, m);
    EXPECT_EQ(e.getState(), 1);
    iterate(p + 2.05, false, 0, m);
    EXPECT_EQ(e.getState(), 0);
    iterate(p + 2.1, true, p + 1.0, m);
    EXPECT_EQ(e.getState(), 1);
}

TEST_F(NoDeltaTest, GroundSpeedsWithinATenthOfASecondAreDropped) {
    double s = 10;
    e.setAverageGroundspeed(&s, 101, 100);
    e.setAverageGroundspeed(&s, 101.15, 100.);  // middle 100.575: 0.075 s after 100.5
    EXPECT_EQ(e.getGroundspeeds().getCount(), 2);
    e.setAverageGroundspeed(&s, 101.3, 100);
    EXPECT_EQ(e.getGroundspeeds().getCount(), 3);
}

TEST_F(NoDeltaTest, VelocityFactorIsAppliedBelowOneAndAHalf) {
    for (double q : {0.6, 0.8}) {
        NoDeltaRotationEstimation fresh;
        std::stringstream out;
        fresh.setDebugStream(&out);
        // a.z = q * 9.81 with a steady speed: thrust 0.
        Vec acc(0, -9.81, q * 9.81), mag = kNorthField, gyro(0, 0, 0);
        double track = 0, speed = 30;
        Matrix3x3 m;
        for (int i = 0; i <= 80; ++i) {
            const double t = 100 + i * 0.1;
            if (i % 10 == 0) {
                fresh.setAverageGroundtrack(&track, t, t - 1);
                fresh.setAverageGroundspeed(&speed, t, t - 1);
            }
            fresh.setIterationTime(t);
            fresh.setAcc_rel(&acc, t);
            fresh.setGyro_rel(&gyro, t);
            fresh.setMag_rel(&mag, t);
            out.str("");
            fresh.calculateRotationMatrix(m);
        }
        const double factor = 1 / std::sqrt(1 - q * q);
        std::ostringstream expected;
        expected << "vel fac: " << factor << "\nthrust: 0 v: " << (factor < 1.5 ? 30 * factor : 30) << "\n";
        EXPECT_NE(out.str().find(expected.str()), std::string::npos) << out.str();
    }
}

}  // namespace delta_rotation_estimators_test
