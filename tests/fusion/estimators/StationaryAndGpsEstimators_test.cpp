// The stationary estimators, the three high-velocity GNSS estimators and the GNSS delta-rotation
// estimator on small hand-made inputs whose answers are known exactly.
#include <gtest/gtest.h>
#include <vector3d.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "common/GravityHelpers.h"
#include "common/Matrix3x3.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/GPSAccDelta_RotationEstimation.h"
#include "fusion/estimators/HighVelocityGpsEstimators.h"
#include "fusion/estimators/StationaryEstimators.h"

namespace stationary_and_gps_estimators_test {

using Vec = irr::core::vector3d<double>;
// Degrees per radian. createYawMatrix takes radians, so angles in degrees are divided by it on the
// way in, and atan2 results are multiplied by it on the way out.
constexpr double kDeg = 57.29577950560105;

// Compares the matrices element by element with an absolute tolerance. EXPECT_NEAR does not stop
// the test, so one failure still reports the other wrong elements, numbered row by row from 0 to
// 8.
void expectNear(const Matrix3x3& a, const Matrix3x3& b, double tol = 1e-9) {
    const double x[] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double y[] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(x[i], y[i], tol) << "element " << i;
}

// ---- Type 0 ----

class AccAndMagAtRestTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can swap in a fresh estimator between cases.
    std::unique_ptr<Acc_And_Mag_At_0_Velocity_RotationEstimation> made{
        new Acc_And_Mag_At_0_Velocity_RotationEstimation()};
    // Bound to the estimator made with the fixture. Once a test resets made, this reference no
    // longer names a live object, so such a test must go through made instead.
    Acc_And_Mag_At_0_Velocity_RotationEstimation& e = *made;
    Vec acc{0, -9.81, 0};
    Vec mag{12, -40, 15};
    std::stringstream debug;

    // Puts the iteration at 100 s with blurred inputs that describe a moment 0.2 s earlier. It
    // looks the estimator up through made again, hiding the member e, so it also works after a
    // reset. The vectors passed by address are fixture members and outlive the call.
    void atRest(bool withMag) {
        Acc_And_Mag_At_0_Velocity_RotationEstimation& e = *made;
        e.setDebugStream(&debug);
        e.setIterationTime(100);
        e.setBluredAcc_rel(&acc, 99.8);
        e.setBluredMag_rel(withMag ? &mag : nullptr, 99.8);
    }
    // Heading of the forward axis from its east part (m02) and north part (m22), in the range -180
    // to 180 degrees, not 0 to 360.
    double headingOf(const Matrix3x3& m) { return std::atan2(m.m02, m.m22) * kDeg; }
    // Reports a track averaged over one second whose middle lies age seconds before the iteration
    // at 100. The later time goes first: an age of 1 gives 99.5 and 98.5.
    void track(double degrees, double age) {
        made->setAverageGroundtrack(&degrees, 100 - age + 0.5, 100 - age - 0.5);
    }
    void speed(double metresPerSecond, double age) {
        made->setAverageGroundspeed(&metresPerSecond, 100 - age + 0.5, 100 - age - 0.5);
    }
};

TEST_F(AccAndMagAtRestTest, LevelAtRestTakesTheMagnetometerHeading) {
    atRest(true);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    const Matrix3x3 level = Acceleration2RotationMatrix(Vec(0, -1, 0));
    // No track was given, so the yaw can come only from the magnetometer. The yaw matrix stands on
    // the left because it turns the levelled attitude about the earth's vertical and leaves pitch
    // and roll alone.
    expectNear(m, createYawMatrix(RotationAndMag2Heading(level, mag / mag.getLength()) / kDeg) * level);
    // rfind with position 0 can match only at the very start, so this is a prefix test. The value
    // after dtgt is left open.
    EXPECT_EQ(debug.str().rfind("useGt: 0 dtgt: ", 0), 0u) << debug.str();
    EXPECT_NE(debug.str().find(" timeout: 5\n"), std::string::npos);
}

// The rows bracket each limit: ages of 4 s pass and 6 s fail around the 5 s timeout, and 5.0 m/s
// passes where 4.99 fails. The last row drops the magnetometer, and then even a 20 s old track
// with zero speed sets the heading.
TEST_F(AccAndMagAtRestTest, TrackNeedsAFreshTrackAndAFreshFastSpeed) {
    struct Case {
        bool withMag;
        double trackAge, speed, speedAge;
        bool useTrack;
    } const cases[] = {
        {true, 1, 6.0, 6, false},   // fast speed too old
        {true, 1, 6.0, 4, true},
        {true, 6, 6.0, 4, false},   // track too old
        {true, 1, 4.99, 4, false},  // below 5 m/s the speed does not count
        {true, 1, 5.0, 4, true},
        {false, 20, 0.0, 30, true},  // without a magnetometer any track will do
    };
    for (const Case& c : cases) {
        // A new estimator for each row, so that a track or fast speed reported in an earlier row
        // cannot decide this one.
        made.reset(new Acc_And_Mag_At_0_Velocity_RotationEstimation());
        atRest(c.withMag);
        track(40, c.trackAge);
        speed(c.speed, c.speedAge);
        Matrix3x3 m;
        EXPECT_TRUE(made->calculateRotationMatrix(m));
        if (c.useTrack) {
            EXPECT_NEAR(headingOf(m), 40, 1e-9) << c.trackAge << " " << c.speed << " " << c.speedAge;
        } else {
            // Here the heading comes from the magnetometer. Its exact value is not the point, only
            // that it is clearly not the track's 40 degrees.
            EXPECT_GT(std::fabs(headingOf(m) - 40), 1) << c.trackAge << " " << c.speed << " " << c.speedAge;
        }
    }
}

// With neither heading source the result is the bare tilt from the accelerometer. The 0.2 rad
// delta rotation is set on purpose to show that it is then ignored, and the empty debug stream
// shows that this path writes no line.
TEST_F(AccAndMagAtRestTest, WithoutMagnetometerAndTrackOnlyPitchAndRollAndNoGyro) {
    Vec tilted(1, -9.7, 0.8);
    e.setDebugStream(&debug);
    e.setIterationTime(100);
    e.setBluredAcc_rel(&tilted, 99.8);
    Matrix3x3 turn = createYawMatrix(0.2);
    e.setDeltaRotation(&turn, 99.9, 100);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    expectNear(m, Acceleration2RotationMatrix(tilted / tilted.getLength()), 1e-12);
    EXPECT_EQ(debug.str(), "");
    // With a track the gyro's turn since the blurred moment is applied.
    double t = 0;
    // A track of 0 degrees adds no yaw of its own, so the one difference from the first result is
    // the gyro's turn.
    e.setAverageGroundtrack(&t, 99.5, 98.5);
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    // The turn multiplies from the right because it is a rotation in the sensor frame that follows
    // the older, blurred attitude. Its interval, 99.9 to 100, lies after the blurred moment 99.8
    // and so counts in full.
    expectNear(m, Acceleration2RotationMatrix(tilted / tilted.getLength()) * turn, 1e-12);

    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
    e.setWarningLevels(levels, ISensor::MAYBE_WRONG);
    // The level passed in reaches the attitude unchanged, while the heading is marked WRONG even
    // though a track has been set.
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::MAYBE_WRONG);
    EXPECT_EQ(levels[ISensorData::HEADING], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::ACCELERATION], ISensor::GOOD);
}

// ---- Type 2 ----

TEST(EstimatorKnownAnswersTest, GyroAccMagAtVno_BankOfACoordinatedTurnAtTheFallbackSpeed) {
    Gyro_acc_mag_at_Vno_RotationEstimation e;
    // A level sensor turning at 0.1 rad/s about its vertical axis. No airspeed is set, so the
    // fallback speed applies: 61.73333328 m/s times 0.1 rad/s is 6.173333328 m/s² sideways, and
    // against 9.81 that makes a bank of 0.5617 rad, about 32 degrees.
    Vec acc(0, -9.81, 0), gyro(0, 0.1, 0);
    e.setBluredAcc_rel(&acc, 0);
    e.setBluredGyro_rel(&gyro, 0);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    const double bank = -std::atan2(6.173333328, 9.81);
    EXPECT_NEAR(bank, -0.5617, 1e-4);
    expectNear(m, Acceleration2RotationMatrix(Vec(0, -1, 0)) * createRollMatrix(bank));

    // Too little acceleration: refused, but the result is still written.
    Vec weak(0, -0.15, 0);
    e.setBluredAcc_rel(&weak, 0);
    Matrix3x3 w;
    EXPECT_FALSE(e.calculateRotationMatrix(w));
    // The weak vector has the same direction as the first one and the gyro input is unchanged, so
    // the written matrix equals the accepted one, bank included. Callers have to look at the
    // return value to tell them apart.
    expectNear(w, m);
    // No gyro: no bank and refused.
    e.setBluredAcc_rel(&acc, 0);
    e.setBluredGyro_rel(nullptr, 0);
    EXPECT_FALSE(e.calculateRotationMatrix(w));
    expectNear(w, Acceleration2RotationMatrix(Vec(0, -1, 0)));
}

// The magnetometer heading is read from the attitude before the bank: the banked attitude turns
// the field's steep downward part into a wrong heading.
TEST(EstimatorKnownAnswersTest, GyroAccMagAtVno_MagneticHeadingFromTheUnbankedAttitudeAndItsLevels) {
    Gyro_acc_mag_at_Vno_RotationEstimation e;
    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
    // Starting from GOOD proves that the WRONG values below are written by the call and are not
    // left over from the initialisation.
    for (ISensor::WarningLevel& l : levels) l = ISensor::GOOD;
    e.setWarningLevels(levels, ISensor::GOOD);
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::HEADING], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::ACCELERATION], ISensor::WRONG) << "no acceleration yet";

    Vec acc(0, -9.81, 0), gyro(0, 0.1, 0), mag(12, -40, 15);
    e.setBluredAcc_rel(&acc, 0);
    e.setBluredGyro_rel(&gyro, 0);
    e.setBluredMag_rel(&mag, 0);
    Matrix3x3 m;
    EXPECT_TRUE(e.calculateRotationMatrix(m));
    const Matrix3x3 level = Acceleration2RotationMatrix(Vec(0, -1, 0));
    const Matrix3x3 banked = level * createRollMatrix(-std::atan2(6.173333328, 9.81));
    const double heading = RotationAndMag2Heading(level, mag / mag.getLength());
    // Guards the test itself: if both attitudes gave nearly the same magnetic heading, the
    // comparison below could not show which one was used. ASSERT ends the test in that case.
    ASSERT_GT(std::fabs(AngleDiff(heading, RotationAndMag2Heading(banked, mag / mag.getLength()))), 5.0);
    // The order matters: the bank is applied on the right, in the sensor frame, and the heading on
    // the left, about the earth's vertical.
    expectNear(m, createYawMatrix(heading / kDeg) * banked, 1e-9);

    for (ISensor::WarningLevel& l : levels) l = ISensor::GOOD;
    e.setWarningLevels(levels, ISensor::GOOD);
    // Attitude and heading stay WRONG even after an accepted result. Only the acceleration level
    // changes, now that an acceleration has been set.
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::HEADING], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::ACCELERATION], ISensor::GOOD);
}

// ---- Types 1, 3 and 5 ----

// Feeds steady flight at track (degrees) over GNSS intervals [k, k+1], with the given measured
// acceleration sampled at 100 Hz and the given earth-frame force.
void feedSteady(IRotationEstimation& e, double track, const Vec& measured, const Vec& force, double speed = 50,
                double firstFix = 100, int fixes = 6) {
    // Each round feeds one second of accelerations before the GNSS values of that second, so the
    // samples are there when the fix arrives. With the defaults the intervals start at 100 to 105
    // and the last iteration time is 106.
    for (int k = 0; k < fixes; ++k) {
        const double t0 = firstFix + k;
        for (int i = 0; i < 100; ++i) {
            Vec a = measured;
            e.setAcc_rel(&a, t0 + i * 0.01);
        }
        // X is east and Z is north: a track of 90 degrees at 50 m/s gives (50, 0, 0) apart from
        // rounding.
        Vec f = force, v(speed * std::sin(track / kDeg), 0, speed * std::cos(track / kDeg));
        double tr = track, s = speed;
        e.setGPSFilterResult(GPS_Filter::ACCEPTED);
        // The force spans the middles of two neighbouring velocity intervals, hence the
        // half-second shift against the velocity below. Track and ground speed take the later time
        // first, the velocity here the earlier one.
        e.setAverageAcc_abs(&f, t0 - 0.5, t0 + 0.5);
        e.setAverageVel_abs(&v, t0, t0 + 1);
        e.setAverageGroundtrack(&tr, t0 + 1, t0);
        e.setAverageGroundspeed(&s, t0 + 1, t0);
        Vec blurred = measured;
        e.setBluredAcc_rel(&blurred, t0 + 0.9);
        e.setIterationTime(t0 + 1);
    }
}

TEST(EstimatorKnownAnswersTest, HighVelocityGps_LevelFlightGivesTheTrackAsHeading) {
    // 90 s in microseconds. It has to be installed before the estimators are built, since lists
    // made at construction stamp their first sample with the clock, and that stamp must lie before
    // the first fed sample at 100 s.
    ManualClock clock(90'000'000);
    ScopedClock scoped(clock);
    for (double track : {0.0, 90.0}) {
        Gps_and_Acc_at_high_velocities_RotationEstimation t1;
        GPSAccHighVelNoBlur_RotationEstimation t3;
        GPSAccHighVelLowSD_RotationEstimation t5;
        for (IRotationEstimation* e : {static_cast<IRotationEstimation*>(&t1), static_cast<IRotationEstimation*>(&t3),
                                       static_cast<IRotationEstimation*>(&t5)}) {
            feedSteady(*e, track, Vec(0, -9.81, 0), Vec(0, 9.81, 0));
            Matrix3x3 m;
            EXPECT_TRUE(e->calculateRotationMatrix(m)) << track;
            // The measured -9.81 and the earth-frame +9.81 are opposite by convention and cancel
            // to a level attitude, which leaves a pure yaw by the track.
            expectNear(m, createYawMatrix(track / kDeg), 1e-9);
            EXPECT_EQ(e->getAxisReliability(), Vec(1, 1, 1));
            EXPECT_TRUE(e->usableForGyroCalibration());
        }
    }
}

TEST(EstimatorKnownAnswersTest, HighVelocityGps_RefusesWeakAccelerationAndRejectedFixes) {
    ManualClock clock(90'000'000);
    ScopedClock scoped(clock);
    for (int variant = 0; variant < 2; ++variant) {
        Gps_and_Acc_at_high_velocities_RotationEstimation t1;
        GPSAccHighVelNoBlur_RotationEstimation t3;
        GPSAccHighVelLowSD_RotationEstimation t5;
        for (IRotationEstimation* e : {static_cast<IRotationEstimation*>(&t1), static_cast<IRotationEstimation*>(&t3),
                                       static_cast<IRotationEstimation*>(&t5)}) {
            const Vec measured = variant == 0 ? Vec(0, -0.1, 0) : Vec(0, -9.81, 0);
            feedSteady(*e, 0, measured, Vec(0, 9.81, 0));
            // Must follow feedSteady, which sets ACCEPTED with each fix. The data are good in this
            // variant, so the rejection alone causes the refusal and the lowered axis reliability.
            if (variant == 1) e->setGPSFilterResult(GPS_Filter::REJECTED);
            Matrix3x3 m;
            EXPECT_FALSE(e->calculateRotationMatrix(m)) << variant;
            if (variant == 1) EXPECT_EQ(e->getAxisReliability(), Vec(0.1, 0, 0));
        }
    }
}

TEST(EstimatorKnownAnswersTest, HighVelocityGps_BlurFollowsTheGnssRate) {
    ManualClock clock(90'000'000);
    ScopedClock scoped(clock);
    Gps_and_Acc_at_high_velocities_RotationEstimation e;
    e.setGPSSigmaOverT(0.05);
    // Values below the minimum are raised to it: 0.05 becomes 0.1.
    EXPECT_EQ(e.getGpsSigmaOverT(), 0.1);
    e.setGPSSigmaOverT(1);
    Vec f(0, 9.81, 0);
    e.setAverageAcc_abs(&f, 100, 100);  // no interval: nothing
    // The one entry is the list's initial sample; an interval of zero length adds nothing.
    EXPECT_EQ(e.getAbsAccBlur().getCount(), 1);
    e.setAverageAcc_abs(&f, 100.5, 99.5);
    // The first real interval, with its middle at 100, also fills the older history in steps of
    // its own length: 100, 99, 98, 97, newest first.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.getGpsMidTime(i), 100 - i);
    EXPECT_EQ(e.getMeanGpsInterval(), 1);
    // Fixes every two seconds widen the blur.
    for (int k = 1; k <= 3; ++k) e.setAverageAcc_abs(&f, 99 + 2 * k, 101 + 2 * k);
    // The new middles are 102, 104 and 106, which leaves 106, 104, 102 and 100 in the history of
    // four: 6 s over three gaps is 2 s. With a sigma of 1 per interval the blur's sigma becomes 2.
    EXPECT_EQ(e.getMeanGpsInterval(), 2);
    EXPECT_EQ(e.getAbsAccBlur().getSigma(), 2);
    EXPECT_EQ(e.getAbsAccBlur().getMaxCount(), 6000);
}

TEST(EstimatorKnownAnswersTest, HighVelocityGps_LowStandardDeviationVerticalLimits) {
    struct Case {
        double verticalAcceleration;
        double gap;  // between the two newest fixes' middles
        bool accepted;
    } const cases[] = {{0, 1, true}, {-10, 1, false}, {12, 1, true}, {0, 0.005, false}};
    // An earth-frame acceleration of -10 outweighs the 9.81 of gravity and leaves a force pointing
    // slightly down (-0.19), which is refused, while +12 passes. In the last row the two fixes lie
    // only 5 ms apart.
    for (const Case& c : cases) {
        GPSAccHighVelLowSD_RotationEstimation e;
        for (int i = 0; i <= 300; ++i) {
            Vec a(0, -9.81, 0);
            e.setAcc_rel(&a, 99 + i * 0.01);
        }
        double s = 50, tr = 0;
        // The vertical speed is chosen so that its change over the gap gives the row's
        // acceleration: 12 m/s² over 1 s is 12 m/s.
        Vec v0(0, 0, 50), v1(0, c.verticalAcceleration * c.gap, 50);
        e.setAverageGroundspeed(&s, 100, 99.9);
        e.setAverageGroundtrack(&tr, 100, 99.9);
        e.setAverageVel_abs(&v0, 100, 99.9);
        e.setAverageGroundspeed(&s, 100 + c.gap, 99.9 + c.gap);
        e.setAverageGroundtrack(&tr, 100 + c.gap, 99.9 + c.gap);
        e.setAverageVel_abs(&v1, 100 + c.gap, 99.9 + c.gap);
        e.setGPSFilterResult(GPS_Filter::ACCEPTED);
        Matrix3x3 m;
        EXPECT_EQ(e.calculateRotationMatrix(m), c.accepted) << c.verticalAcceleration << " " << c.gap;
    }
}

// ---- Type 6 ----

TEST(EstimatorKnownAnswersTest, GpsAccDeltaCases_KnownAnswers) {
    struct Case {
        const char* what;
        double s0, s1, track;
        Vec measured;
        // The newest speed is stamped with the middle of its interval, 101.5, so now sets its age:
        // 102 gives 0.5 s, 102.9 gives 1.4 s and 103.1 gives 1.6 s.
        double now;
        GPS_Filter::QualityRating rating;
        GPS_Filter::FilterResult result;
        bool accepted;
        Vec forward;  // expected third column
    } const cases[] = {
        {"north", 50, 50, 0, Vec(0, -9.81, 0), 102, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE, true,
         Vec(0, 0, 1)},
        {"east", 50, 50, 90, Vec(0, -9.81, 0), 102, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE, true,
         Vec(1, 0, 0)},
        // 5 m/s² along the track, felt as -5 on the forward axis: level.
        {"accelerating", 50, 55, 0, Vec(0, -9.81, -5), 102, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE, true,
         Vec(0, 0, 1)},
        // Below 1 m/s both directions are taken as north; the speed change still counts.
        {"slow", 0.5, 0.8, 0, Vec(0, -9.81, -0.3), 102, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE, false,
         Vec(0, 0, 1)},
        {"speed 1.4 s old", 50, 50, 0, Vec(0, -9.81, 0), 102.9, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE,
         true, Vec(0, 0, 1)},
        {"speed 1.6 s old", 50, 50, 0, Vec(0, -9.81, 0), 103.1, GPS_Filter::QUALITY_GOOD, GPS_Filter::SAME_SAMPLE,
         false, Vec(0, 0, 1)},
        {"medium rating", 50, 50, 0, Vec(0, -9.81, 0), 102, GPS_Filter::QUALITY_MEDIUM, GPS_Filter::SAME_SAMPLE,
         false, Vec(0, 0, 1)},
        {"rejected", 50, 50, 0, Vec(0, -9.81, 0), 102, GPS_Filter::QUALITY_GOOD, GPS_Filter::REJECTED, false,
         Vec(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPSAccDelta_RotationEstimation e;
        for (int i = 0; i <= 200; ++i) {
            Vec a = c.measured;
            e.setAcc_rel(&a, 100 + i * 0.01);
        }
        // Zero on purpose: the horizontal motion is taken from track and ground speed, as the east
        // row shows by facing east. The velocity matters for its vertical part, which the next
        // test varies.
        Vec v(0, 0, 0);
        double tr = c.track, s0 = c.s0, s1 = c.s1;
        e.setAverageVel_abs(&v, 100, 101);
        e.setAverageGroundtrack(&tr, 101, 100);
        e.setAverageGroundspeed(&s0, 101, 100);
        e.setAverageVel_abs(&v, 101, 102);
        e.setAverageGroundtrack(&tr, 102, 101);
        e.setAverageGroundspeed(&s1, 102, 101);
        e.setGPSFilterResult(c.result);
        e.setGPSFilterRating(c.rating);
        e.setIterationTime(c.now);
        ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
        // Set before the calculation, in the same order as in Drive::run.
        e.setWarningLevels(levels, ISensor::GOOD);
        Matrix3x3 m;
        EXPECT_EQ(e.calculateRotationMatrix(m), c.accepted);
        // Checked for refused rows too: the matrix is written even when the return value is false.
        const Vec f = m.getForwardVector();
        EXPECT_NEAR(f.X, c.forward.X, 1e-9);
        EXPECT_NEAR(f.Y, c.forward.Y, 1e-9);
        EXPECT_NEAR(f.Z, c.forward.Z, 1e-9);
        EXPECT_NEAR(m.getUpVector().Y, 1, 1e-9);
        const Vec reliability = e.getAxisReliability();
        // Only a rejected fix lowers the reliability. The slow, stale and medium-rated rows are
        // refused as well but keep the full value.
        EXPECT_EQ(reliability, c.result == GPS_Filter::REJECTED ? Vec(0.1, 0, 0) : Vec(1, 1, 1));
    }
}

// The heading is the mean of the two tracks; a steady climb adds no acceleration; a vertical
// path acceleration beyond two g is taken as two g.
TEST(EstimatorKnownAnswersTest, GpsAccDelta_MeanTrackClimbAndVerticalClamp) {
    // Ground speed stays at 50 m/s in both intervals, so only the track and the vertical speed
    // (w0, w1) can change the path. The interval middles are one second apart, which makes each
    // difference a rate per second.
    const auto run = [](double track0, double track1, double w0, double w1, const Vec& measured, Matrix3x3& m) {
        GPSAccDelta_RotationEstimation e;
        for (int i = 0; i <= 200; ++i) {
            Vec a = measured;
            e.setAcc_rel(&a, 100 + i * 0.01);
        }
        Vec v0(0, w0, 0), v1(0, w1, 0);
        double t0 = track0, t1 = track1, s = 50;
        e.setAverageVel_abs(&v0, 100, 101);
        e.setAverageGroundtrack(&t0, 101, 100);
        e.setAverageGroundspeed(&s, 101, 100);
        e.setAverageVel_abs(&v1, 101, 102);
        e.setAverageGroundtrack(&t1, 102, 101);
        e.setAverageGroundspeed(&s, 102, 101);
        e.setGPSFilterResult(GPS_Filter::SAME_SAMPLE);
        e.setGPSFilterRating(GPS_Filter::QUALITY_GOOD);
        e.setIterationTime(102);
        ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
        e.setWarningLevels(levels, ISensor::GOOD);
        return e.calculateRotationMatrix(m);
    };
    const auto heading = [](const Matrix3x3& m) { return std::atan2(m.m02, m.m22) * kDeg; };
    Matrix3x3 m;
    // Turning from 80 to 100 degrees: headed 90 (not the last track, 100), across north too.
    EXPECT_TRUE(run(80, 100, 0, 0, Vec(0, -9.81, 0), m));
    EXPECT_NEAR(heading(m), 90.0, 0.01);
    EXPECT_TRUE(run(350, 10, 0, 0, Vec(0, -9.81, 0), m));
    // A plain average of 350 and 10 would be 180, so this shows that the mean is taken across
    // north.
    EXPECT_NEAR(heading(m), 0.0, 0.01);
    // A steady climb at 5 m/s: no path acceleration, the level sensor gives a level result.
    EXPECT_TRUE(run(0, 0, 5, 5, Vec(0, -9.81, 0), m));
    expectNear(m, Matrix3x3(), 1e-9);
    // Pulling up from level to 50 m/s up in one second: 38 m/s^2 up the path, taken as 19.62.
    EXPECT_TRUE(run(0, 0, 0, 50, Vec(0, -9.81, -10), m));
    // The limited path acceleration is added to the measured one: -9.81 + 19.62 = 9.81. Without
    // the limit the second component would be about 28, a clearly different direction from the one
    // expected here.
    Vec g(0, -9.81 + 19.62, -10);
    g.normalize();
    expectNear(m, Acceleration2RotationMatrix(g), 1e-6);
}

}  // namespace stationary_and_gps_estimators_test
