// The synthetic flight traces: their sample conventions against the truth they carry, the GNSS
// fixes, the errors and the repeatability.
#include "tools/flighttrace/FlightTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TempDir.h"
#include "common/GravityHelpers.h"
#include "common/Quaternion.h"
#include "common/flightMath.h"

using namespace flighttrace;
using vec = irr::core::vector3d<double>;

namespace {

// Generates synthetic flights and checks each sample against the truth stored under the same
// index. Most tests use clean, whose traces carry no errors and so allow tight tolerances; the
// error test subtracts such a trace from a noisy one to isolate the errors. Readings are also
// turned back into attitude, heading and airspeed with the common helpers, which ties the
// generator's signs and axes to theirs. The last tests cover scenario names, unusable rates and
// the command's exit codes. kDeg converts degrees to radians by multiplication and back by
// division.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A duration of 0 keeps the scenario's own length, for example 120 s for Static.
Trace clean(Scenario scenario, double rate, double duration = 0, bool air = false) {
    Options o;
    o.scenario = scenario;
    o.rate = rate;
    o.errors = false;
    o.airData = air;
    o.duration = duration;
    return generate(o);
}

// The angle in degrees of the rotation between two attitudes.
double angleBetween(const Matrix3x3& a, const Matrix3x3& b) {
    return Quaternion(a).angleWith(Quaternion(b)) / kDeg;
}

// The shorter way round, without sign: 359 and 1 give 358 + 540 = 898, 178 after fmod, then -2, so
// 2. The added 540 keeps the argument of fmod positive for headings within one turn of each other.
double headingDifference(double a, double b) {
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

}  // namespace

TEST(FlightTrace, LevelAtRestReadsGravityDownwards) {
    const Trace t = clean(Scenario::LevelRotation, 10, 5);
    // Samples start at time 0 and the end is left out: 5 s at 10 Hz run from 0 to 4.9 s.
    ASSERT_EQ(t.samples.size(), 50u);
    for (const Sample& s : t.samples) {
        EXPECT_NEAR(s.acceleration.X, 0.0, 1e-12);
        EXPECT_NEAR(s.acceleration.Y, -9.81, 1e-12);
        EXPECT_NEAR(s.acceleration.Z, 0.0, 1e-12);
    }
    // The tilted sensor on the ground measures the same gravity, turned into its own axes.
    const Trace tilted = clean(Scenario::Static, 10, 1);
    const Sample& s = tilted.samples[0];
    EXPECT_NEAR(s.acceleration.getLength(), 9.81, 1e-12);
    // The raised forward axis points partly against gravity and reads about -0.513.
    EXPECT_NEAR(s.acceleration.Z, -9.81 * std::sin(3 * kDeg), 1e-9);  // nose up
    // Left wing down: the right wing is up, and x reads part of the downward gravity.
    EXPECT_NEAR(s.acceleration.X, -9.81 * std::sin(2 * kDeg) * std::cos(3 * kDeg), 1e-9);
    EXPECT_NEAR(tilted.truth[0].heading, 75.0, 1e-9);
    EXPECT_NEAR(tilted.truth[0].pitch, 3.0, 1e-9);
    EXPECT_NEAR(tilted.truth[0].roll, -2.0, 1e-9);
}

TEST(FlightTrace, RightTurnsTurnAboutPositiveYWithoutLateralAcceleration) {
    const struct {
        Scenario scenario;
        double bank;
        double time;  // s, well inside the turn
    } cases[] = {{Scenario::Turn15, 15.0, 60.0}, {Scenario::Turn30, 30.0, 60.0}, {Scenario::ClimbingTurn, 15.0, 60.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(scenarioName(c.scenario));
        // One second beyond the checked moment, so that index 60 * 20 = 1200 exists among the 1220
        // samples.
        const Trace t = clean(c.scenario, 20, c.time + 1);
        const std::size_t k = static_cast<std::size_t>(c.time * 20);
        const Sample& s = t.samples[k];
        const Truth& truth = t.truth[k];
        EXPECT_GT(s.gyro.Y, 0.01);
        EXPECT_NEAR(s.acceleration.X, 0.0, 1e-9);
        EXPECT_NEAR(truth.roll, c.bank, 0.1);
        // The whole specific force lies along the sensor's up and forward axes.
        EXPECT_NEAR(s.acceleration.getLength(), (truth.acceleration + vec(0, 9.81, 0)).getLength(), 1e-9);
        // The reading has the opposite sign of the load, hence the minus: about 10.16 at 15° and
        // 11.33 at 30°. In the climbing turn the up axis is pitched as well, so this formula does
        // not cover it.
        if (c.scenario != Scenario::ClimbingTurn) {  // level: the load of g / cos(bank) on the up axis
            EXPECT_NEAR(-s.acceleration.Y, 9.81 / std::cos(c.bank * kDeg), 0.01);
        }
        // The nose follows the path.
        const vec forward = truth.attitude.getColumn(2);
        const vec v = truth.velocity / truth.velocity.getLength();
        // The dot product of two unit vectors is 1 only when they point the same way.
        EXPECT_NEAR(forward.dotProduct(v), 1.0, 1e-12);
    }
}

TEST(FlightTrace, GyroIntegratedWithQuaternionsGivesTheTruthBack) {
    const Trace t = clean(Scenario::Turn30, 100, 120);
    // Must stay the inverse of the rate passed above, or every step turns by the wrong angle.
    const double dt = 0.01;
    Matrix3x3 r = t.truth[0].attitude;
    double worst = 0;
    // Sample k carries the attitude from k to k + 1, so the last sample has no truth to be
    // compared with.
    for (std::size_t k = 0; k + 1 < t.samples.size(); ++k) {
        const vec& w = t.samples[k].gyro;
        const double angle = w.getLength() * dt;
        // Without rotation there is no axis, and dividing by the zero length would give NaN.
        if (angle > 0) {
            Quaternion q;
            q.fromAngleAxis(w.X / w.getLength(), w.Y / w.getLength(), w.Z / w.getLength(), angle);
            // The rates are in the sensor's own axes, so the step multiplies from the right; from
            // the left it would turn about the earth's axes.
            r = r * q.toMatrix();
        }
        // Keeps the largest error of the whole flight, as one that cancels out later would not
        // show at the end.
        worst = std::max(worst, angleBetween(r, t.truth[k + 1].attitude));
    }
    EXPECT_LT(worst, 0.01);
}

TEST(FlightTrace, MagnetometerGivesTheMagneticHeadingThroughTheHeadingHelper) {
    // Level, turning slowly through every heading: with the level attitude the helper reads the
    // true heading less the variation.
    const Trace t = clean(Scenario::LevelRotation, 5, 130);
    // A variation well away from zero is needed for the check below to tell true heading from
    // magnetic.
    ASSERT_GT(t.magneticVariation, 2.0);  // about 4° east here
    ASSERT_LT(t.magneticVariation, 6.0);
    for (std::size_t k = 0; k < t.samples.size(); k += 7) {
        const double heading = RotationAndMag2Heading(Matrix3x3(), t.samples[k].magnetic);
        EXPECT_NEAR(headingDifference(heading, t.truth[k].heading - t.magneticVariation), 0.0, 0.01) << k;
    }
    // A level sensor facing magnetic north reads heading 0.
    const Trace stat = clean(Scenario::Static, 1, 1);
    const Matrix3x3 facingNorth = attitudeFromAngles(t.magneticVariation, 0, 0);
    // The magnetometer reading is the field with its sign reversed, in sensor axes; the attitude
    // turns it to earth axes and -1 restores the sign.
    const vec field = (stat.truth[0].attitude * stat.samples[0].magnetic) * -1.0;  // earth frame
    // The transpose of a rotation is its inverse, so this goes back from earth to sensor axes for
    // the new attitude.
    const vec reading = (facingNorth.getTranspose() * field) * -1.0;
    EXPECT_NEAR(headingDifference(RotationAndMag2Heading(Matrix3x3(), reading), 0.0), 0.0, 1e-6);
    // The field dips downwards at 52° N, about 50 µT in all.
    EXPECT_GT(field.getLength(), 45.0);
    EXPECT_LT(field.getLength(), 55.0);
    // Y points up, so a field dipping into the ground is negative here.
    EXPECT_LT(field.Y, -35.0);
}

TEST(FlightTrace, FixesComeOncePerSecondAsAReceiverFillsThem) {
    const Trace t = clean(Scenario::GnssOutage, 10);
    int fixes = 0;
    double frozenLatitude = 0;
    for (std::size_t k = 0; k < t.samples.size(); ++k) {
        const Sample& s = t.samples[k];
        ASSERT_EQ(s.hasFix, k % 10 == 0) << k;
        if (!s.hasFix) continue;
        ++fixes;
        const GPS_Data& f = s.fix;
        const int second = static_cast<int>(k / 10);
        // Compared as seconds of the day, which also checks the carry into minutes: second 75 is
        // 10:01:15, or 36075.
        EXPECT_EQ(f.hour * 3600 + f.minute * 60 + f.second, 10 * 3600 + second);
        EXPECT_EQ(f.millisecond, 0);
        // Milliseconds since midnight; the first fix has 36000000.
        EXPECT_EQ(f.timeStamp, static_cast<uint32_t>((10 * 3600 + second) * 1000));
        EXPECT_EQ(f.day, 20);
        EXPECT_EQ(f.month, 6);
        EXPECT_EQ(f.year, 26);
        EXPECT_TRUE(f.timeAvail && f.positionAvail && f.altitudeAvail && f.speedAvail && f.trackAvail);
        // The outage covers seconds 30 to 89, and the fix at 90 is good again. Meanwhile
        // frozenLatitude holds the value from second 29.
        if (second >= 30 && second < 90) {
            EXPECT_EQ(f.fixQuality, 0) << second;
            EXPECT_EQ(f.satellites, 2);
            EXPECT_EQ(f.status, 0);
            EXPECT_EQ(f.latitude, frozenLatitude);  // the last position stays
        } else {
            EXPECT_EQ(f.fixQuality, 1) << second;
            EXPECT_EQ(f.satellites, 10);
            EXPECT_DOUBLE_EQ(f.pdop, 1.6);
            EXPECT_EQ(f.status, 1);
            EXPECT_DOUBLE_EQ(f.latitude, t.truth[k].latitude);
            EXPECT_NEAR(f.groundSpeed, 100.0, 1e-9);
            EXPECT_NEAR(headingDifference(f.groundTrack, t.truth[k].heading), 0.0, 1e-9);
            frozenLatitude = f.latitude;
        }
    }
    EXPECT_EQ(fixes, 152);
    // The first fix's date and time, in seconds since 1970: 2026-06-20 10:00:00 UTC.
    EXPECT_EQ(t.startEpoch, 1781949600);
    // Below 2 kt the track is held: on the ground roll it stays at the runway heading.
    const Trace roll = clean(Scenario::Accelerations, 1);
    // At 1 Hz every sample carries a fix, so hasFix need not be asked.
    for (const Sample& s : roll.samples) EXPECT_NEAR(s.fix.groundTrack, 75.0, 1e-9) << s.time;
}

TEST(FlightTrace, AlongTrackAccelerationAndAirData) {
    const Trace t = clean(Scenario::Accelerations, 10, 0, true);
    // 0 to 60 kt at 1.5 m/s² from 10 s, braking at 2 m/s² after 10 s at 60 kt.
    EXPECT_NEAR(t.samples[150].acceleration.Z, -1.5, 1e-9);  // pressed back into the seat
    EXPECT_NEAR(t.samples[150].acceleration.Y, -9.81, 1e-9);
    EXPECT_NEAR(t.truth[350].trueAirspeed, 60 * 1852.0 / 3600.0, 1e-6);
    EXPECT_NEAR(t.samples[450].acceleration.Z, 2.0, 1e-9);
    EXPECT_NEAR(t.truth.back().trueAirspeed, 0.0, 1e-12);
    for (std::size_t k = 0; k < t.samples.size(); k += 13) {
        const Sample& s = t.samples[k];
        EXPECT_NEAR(calcTrueAirspeedFromPressure(s.totalPressure, s.staticPressure, s.outsideTemperature),
                    t.truth[k].trueAirspeed, 1e-6);
        // The standard atmosphere loses 0.0065 degrees per metre, which gives 14.025 °C at 150 m.
        EXPECT_NEAR(s.outsideTemperature, 15.0 - 0.0065 * 150.0, 1e-9);
    }
    // Without air data the values say they are missing.
    EXPECT_EQ(clean(Scenario::Turn15, 1, 2).samples[0].staticPressure, -300.0);
}

TEST(FlightTrace, ErrorsFollowTheirTableAndOneSeedGivesTheSameBytes) {
    Options o;
    o.scenario = Scenario::Static;
    o.rate = 50;
    o.seed = 42;
    const Trace noisy = generate(o);
    const Trace exact = clean(Scenario::Static, 50);
    ASSERT_EQ(noisy.samples.size(), exact.samples.size());
    const double n = static_cast<double>(noisy.samples.size());
    vec gyroMean, gyroSquare, magMean, accSquare;
    for (std::size_t k = 0; k < noisy.samples.size(); ++k) {
        const vec g = noisy.samples[k].gyro - exact.samples[k].gyro;
        gyroMean += g / n;
        const vec a = noisy.samples[k].acceleration - exact.samples[k].acceleration;
        // The product of two vectors is taken component by component. No mean is removed, so a
        // constant offset would raise this value too.
        accSquare += a * a / n;
        magMean += (noisy.samples[k].magnetic - exact.samples[k].magnetic) / n;
    }
    // The spread is measured about the mean, which is known only after the first loop.
    for (std::size_t k = 0; k < noisy.samples.size(); ++k) {
        const vec g = noisy.samples[k].gyro - exact.samples[k].gyro - gyroMean;
        gyroSquare += g * g / n;
    }
    // Averaging 6000 samples shrinks noise of 0.05 to about 0.0006, so 0.005 leaves ample room.
    EXPECT_NEAR(gyroMean.X / kDeg, 0.3, 0.005);
    EXPECT_NEAR(gyroMean.Y / kDeg, -0.2, 0.005);
    EXPECT_NEAR(gyroMean.Z / kDeg, 0.15, 0.005);
    EXPECT_NEAR((gyroMean - noisy.gyroBias).getLength() / kDeg, 0.0, 0.005);
    EXPECT_EQ(exact.gyroBias, vec(0, 0, 0));
    EXPECT_NEAR(std::sqrt(gyroSquare.X) / kDeg, 0.05, 0.005);
    EXPECT_NEAR(std::sqrt(accSquare.Z), 0.05, 0.005);
    EXPECT_NEAR(magMean.X, 6.0, 0.05);
    EXPECT_NEAR(magMean.Y, -4.0, 0.05);
    EXPECT_NEAR(magMean.Z, 3.0, 0.05);

    const std::string a = toCsv(noisy), b = toCsv(generate(o));
    EXPECT_EQ(a, b);
    o.seed = 43;
    EXPECT_NE(a, toCsv(generate(o)));
    // 120 s at 50 Hz make 6000 rows, plus the header.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 6001);
}

TEST(FlightTrace, NamesAndBadRates) {
    for (const char* name :
         {"static", "accelerations", "turn15", "turn30", "climbing-turn", "gnss-outage", "level-rotation"}) {
        Scenario s;
        ASSERT_TRUE(scenarioFromName(name, s)) << name;
        EXPECT_STREQ(scenarioName(s), name);
    }
    Scenario s;
    EXPECT_FALSE(scenarioFromName("turn45", s));
    EXPECT_DOUBLE_EQ(scenarioDuration(Scenario::Accelerations), 100.0);
    EXPECT_DOUBLE_EQ(scenarioDuration(Scenario::Static), 120.0);
    // NaN needs its own case because it compares false with everything, so a plain test for rate
    // <= 0 lets it through.
    for (double rate : {0.0, -5.0, std::nan("")}) {
        Options o;
        o.rate = rate;
        EXPECT_TRUE(generate(o).samples.empty());
    }
}

TEST(FlightTrace, CommandWritesTheTraceAndRefusesBadArguments) {
    TempDir dir;
    const std::string out = dir / "trace.csv";
    EXPECT_EQ(runCommand({"turn15+air", "2", "clean", out}), 0);
    const std::string text = TempDir::read(out);
    // 162.97 * 2 = 325.94, and only the whole samples are written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 325);  // header, 162.97 s at 2 Hz
    EXPECT_EQ(text.rfind("time,r00,", 0), 0u);
    EXPECT_EQ(runCommand({"turn15", "2", "7", out}), 0);
    EXPECT_NE(TempDir::read(out), text);
    // Wrong argument count, unknown or empty scenario, then rates and seeds that are zero,
    // negative, too large, not numbers or followed by other characters. All must end in 2, the
    // code for bad arguments.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"turn15", "2", "clean"},
        {"turn45", "2", "clean", out},
        {"+air", "2", "clean", out},
        {"turn15", "0", "clean", out},
        {"turn15", "2x", "clean", out},
        {"turn15", "nan", "clean", out},
        {"turn15", "1001", "clean", out},
        {"turn15", "2", "-1", out},
        {"turn15", "2", "seven", out},
        {"turn15", "2", "99999999999999999999999", out},
    };
    for (const auto& args : bad) EXPECT_EQ(runCommand(args), 2) << ::testing::PrintToString(args);
    // The arguments are valid but the folder does not exist, so the code is 1 and not 2.
    EXPECT_EQ(runCommand({"static", "1", "1", dir / "missing/trace.csv"}), 1);
}
