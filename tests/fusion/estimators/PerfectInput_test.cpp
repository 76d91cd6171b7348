// Clean synthetic flights fed to the estimators as the fusion thread feeds them: exact samples,
// a delta rotation per sample, 1 Hz fixes with the GNSS quantities of the moments the estimators
// stamp them with (the middle of the fix interval), the true airspeed. Each estimate is compared
// with the truth at the moment it describes. Sign and frame faults show here as errors of
// degrees; the estimators' own approximations stay well inside the tolerances.
#include <gtest/gtest.h>
#include <vector3d.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"
#include "fusion/SampleList.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "tools/flighttrace/FlightTrace.h"

namespace perfect_input_test {

using Vec = irr::core::vector3d<double>;
using flighttrace::Scenario;
using flighttrace::Trace;

constexpr double kRate = 20.0;      // samples per second; every quarter second is a sample time
constexpr double kOffset = 1000.0;  // the fusion clock at the trace's start
constexpr double kDeg = 57.29577950560105;

Trace cleanTrace(Scenario scenario, double duration = 0) {
    flighttrace::Options o;
    o.scenario = scenario;
    o.rate = kRate;
    o.errors = false;
    o.airData = true;
    o.duration = duration;
    return flighttrace::generate(o);
}

// The same flight turned by degrees about the vertical (the sensor-frame motion is the same, the
// earth-frame quantities and the magnetometer turn with it).
Trace turnedTrace(Trace trace, double degrees) {
    const Matrix3x3 y = createYawMatrix(degrees / kDeg);
    for (size_t i = 0; i < trace.samples.size(); ++i) {
        flighttrace::Truth& t = trace.truth[i];
        const Matrix3x3 r = t.attitude;
        trace.samples[i].magnetic = r.getTranspose() * (y.getTranspose() * (r * trace.samples[i].magnetic));
        t.attitude = y * r;
        t.velocity = y * t.velocity;
        t.acceleration = y * t.acceleration;
    }
    return trace;
}

double headingOf(const Matrix3x3& m) {
    return Angle0to360(std::atan2(m.m02, m.m22) * kDeg);
}

// Angle between the earth's up direction in the sensor frame of the two attitudes: pitch and
// roll together, blind to heading.
double tiltError(const Matrix3x3& a, const Matrix3x3& b) {
    const Vec ua = a.getRow(1), ub = b.getRow(1);
    const double c = ua.dotProduct(ub) / (ua.getLength() * ub.getLength());
    return std::acos(std::max(-1.0, std::min(1.0, c))) * kDeg;
}

// The moment an estimate describes, from the iteration time t and the newest fix time.
enum class Moment { Present, WindowMiddle, NewestGnss, PreviousFix };

struct Worst {
    double tilt = 0, heading = 0;
    int checked = 0, accepted = 0;
};

// The fusion engine's Gaussian-blurred sensor inputs of a trace, with their mean times (its
// settings of a sensor unit: 0.33 s for acceleration and magnetometer, 1.5 s for the gyro).
struct Blurred {
    std::vector<Vec> acc, mag, gyro;
    std::vector<double> accTime, magTime, gyroTime;
};

Blurred blur(const Trace& trace) {
    Blurred b;
    SampleList<Vec, double> acc(Vec(0, -1, 0), 0, nullptr, nullptr, 0.001, 0.33, false, 0.33);
    SampleList<Vec, double> mag(Vec(0, -1, 0), 0, nullptr, nullptr, 0.001, 0.33, false, 0.33);
    SampleList<Vec, double> gyro(Vec(0, 0, 0), 0, nullptr, nullptr, 0.001, 1.5, false, 1.5);
    for (size_t k = 0; k < trace.samples.size(); ++k) {
        const double t = kOffset + trace.samples[k].time;
        acc.addSample(trace.samples[k].acceleration, t);
        mag.addSample(trace.samples[k].magnetic, t);
        gyro.addSample(trace.samples[k > 0 ? k - 1 : 0].gyro, t);
        b.acc.push_back(acc.calcLastValueBlured());
        b.accTime.push_back(acc.getBlurredTime());
        b.mag.push_back(mag.calcLastValueBlured());
        b.magTime.push_back(mag.getBlurredTime());
        b.gyro.push_back(gyro.calcLastValueBlured());
        b.gyroTime.push_back(gyro.getBlurredTime());
    }
    return b;
}

// Drives one estimator through a trace in the fusion thread's order.
class Drive {
public:
    Drive(const Trace& trace, const Blurred& blurred, int type, bool useTrack = true)
        : trace(trace), blurred(blurred), type(type), useTrack(useTrack) {
        RotationEstimationSlots slots = {};
        std::vector<std::unique_ptr<IRotationEstimationFactory>> factories = makeRotationEstimationFactories();
        std::vector<std::unique_ptr<IRotationEstimationFactory>> one;
        one.push_back(std::move(factories[type]));
        fillRotationEstimationSlots(one, slots);
        estimator.reset(slots[type]);
        estimator->setFallbackSpeed(61.73333328);
        estimator->setUserConvergenceParameter(0.7);
        estimator->setGPSSigmaOverT(1.0);
    }

    // Runs the trace; check(k) says whether iteration k is judged, moment what it describes.
    // headingOffset: what the estimate's heading lies below the true heading by design (the
    // magnetic variation for a magnetometer heading).
    Worst run(const std::function<bool(size_t)>& check, Moment moment, bool judgeHeading, double headingOffset = 0) {
        Worst worst;
        double previousFix = -1, newestFix = -1;
        const double dt = 1.0 / kRate;
        for (size_t k = 1; k < trace.samples.size(); ++k) {
            const flighttrace::Sample& s = trace.samples[k];
            const double t = kOffset + s.time;
            const bool fresh = s.hasFix;
            estimator->setGPSFilterResult(fresh ? GPS_Filter::ACCEPTED : GPS_Filter::SAME_SAMPLE);
            estimator->setGPSFilterRating(GPS_Filter::QUALITY_GOOD);
            if (fresh) {
                previousFix = newestFix;
                newestFix = s.time;
                if (previousFix >= 0) feedFix(previousFix, newestFix);
            }
            estimator->setIterationTime(t);
            estimator->setHeadingRecommendation(useTrack, trace.magneticVariation);
            Vec a = s.acceleration, m = s.magnetic, g = trace.samples[k - 1].gyro;
            Vec ab = blurred.acc[k], mb = blurred.mag[k], gb = blurred.gyro[k];
            estimator->setAcc_rel(&a, t);
            estimator->setBluredAcc_rel(&ab, blurred.accTime[k]);
            estimator->setMag_rel(&m, t);
            estimator->setBluredMag_rel(&mb, blurred.magTime[k]);
            estimator->setGyro_rel(&g, t);
            estimator->setBluredGyro_rel(&gb, blurred.gyroTime[k]);
            Matrix3x3 delta = flighttrace::rotationFromVector(g * dt);
            estimator->setDeltaRotation(&delta, t - dt, t);
            double tas = trace.truth[k].trueAirspeed;
            estimator->setTrueAirspeed(&tas, t);
            estimator->calculateMultiPassConstants();

            ISensor::WarningLevel levels[ISensorData::TYPE_COUNT] = {};
            estimator->setWarningLevels(levels, ISensor::GOOD);
            if (type == IRotationEstimationFactory::FIXED_VELOCITY_DELTA_ROTATIONS) estimator->setFallbackSpeed(tas);
            Matrix3x3 result;
            const bool ok = estimator->calculateRotationMatrix(result);
            if (newestFix < 0 || !check(k)) continue;
            ++worst.checked;
            if (!ok) continue;
            ++worst.accepted;
            double when = s.time;
            switch (moment) {
                case Moment::Present: break;
                case Moment::WindowMiddle: when = s.time - 1; break;
                case Moment::NewestGnss: when = newestFix - 0.5; break;
                case Moment::PreviousFix: when = newestFix - 1; break;
            }
            const flighttrace::Truth& truth = truthAt(when);
            const double tilt = tiltError(result, truth.attitude);
            if (tilt > worst.tilt) worst.tilt = tilt;
            if (judgeHeading) {
                const double h = std::fabs(Angle180(headingOf(result) + headingOffset - headingOf(truth.attitude)));
                if (h > worst.heading) worst.heading = h;
            }
        }
        return worst;
    }

private:
    const flighttrace::Truth& truthAt(double time) const {
        const long i = std::lround(time * kRate);
        return trace.truth[static_cast<size_t>(std::max(0L, std::min(i, static_cast<long>(trace.truth.size()) - 1)))];
    }

    // The GNSS quantities of a new fix, each of the moment the estimators take it for.
    void feedFix(double previous, double newest) {
        const double t1 = kOffset + previous, t0 = kOffset + newest;
        const Vec vPrevious = truthAt(previous).velocity, vNewest = truthAt(newest).velocity;
        Vec force = (vNewest - vPrevious) / (newest - previous) + Vec(0, 9.81, 0);
        const Vec mid = truthAt(0.5 * previous + 0.5 * newest).velocity;
        Vec velocity = mid;
        double track = Angle0to360(std::atan2(mid.X, mid.Z) * kDeg);
        double speed = std::hypot(mid.X, mid.Z);
        estimator->setAverageAcc_abs(&force, t1, t0);
        estimator->setAverageVel_abs(&velocity, t1, t0);
        estimator->setAverageGroundtrack(&track, t0, t1);
        estimator->setAverageGroundspeed(&speed, t0, t1);
    }

    const Trace& trace;
    const Blurred& blurred;
    int type;
    bool useTrack;
    std::unique_ptr<IRotationEstimation> estimator;
};

// Iterations whose sensor-frame motion (specific force and turn rate) has been the same for the
// last `seconds`, at a ground speed of at least minSpeed: the steady parts of a flight.
std::function<bool(size_t)> steadyFor(const Trace& trace, double seconds, double minSpeed) {
    auto steady = std::make_shared<std::vector<bool>>(trace.samples.size(), false);
    const size_t back = static_cast<size_t>(seconds * kRate);
    for (size_t k = back; k < trace.samples.size(); ++k) {
        const flighttrace::Sample& s = trace.samples[k];
        const Vec v = trace.truth[k].velocity;
        if (std::hypot(v.X, v.Z) < minSpeed) continue;
        bool same = true;
        for (size_t j = k - back; j < k && same; ++j) {
            same = (trace.samples[j].acceleration - s.acceleration).getLength() < 1e-3 &&
                   (trace.samples[j].gyro - s.gyro).getLength() < 1e-5;
        }
        (*steady)[k] = same;
    }
    return [steady](size_t k) { return (*steady)[k]; };
}

struct Expectation {
    int type;
    Moment moment;
    bool heading;  // the heading comes from the track
};

// Types and what their estimates describe, in flight with GNSS and air data.
const Expectation kFlying[] = {
    {IRotationEstimationFactory::GPS_AND_ACC_AT_HIGH_VELOCITIES, Moment::Present, true},
    {IRotationEstimationFactory::GPS_ACC_HIGH_VEL_NO_BLUR, Moment::NewestGnss, true},
    {IRotationEstimationFactory::DELTA_ROTATIONS, Moment::WindowMiddle, true},
    {IRotationEstimationFactory::GPS_ACC_HIGH_VEL_LOW_SD, Moment::PreviousFix, true},
    {IRotationEstimationFactory::FIXED_VELOCITY_DELTA_ROTATIONS, Moment::Present, true},
    {IRotationEstimationFactory::PARTICLE_DELTA_ROTATIONS, Moment::Present, true},
    {IRotationEstimationFactory::NO_DELTA_ROTATIONS, Moment::Present, true},
    {IRotationEstimationFactory::SPEED_AND_GYRO_AND_ACC, Moment::Present, true},
};

void expectWithin(const Trace& trace, const Blurred& blurred, const Expectation& e,
                  const std::function<bool(size_t)>& check, double tiltLimit, double headingLimit) {
    SCOPED_TRACE("type " + std::to_string(e.type));
    Drive drive(trace, blurred, e.type);
    const Worst w = drive.run(check, e.moment, e.heading);
    EXPECT_GT(w.checked, 100);
    // Refusals are allowed only at the start of a steady part, never most of the time.
    EXPECT_GT(w.accepted, w.checked * 3 / 4);
    EXPECT_LT(w.tilt, tiltLimit);
    if (e.heading) EXPECT_LT(w.heading, headingLimit);
}

class PerfectInputTest : public ::testing::Test {
protected:
    // Lists made at construction take their first sample at the clock's time.
    // The calendar of the traces (2026-06-20), so the magnetic model is in its life.
    ManualClock clock{static_cast<uint64_t>(kOffset * 1e6), 1781949600};
    ScopedClock scoped{clock};
};

TEST_F(PerfectInputTest, StraightNorthAndEast) {
    const Trace north = cleanTrace(Scenario::Turn15, 19.5);
    const Trace east = turnedTrace(north, 90);
    for (const Trace* trace : {&north, &east}) {
        const Blurred blurred = blur(*trace);
        const auto check = steadyFor(*trace, 12, 10);
        for (const Expectation& e : kFlying) expectWithin(*trace, blurred, e, check, 0.5, 0.5);
        // The unbanked path frame and the turn-rate bank need straight flight.
        expectWithin(*trace, blurred, {IRotationEstimationFactory::GPS_ACC_DELTA, Moment::Present, true}, check, 0.5,
                     0.5);
        expectWithin(*trace, blurred, {IRotationEstimationFactory::GYRO_ACC_MAG_AT_VNO, Moment::Present, false},
                     check, 0.5, 0.5);
    }
}

// Level turns at 15 and 30 degrees of bank and a climbing turn: the turn term of every estimator
// that has one, and the heading carried along the track.
TEST_F(PerfectInputTest, SteadyTurns) {
    for (Scenario scenario : {Scenario::Turn15, Scenario::Turn30, Scenario::ClimbingTurn}) {
        SCOPED_TRACE(flighttrace::scenarioName(scenario));
        // Enough of each turn for the estimators' windows to lie inside it.
        const Trace trace = cleanTrace(scenario, 50);
        const Blurred blurred = blur(trace);
        const auto check = steadyFor(trace, 12, 10);
        // Pitch and roll from gravity leave the forward axis atan(sin(bank) tan(pitch)) off the
        // heading they are then turned to (1.3 degrees in the climbing turn); only the airspeed
        // estimator, which matches the track at its own moment, is free of it.
        const flighttrace::Truth& mid = trace.truth.back();
        const double lean = std::atan(std::fabs(std::sin(mid.roll / kDeg) * std::tan(mid.pitch / kDeg))) * kDeg;
        for (const Expectation& e : kFlying) {
            double tilt = 0.5, heading = 0.5 + lean;
            if (e.type == IRotationEstimationFactory::GPS_AND_ACC_AT_HIGH_VELOCITIES) {
                // Its heading is the newest track, but its blurred accelerations describe a
                // moment about half a second older: the turn of that half second shows in the
                // heading and, through the bank, in the tilt.
                const double rate = std::fabs(Angle180(mid.heading - trace.truth[trace.truth.size() - 1 - kRate].heading));
                const double lag = 0.55 * rate;
                heading += lag;
                tilt += lag * std::fabs(std::sin(mid.roll / kDeg));
            }
            expectWithin(trace, blurred, e, check, tilt, heading);
        }
    }
}

// Speeding up along the track at 1.5 m/s² on the runway: the speed change taken from the GNSS
// (or the airspeed) must cancel the pitch the accelerometer alone would show (8.7 degrees).
TEST_F(PerfectInputTest, AlongTrackAcceleration) {
    const Trace trace = cleanTrace(Scenario::Accelerations, 30.5);
    const Blurred blurred = blur(trace);
    const auto check = steadyFor(trace, 8, 10);
    // The particle estimator holds its window's speeds once the newest speed, stamped with the
    // middle of its fix interval, is more than a second old: with 1 Hz fixes that is the second
    // half of every interval, where it shows the accelerometer's pitch. It is judged in the first.
    const auto freshSpeed = [&](size_t k) {
        const double t = trace.samples[k].time;
        return check(k) && t - std::floor(t) <= 0.5;
    };
    for (const Expectation& e : kFlying) {
        // A fixed speed has no acceleration by design.
        if (e.type == IRotationEstimationFactory::FIXED_VELOCITY_DELTA_ROTATIONS) continue;
        const bool particle = e.type == IRotationEstimationFactory::PARTICLE_DELTA_ROTATIONS;
        expectWithin(trace, blurred, e, particle ? freshSpeed : check, 0.5, 0.5);
    }
    expectWithin(trace, blurred, {IRotationEstimationFactory::GPS_ACC_DELTA, Moment::Present, true}, check, 0.5, 0.5);
}

// At rest, sensor pitched 3 degrees and banked -2: the stationary estimator levels on the
// accelerometer and heads on the magnetometer, which gives the magnetic heading.
TEST_F(PerfectInputTest, AtRestFromAccelerometerAndMagnetometer) {
    const Trace trace = cleanTrace(Scenario::Static, 20);
    const Blurred blurred = blur(trace);
    Drive drive(trace, blurred, IRotationEstimationFactory::ACC_AND_MAG_AT_0_VELOCITY, false);
    const Worst w =
        drive.run([](size_t k) { return k > 2 * kRate; }, Moment::Present, true, trace.magneticVariation);
    EXPECT_GT(w.checked, 300);
    EXPECT_EQ(w.accepted, w.checked);
    EXPECT_LT(w.tilt, 0.05);
    EXPECT_LT(w.heading, 0.2);
    EXPECT_GT(std::fabs(trace.magneticVariation), 1.0);  // so the heading check sees the difference
}

}  // namespace perfect_input_test
