/*
 * Stores low-passed sensor histories and works out the attitude from what they held 2.75 s before
 * the iteration time, then multiplies on the gyro's rotation since then. The setters only collect
 * samples; calculateRotationMatrix does the work and needs setIterationTime first. It leaves
 * lastResult and extrapolationAngle behind, which setWarningLevels and getConvergenceParameter
 * read, so those two describe the latest calculation. setWarningLevels in turn stores gpsLevelGood
 * for the next one.
 */
#include "fusion/estimators/NoDeltaRotationEstimation.h"

#include <cmath>
#include <iomanip>

#include "common/GravityHelpers.h"
#include "common/Quaternion.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::valueAt;
using estimators::Vec;

namespace {
// -ln(0.1) / 0.1: the previous filtered value keeps a tenth of its weight after 0.1 s.
constexpr double kFilterRate = 23.025850929940454;
// 23/12 less one unit in the last place; it sets the lists' capacities (5750 and 57).
constexpr double kListWidth = 1.9166666666666665;
// Seconds, counted from the older fix of a pair: a track from fixes at 10 s and 11 s stops being
// recent at 12 s.
constexpr double kTrackRecent = 2.0;
}  // namespace

// The track time starts 4 s in the past, beyond kTrackRecent, so no track counts as recent before
// the first one arrives.
NoDeltaRotationEstimation::NoDeltaRotationEstimation()
    : accFilter(kFilterRate, 0.001),
      gyroFilter(kFilterRate, 0.001),
      magFilter(kFilterRate, 0.001),
      accSamples(new VecList(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.001, kListWidth, false, kListWidth)),
      gyroSamples(new VecList(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.001, kListWidth, false, kListWidth)),
      magSamples(new VecList(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.001, kListWidth, false, kListWidth)),
      groundVectors(new VecList(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.001, kListWidth, false, kListWidth)),
      groundspeeds(new SampleList<double, double>(0.0, 0.0, nullptr, nullptr, 0.1, kListWidth, false, kListWidth)),
      lastGroundtrackTime(getSecs() - 4.0) {}

// The lists are owned here; copying is deleted in the class, so each is freed once.
NoDeltaRotationEstimation::~NoDeltaRotationEstimation() {
    delete accSamples;
    delete gyroSamples;
    delete magSamples;
    delete groundVectors;
    delete groundspeeds;
}

void NoDeltaRotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotationReceived = true;
    deltaRotations.addSample({*delta, startTime, endTime});
}

// The list gets the filter's output, not the raw sample, under the raw sample's time.
void NoDeltaRotationEstimation::addFiltered(VecFilter& filter, VecList& list, const Vec& v, double t) {
    filter.update(v, t);
    list.addSample(filter.value, t);
}

// A null sample is ignored and accReceived, once set, stays set.
void NoDeltaRotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    addFiltered(accFilter, *accSamples, *acc, time);
    accReceived = true;
}

void NoDeltaRotationEstimation::setGyro_rel(Vec* gyro, double time) {
    if (gyro) addFiltered(gyroFilter, *gyroSamples, *gyro, time);
}

void NoDeltaRotationEstimation::setMag_rel(Vec* mag, double time) {
    if (mag) addFiltered(magFilter, *magSamples, *mag, time);
}

void NoDeltaRotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) {
    if (groundspeed) groundspeeds->addSample(*groundspeed, 0.5 * newestTime + 0.5 * previousTime);
}

void NoDeltaRotationEstimation::setAverageGroundtrack(double* track, double newestTime, double previousTime) {
    if (!track) return;
    // Recency runs from the older fix of the pair.
    lastGroundtrackTime = previousTime;
    // Kept as a vector because degrees jump at north: 359 and 1 become (-0.017, 0, 1) and (0.017,
    // 0, 1), which lie close together.
    const double tau = *track / kDegPerRad;
    groundVectors->addSample(Vec(std::sin(tau), 0, std::cos(tau)), 0.5 * previousTime + 0.5 * newestTime);
}

bool NoDeltaRotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    const bool recent = iterationTime - lastGroundtrackTime < kTrackRecent;
    if (recent) {
        if (!trackWasRecent) trackRecentSince = iterationTime;
        // 0 is no recent track, 1 waiting, 2 valid. With the track recent from 10.0 s the state is
        // still 1 at 12.75 s and turns 2 at the next later iteration. A gap returns it to 0 and
        // restarts the wait, so t0 always falls inside the recent stretch when the state is 2.
        if (noDeltaState == 0) {
            noDeltaState = 1;
        } else if (noDeltaState == 1 && iterationTime - trackRecentSince > kEvaluationDelay) {
            noDeltaState = 2;
        }
    } else {
        noDeltaState = 0;
    }
    trackWasRecent = recent;
    if (debugStream) *debugStream << "NoDeltaState: " << noDeltaState << std::endl;

    const double t0 = iterationTime - kEvaluationDelay;
    lastResult = noDeltaState == 2;
    const Vec a = valueAt(*accSamples, t0);
    const Vec w = valueAt(*gyroSamples, t0);

    // Both stay 0 outside state 2, which reduces g below to the plain accelerometer direction.
    double v = 0;
    double thrust = 0;
    if (noDeltaState == 2) {
        v = valueAt(*groundspeeds, t0);
        // The speeds are 0.5 s apart, so doubling gives the change per second: 50 and 51 m/s make
        // 2 m/s².
        thrust = 2 * (valueAt(*groundspeeds, t0 + 1.25) - valueAt(*groundspeeds, t0 + 0.75));
        // The forward acceleration also tilts the speed vector out of the level plane.
        const double q = (a.Z + thrust) / 9.81;
        // With a.Z + thrust = 4.905, q is 0.5, r 0.75 and the factor 1.155, which is applied. At q
        // = 0.8 the factor is 1.67 and both values stay unscaled; r <= 0 would break the root and
        // gives 1.
        const double r = 1 - q * q;
        const double factor = r <= 0 ? 1.0 : 1 / std::sqrt(r);
        if (factor < 1.5) {
            thrust *= factor;
            v *= factor;
        }
        if (debugStream) {
            *debugStream << "vel fac: " << factor << std::endl;
            *debugStream << "thrust: " << thrust << " v: " << v << std::endl;
        }
    }

    // omega x (0, 0, v) added back: x gets w.y v and y gets -w.x v.
    const Vec g = unitOrSame(Vec(a.X + w.Y * v, a.Y - w.X * v, a.Z + thrust));
    result = Acceleration2RotationMatrix(g);

    // Below 0.25 m/s the track says nothing useful about heading, so the magnetometer takes over,
    // though the result still counts as valid.
    if (lastResult && v >= 0.25) {
        if (debugStream) *debugStream << "Using groundvec" << std::endl;
        const Vec u = unitOrSame(valueAt(*groundVectors, t0));
        result = Matrix3x3(Vec(0, 1, 0), u) * result;
        axisReliability = Vec(1, 1, 1);
    } else {
        if (debugStream) *debugStream << "Using heading" << std::endl;
        const Vec m = valueAt(*magSamples, t0);
        const double h = RotationAndMag2Heading(result, m);
        result = createYawMatrix(h / kDegPerRad) * result;
        axisReliability = Vec(1, 0.1, gpsLevelGood ? 1 : 0.5);
    }

    if (deltaRotationReceived) {
        const Matrix3x3 d = deltaRotations.integrate(t0, iterationTime);
        // Multiplied on the right because d is a rotation in the sensor's own frame.
        result = result * d;
        double ax, ay, az;
        Quaternion(d).toAngleAxis(ax, ay, az, extrapolationAngle);
        if (debugStream) {
            std::ostringstream dt;
            dt << std::fixed << std::setprecision(1) << (iterationTime - t0);
            *debugStream << "Extrapolation angle: " << extrapolationAngle * kDegPerRad << " dt: " << dt.str()
                         << std::endl;
        }
    }
    return lastResult;
}

// Grows with the square root of the angle: p = 0.5 and a quarter of pi give 0.5 + 0.5 * 0.5 =
// 0.75. Without any rotation received the angle stays 0 and p is returned.
double NoDeltaRotationEstimation::getConvergenceParameter() {
    const double p = userConvergenceParameter;
    return p + (1 - p) * std::pow(extrapolationAngle / 3.141592654, 0.5);
}

void NoDeltaRotationEstimation::setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) {
    // Stored before the null check, since the next calculation needs it even when no levels are
    // wanted.
    gpsLevelGood = gpsLevel == ISensor::GOOD;
    if (!levels) return;
    levels[ISensorData::ACCELERATION] = accReceived ? ISensor::GOOD : ISensor::WRONG;
    levels[ISensorData::HEADING] = gpsLevel;
    levels[ISensorData::ATTITUDE] =
        accReceived && lastResult && gpsLevelGood && deltaRotationReceived ? ISensor::GOOD : ISensor::MAYBE_WRONG;
}
