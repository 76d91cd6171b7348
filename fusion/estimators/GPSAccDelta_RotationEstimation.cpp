/*
 * Adds the aircraft's own acceleration, differenced from two GNSS velocities, to the measured one,
 * so that gravity is what remains. The setters fill rings and histories that
 * calculateRotationMatrix reads; it writes a result even when it returns false. setWarningLevels
 * also feeds the calculation, because the GPS level it stores must be GOOD for a true result. Ring
 * entries are paired by index and timed by the groundspeed ring, so speed, track and vertical
 * speed must come from the same fixes.
 */
#include "fusion/estimators/GPSAccDelta_RotationEstimation.h"

#include <algorithm>
#include <cmath>

#include "common/GravityHelpers.h"
#include "common/Quaternion.h"
#include "common/mathUtils.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::Vec;

GPSAccDelta_RotationEstimation::GPSAccDelta_RotationEstimation()
    : gravityBlur(new SampleList<Vec, double>(Vec(0, 0, 0), 0.0, nullptr, nullptr, 0.05, 1.0 / 3.0, false,
                                              1.0 / 3.0)) {}

GPSAccDelta_RotationEstimation::~GPSAccDelta_RotationEstimation() {
    delete gravityBlur;
}

Vec GPSAccDelta_RotationEstimation::getAxisReliability() {
    return gpsFilterResult <= GPS_Filter::SAME_SAMPLE ? Vec(1, 1, 1) : Vec(0.1, 0, 0);
}

void GPSAccDelta_RotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotations.addSample({*delta, startTime, endTime});
}

void GPSAccDelta_RotationEstimation::setAverageVel_abs(Vec* velocity, double startTime, double endTime) {
    if (velocity) verticalSpeedRing.push(velocity->Y, startTime, 0.5 * startTime + 0.5 * endTime);
}

void GPSAccDelta_RotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime,
                                                           double previousTime) {
    // An average belongs to the middle of its interval: newest 10 and previous 9 are stored at
    // 9.5.
    if (groundspeed) groundspeedRing.push(*groundspeed, newestTime, 0.5 * newestTime + 0.5 * previousTime);
}

void GPSAccDelta_RotationEstimation::setAverageGroundtrack(double* track, double newestTime, double previousTime) {
    if (track) groundtrackRing.push(*track, newestTime, 0.5 * newestTime + 0.5 * previousTime);
}

void GPSAccDelta_RotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 30.0);
    accReceived = true;
}

bool GPSAccDelta_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    const double s1 = groundspeedRing.value[0], s0 = groundspeedRing.value[1];
    const double t1 = groundspeedRing.time[0], t0 = groundspeedRing.time[1];
    const double T1 = groundtrackRing.value[0], T0 = groundtrackRing.value[1];
    const double w1 = verticalSpeedRing.value[0], w0 = verticalSpeedRing.value[1];

    const Vec vel1(s1 * std::sin(T1 / kDegPerRad), w1, s1 * std::cos(T1 / kDegPerRad));
    const Vec vel0(s0 * std::sin(T0 / kDegPerRad), w0, s0 * std::cos(T0 / kDegPerRad));
    Vec d1(0, 0, 1), d0(0, 0, 1);
    // Below 1 m/s a fix gives no usable direction, so it borrows the other one's; if both are that
    // slow, both keep the forward axis (0, 0, 1).
    if (vel1.getLength() >= 1 || vel0.getLength() >= 1) {
        d1 = unitOrSame(vel1.getLength() < 1 ? vel0 : vel1);
        d0 = unitOrSame(vel0.getLength() < 1 ? vel1 : vel0);
    }

    // The path frame at the older fix and the turn to the newer direction seen from it.
    const Vec up(0, 1, 0);
    const Vec u0 = unitOrSame(up - d0 * up.dotProduct(d0));
    const Matrix3x3 f0(u0, d0);
    const Vec e = unitOrSame(f0.getTranspose() * d1);
    const Vec ue = unitOrSame(up - e * up.dotProduct(e));
    const Matrix3x3 f1(ue, e);
    Quaternion half;
    half.slerp(Quaternion(f1), Quaternion(), 0.5, 0.05);
    const Matrix3x3 h = half.toMatrix();

    // Both velocities in the frame of the mean direction of travel.
    const Vec p0 = (h.getTranspose() * Vec(0, 0, 1)) * s0;
    // Level flight at 50 m/s turning right from track 0 to 10 in 1 s gives a half turn of 5
    // degrees: X goes from -4.36 to 4.36, so a.X is about 8.72 m/s².
    const Vec p1 = (h * Vec(0, 0, 1)) * s1;
    Vec a(0, 0, 0);
    if (t1 != t0) {
        a = (p1 - p0) / (t1 - t0);
        a.Y = std::min(19.62, std::max(-19.62, a.Y));
    }

    Vec m(0, -9.81, 0);
    const double lo = std::min(t0, t1), hi = std::max(t0, t1);
    if (hi > lo + 1e-8) accSamples.average(lo, hi, false, m);

    const Vec g = unitOrSame(m + a);
    const double tm = 0.5 * t1 + 0.5 * t0;
    gravityBlur->addSample(g, tm);
    const Vec gb = gravityBlur->calcLastValueBlured();
    result = Acceleration2RotationMatrix(gb);

    // Half the signed difference is added because a plain mean fails across north: 350 and 10 give
    // 350 + 20 / 2 = 360, not 180.
    const double heading = (T0 + AngleDiff(T1, T0) / 2) / kDegPerRad;
    result = Matrix3x3(up, Vec(std::sin(heading), 0, std::cos(heading))) * result;
    if (!deltaRotations.isEmpty()) {
        // Each delta is expressed in the sensor frame at its start, so it multiplies from the
        // right. The extra second past the last end time keeps the newest delta inside the range.
        result = result * deltaRotations.integrate(tm, deltaRotations.getLast().endTime + 1, tm);
    }
    // t1 is a midpoint, so the age limit counts from there: with fixes at 9 and 10 it is 9.5, and
    // the result is refused from 11.0 on.
    return s1 >= 1 && s0 >= 1 && gpsFilterResult <= GPS_Filter::SAME_SAMPLE && storedGpsLevel == ISensor::GOOD &&
           accReceived && gpsFilterRating == GPS_Filter::QUALITY_GOOD && iterationTime - t1 < 1.5;
}

void GPSAccDelta_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) {
    // Stored before the null check, since calculateRotationMatrix needs the level even when no
    // array is passed.
    storedGpsLevel = gpsLevel;
    if (!levels) return;
    levels[ISensorData::HEADING] = gpsLevel;
    if (accReceived) {
        levels[ISensorData::ACCELERATION] = ISensor::GOOD;
        levels[ISensorData::ATTITUDE] = gpsLevel == ISensor::GOOD ? ISensor::GOOD : ISensor::MAYBE_WRONG;
    } else {
        levels[ISensorData::ACCELERATION] = ISensor::WRONG;
        levels[ISensorData::ATTITUDE] = ISensor::MAYBE_WRONG;
    }
}
