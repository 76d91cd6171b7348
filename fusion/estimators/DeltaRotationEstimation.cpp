#include "fusion/estimators/DeltaRotationEstimation.h"

#include <cmath>

#include "common/GravityHelpers.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::valueAt;
using estimators::Vec;

DeltaRotationEstimation::DeltaRotationEstimation() {
    const double created = getSecs();
    groundspeeds = new SampleList<double, double>(0.0, created, nullptr, nullptr, 0.001, 2.0, false, 2.0);
    groundVectors = new SampleList<Vec, double>(Vec(0, 0, 1), created, nullptr, nullptr, 0.001, 2.0, false, 2.0);
}

DeltaRotationEstimation::~DeltaRotationEstimation() {
    delete groundspeeds;
    delete groundVectors;
}

void DeltaRotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotationReceived = true;
    deltaRotations.addSample({*delta, startTime, endTime});
}

void DeltaRotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) {
    if (groundspeed) groundspeeds->addSample(*groundspeed, 0.5 * newestTime + 0.5 * previousTime);
}

void DeltaRotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 60.0);
    accReceived = true;
}

void DeltaRotationEstimation::setBluredMag_rel(Vec* mag, double) {
    if (mag) bluredMag = *mag;
}

void DeltaRotationEstimation::setAverageGroundtrack(double* track, double newestTime, double previousTime) {
    if (!track) return;
    const double tm = 0.5 * previousTime + 0.5 * newestTime;
    if (lastTrack >= 0) groundTrackYawRate = Angle180(lastTrack - *track) / (lastTrackTime - tm);
    lastTrack = Angle0to360(*track);
    lastTrackTime = tm;
    const double tau = *track / kDegPerRad;
    groundVectors->addSample(Vec(std::sin(tau), 0, std::cos(tau)), tm);
}

void DeltaRotationEstimation::setHeadingRecommendation(bool useGround, double variation) {
    useGroundVector = useGround;
    magneticVariation = variation;
}

void DeltaRotationEstimation::setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) {
    gpsLevelGood = gpsLevel == ISensor::GOOD;
    if (!levels) return;
    levels[ISensorData::HEADING] = gpsLevel;
    if (accReceived) {
        levels[ISensorData::ACCELERATION] = ISensor::GOOD;
        levels[ISensorData::ATTITUDE] =
            !gpsLevelGood ? ISensor::MAYBE_WRONG : (deltaRotationReceived ? ISensor::GOOD : ISensor::MAYBE_WRONG);
    } else {
        levels[ISensorData::ACCELERATION] = ISensor::WRONG;
        levels[ISensorData::ATTITUDE] = ISensor::MAYBE_WRONG;
    }
}

bool DeltaRotationEstimation::calculateRotationMatrix(Matrix3x3& out) {
    const double t = iterationTime;
    const double t0 = t - 2;
    const Matrix3x3 d = deltaRotations.integrate(t0, t, t0);
    Matrix3x3 h, ht;
    estimators::halfRotation(d, h, ht);

    double s0 = valueAt(*groundspeeds, t0);
    double s1 = valueAt(*groundspeeds, t);

    // A speed change read across a turn whose GNSS and gyro yaw rates disagree would tilt the
    // gravity estimate; the speeds are then held at their mean.
    const Vec f = d.getForwardVector();
    const double deltaYawRate = std::atan2(f.X, f.Z) * kDegPerRad * 0.5;
    const double trackYawRate = groundTrackYawRate;
    const double A = std::fabs(trackYawRate), B = std::fabs(deltaYawRate);
    const bool trigger = ((A > 1.5 || B > 1.5) && std::fabs(trackYawRate - deltaYawRate) > 1) || A > 5 || B > 5;
    if (trigger && (A > 3 || B > 3)) lastTurnTime = t;
    const bool correction = trigger || t - lastTurnTime < 1;
    if (correction) {
        s0 = s1 = (s0 + s1) * 0.5;
    }
    if (debugStream) {
        *debugStream << "yaw/s in Delta: " << deltaYawRate << " in gt: " << trackYawRate
                     << " diff: " << (trackYawRate - deltaYawRate) << " correction: " << (correction ? 1 : 0)
                     << std::endl;
    }

    const Vec a = ht * Vec(0, 0, 1);
    const Vec b = h * Vec(0, 0, 1);
    accSamples.average(t0, t, false, averageAcc);
    const Vec k = (b * s1 - a * s0) / (t - t0);
    const Matrix3x3 r = Acceleration2RotationMatrix(unitOrSame(averageAcc + k));
    out = r;

    if (useGroundVector) {
        if (debugStream) *debugStream << "Using groundvec" << std::endl;
        const Vec v = unitOrSame(valueAt(*groundVectors, 0.5 * t0 + 0.5 * t));
        out = Matrix3x3(Vec(0, 1, 0), v) * r;
        axisReliability = Vec(1, 1, 1);
    } else {
        if (debugStream) *debugStream << "Using heading" << std::endl;
        const double heading = RotationAndMag2Heading(r, bluredMag);
        out = createYawMatrix((heading + magneticVariation) / kDegPerRad) * r;
        axisReliability = Vec(1, 0.1, gpsLevelGood ? 1 : 0.5);
    }
    return deltaRotationReceived && accReceived;
}
