/*
 * Builds an attitude from two matching pairs of directions: up and forward as the sensor sees
 * them, and up and track as the earth sees them. The three estimators differ in how they obtain
 * the two up vectors, then share upAndTrackAttitude, gpsReliability and gpsWarningLevels. Their
 * calculateRotationMatrix methods first refuse up vectors too close to horizontal, because the
 * shared helper divides by the vertical part. After that check a result is written even if the
 * return value is false, so callers must look at the return value.
 */
#include "fusion/estimators/HighVelocityGpsEstimators.h"

#include <algorithm>
#include <cmath>

#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::Vec;

namespace {

// The rotation that turns the sensor's up (relUp) onto the earth's (absUp) and the sensor's
// forward axis onto the track, both up vectors of unit length with a usable vertical part.
Matrix3x3 upAndTrackAttitude(const Vec& relUp, const Vec& absUp, double trackDeg) {
    // The forward axis tilted within the sensor's y-z plane until it is perpendicular to relUp:
    // for relUp (0, 0.8, 0.6) it is (0, -0.75, 1), or (0, -0.6, 0.8) at unit length.
    const Vec f0 = unitOrSame(Vec(0, -relUp.Z / relUp.Y, 1));
    const Matrix3x3 m1(relUp, f0);
    const double t = trackDeg / kDegPerRad;
    // Y is solved so that the dot product with absUp is zero while X and Z keep the track: absUp
    // (0.6, 0.8, 0) and track 90 give (1, -0.75, 0), at unit length (0.8, -0.6, 0).
    const Vec f1 = unitOrSame(Vec(std::sin(t), (-absUp.X * std::sin(t) - absUp.Z * std::cos(t)) / absUp.Y, std::cos(t)));
    const Matrix3x3 m2(absUp, f1);
    // The transpose inverts m1, as its columns are orthonormal; the product therefore sends relUp
    // to absUp and f0 to f1.
    return m2 * m1.getTranspose();
}

// The test relies on the order of the FilterResult values: those up to SAME_SAMPLE count as
// usable, those after it leave just a weak weight on the first axis.
Vec gpsReliability(GPS_Filter::FilterResult result) {
    return result <= GPS_Filter::SAME_SAMPLE ? Vec(1, 1, 1) : Vec(0.1, 0, 0);
}

// ATTITUDE is GOOD only with both a GOOD GPS level and an acceleration. accReceived is never
// cleared by the estimators, so ACCELERATION stays GOOD after the first sample.
void gpsWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel, bool accReceived) {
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

}  // namespace

// ---- Type 1 ----

Gps_and_Acc_at_high_velocities_RotationEstimation::Gps_and_Acc_at_high_velocities_RotationEstimation() {
    const double created = getSecs();
    // The two start values describe the same level rest with opposite signs: the earth-frame one
    // points up, the measured one down. Negating the latter in calculateRotationMatrix makes both
    // up vectors (0, 1, 0).
    absAccBlur = new SampleList<Vec, double>(Vec(0, 9.81, 0), created - 1, nullptr, nullptr, 0.001, 1.0, false, 1.0);
    relAccBlur = new SampleList<Vec, double>(Vec(0, -9.81, 0), created - 1, nullptr, nullptr, 0.001, 1.0, false, 1.0);
}

Gps_and_Acc_at_high_velocities_RotationEstimation::~Gps_and_Acc_at_high_velocities_RotationEstimation() {
    delete absAccBlur;
    delete relAccBlur;
}

Vec Gps_and_Acc_at_high_velocities_RotationEstimation::getAxisReliability() {
    return gpsReliability(gpsFilterResult);
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime,
                                                                         double endTime) {
    if (!delta) return;
    deltaRotations.addSample({*delta, startTime, endTime});
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 60.0);
    accReceived = true;
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setAverageGroundtrack(double* track, double, double) {
    if (track) groundtrack = *track;
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setGPSSigmaOverT(double factor) {
    // The floor keeps the blur width above zero for a factor of 0 or less. A new factor takes
    // effect at the next setAverageAcc_abs, where the width is worked out.
    gpsSigmaOverT = std::max(0.1, factor);
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setAverageAcc_abs(Vec* acc, double startTime,
                                                                          double endTime) {
    if (!acc) return;
    const double lo = std::min(startTime, endTime);
    const double hi = std::max(startTime, endTime);
    if (hi <= lo + 1e-8) return;
    const double mid = 0.5 * (lo + hi);
    absAccBlur->addSample(*acc, mid);

    // The measured acceleration over the same interval; the samples used are spent.
    Vec average = relAccBlur->getNewestValue();
    accSamples.average(lo, hi, true, average);
    // Added at the same mid time as the sample in absAccBlur, so the two series stay paired.
    // calculateRotationMatrix depends on this: it takes tBlur from absAccBlur and applies it to
    // both.
    relAccBlur->addSample(average, mid);

    // The first call pretends three earlier fixes 1 s apart, so the mean interval starts at 1.
    // With real fixes every 0.2 s it then goes 0.73, 0.47, 0.2, and the invented times are gone
    // after the fourth call.
    if (!gpsMidTimesFilled) {
        gpsMidTimes[0] = mid - 1;
        gpsMidTimes[1] = mid - 2;
        gpsMidTimes[2] = mid - 3;
        gpsMidTimesFilled = true;
    }
    gpsMidTimes[3] = gpsMidTimes[2];
    gpsMidTimes[2] = gpsMidTimes[1];
    gpsMidTimes[1] = gpsMidTimes[0];
    gpsMidTimes[0] = mid;
    meanGpsInterval = (gpsMidTimes[0] - gpsMidTimes[3]) / 3;

    // Both series are blurred over the same number of GNSS intervals, whatever the fix rate.
    gpsBlurSigma = meanGpsInterval * gpsSigmaOverT;
    // Both lists need identical settings, or their blurred values would describe different
    // moments. At 0.2 s between fixes and a factor of 3 the width is 0.6 s.
    for (SampleList<Vec, double>* list : {absAccBlur, relAccBlur}) {
        list->setSigma(gpsBlurSigma);
        list->setExtraSpan(gpsBlurSigma);
        list->setMinTimeStep(0.001);
        // The capacity has to follow the width and use the same 0.001 step as the line above.
        list->setMaxCount(SampleList<Vec, double>::capacityFor(gpsBlurSigma, 0.001));
    }
}

bool Gps_and_Acc_at_high_velocities_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    const Vec a = absAccBlur->calcLastValueBlured();
    const double tBlur = absAccBlur->getBlurredTime();
    const Vec absUp = unitOrSame(a);
    // 0.02 on a unit vector is about 1.1 degrees from horizontal; nearer than that, the division
    // by Y in upAndTrackAttitude would blow up.
    if (std::fabs(absUp.Y) < 0.02) return false;
    const Vec r = relAccBlur->calcLastValueBlured();
    const Vec relUp = unitOrSame(-r);
    if (std::fabs(relUp.Y) < 0.02) return false;

    result = upAndTrackAttitude(relUp, absUp, groundtrack);
    // A measured acceleration near zero, as in free fall, has no dependable direction even though
    // unitOrSame still returns a vector.
    const bool ok = r.getLength() > 0.2 && gpsFilterResult <= GPS_Filter::SAME_SAMPLE;
    // The blurred inputs describe tBlur; the gyro brings the attitude to the present.
    if (!deltaRotations.isEmpty()) {
        result = result * deltaRotations.integrate(tBlur, deltaRotations.getLast().endTime + 1, tBlur);
    }
    return ok;
}

void Gps_and_Acc_at_high_velocities_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                                         ISensor::WarningLevel gpsLevel) {
    gpsWarningLevels(levels, gpsLevel, accReceived);
}

// ---- Type 3 ----

Vec GPSAccHighVelNoBlur_RotationEstimation::getAxisReliability() {
    return gpsReliability(gpsFilterResult);
}

void GPSAccHighVelNoBlur_RotationEstimation::setAverageAcc_abs(Vec* acc, double, double) {
    if (acc) absAcc = *acc;
}

void GPSAccHighVelNoBlur_RotationEstimation::setBluredAcc_rel(Vec* acc, double) {
    if (!acc) return;
    bluredAcc = *acc;
    // The length is kept apart from the vector because it starts at 0: the preset rest vector
    // alone can't pass the 0.2 limit, so the result is refused until a real value arrives.
    bluredAccLength = acc->getLength();
    accReceived = true;
}

void GPSAccHighVelNoBlur_RotationEstimation::setAverageGroundtrack(double* track, double, double) {
    if (track) groundtrack = *track;
}

bool GPSAccHighVelNoBlur_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    // Tested before scaling, so the limit here is 0.02 m/s² and a zero vector is refused as well.
    if (std::fabs(absAcc.Y) < 0.02) return false;
    const Vec relUp = unitOrSame(-bluredAcc);
    if (std::fabs(relUp.Y) < 0.02) return false;
    result = upAndTrackAttitude(relUp, unitOrSame(absAcc), groundtrack);
    return bluredAccLength > 0.2 && gpsFilterResult <= GPS_Filter::SAME_SAMPLE;
}

void GPSAccHighVelNoBlur_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                              ISensor::WarningLevel gpsLevel) {
    gpsWarningLevels(levels, gpsLevel, accReceived);
}

// ---- Type 5 ----

Vec GPSAccHighVelLowSD_RotationEstimation::getAxisReliability() {
    return gpsReliability(gpsFilterResult);
}

void GPSAccHighVelLowSD_RotationEstimation::setAverageVel_abs(Vec* velocity, double startTime, double endTime) {
    if (velocity) verticalSpeedRing.push(velocity->Y, startTime, 0.5 * startTime + 0.5 * endTime);
}

void GPSAccHighVelLowSD_RotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime,
                                                                  double previousTime) {
    if (groundspeed) groundspeedRing.push(*groundspeed, newestTime, 0.5 * newestTime + 0.5 * previousTime);
}

void GPSAccHighVelLowSD_RotationEstimation::setAverageGroundtrack(double* track, double newestTime,
                                                                  double previousTime) {
    if (track) groundtrackRing.push(*track, newestTime, 0.5 * newestTime + 0.5 * previousTime);
}

void GPSAccHighVelLowSD_RotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 30.0);
    accReceived = true;
}

bool GPSAccHighVelLowSD_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    const double s1 = groundspeedRing.value[0], s0 = groundspeedRing.value[1];
    const double t1 = groundspeedRing.time[0], t0 = groundspeedRing.time[1];
    const double T1 = groundtrackRing.value[0], T0 = groundtrackRing.value[1];
    const double w1 = verticalSpeedRing.value[0], w0 = verticalSpeedRing.value[1];

    Vec force(0, 9.81, 0);
    if (t1 != t0) {
        const double dt = t1 - t0;
        const double r1 = T1 / kDegPerRad, r0 = T0 / kDegPerRad;
        force.X = (s1 * std::sin(r1) - s0 * std::sin(r0)) / dt;
        // At 50 m/s, turning from track 0 to 10 in 1 s, X is 8.68 and Z is -0.76 m/s²; these are
        // earth axes, not axes along the path.
        force.Z = (s1 * std::cos(r1) - s0 * std::cos(r0)) / dt;
        const double ay = (w1 - w0) / dt;
        // Falling faster than gravity would turn the up vector over, so it is refused. Upward
        // acceleration is capped instead: 12 m/s² gives 19.62, not 21.81.
        if (ay < -9.81) return false;
        if (ay > 9.81) {
            force.Y = 19.62;
        } else {
            force.Y = ay + 9.81;
            if (std::fabs(force.Y) < 0.02) return false;
        }
    }
    const double lo = std::min(t0, t1), hi = std::max(t0, t1);
    if (hi <= lo + 0.01) return false;
    Vec average;
    // Passing false keeps the samples, so another call before the next fix can average the same
    // window again.
    if (!accSamples.average(lo, hi, false, average)) return false;
    const Vec relUp = unitOrSame(-average);
    if (std::fabs(relUp.Y) < 0.02 || std::fabs(force.Y) < 0.02) return false;

    // The mean track fits the middle of the two fixes, the moment the differenced acceleration
    // describes. No gyro rotation follows, so the result stays at that moment.
    const double heading = T0 + AngleDiff(T1, T0) / 2;
    result = upAndTrackAttitude(relUp, unitOrSame(force), heading);
    return average.getLength() > 0.2 && gpsFilterResult <= GPS_Filter::SAME_SAMPLE;
}

void GPSAccHighVelLowSD_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                             ISensor::WarningLevel gpsLevel) {
    gpsWarningLevels(levels, gpsLevel, accReceived);
}
