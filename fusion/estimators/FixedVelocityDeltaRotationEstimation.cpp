#include "fusion/estimators/FixedVelocityDeltaRotationEstimation.h"

#include <cmath>

#include "common/GravityHelpers.h"
#include "common/mathUtils.h"
#include "fusion/ISensorData.h"

using estimators::kDegPerRad;
using estimators::unitOrSame;
using estimators::Vec;

void FixedVelocityDeltaRotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotationReceived = true;
    deltaRotations.addSample({*delta, startTime, endTime});
    ++inputVersion;
}

void FixedVelocityDeltaRotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime,
                                                                 double previousTime) {
    if (groundspeed && *groundspeed > 5.0) lastFastGroundspeedTime = 0.5 * newestTime + 0.5 * previousTime;
}

void FixedVelocityDeltaRotationEstimation::setAcc_rel(Vec* acc, double time) {
    if (!acc) return;
    accSamples.add(*acc, time, 60.0);
    accReceived = true;
    ++inputVersion;
}

void FixedVelocityDeltaRotationEstimation::setBluredMag_rel(Vec* mag, double) {
    if (mag) bluredMag = *mag;
}

void FixedVelocityDeltaRotationEstimation::setAverageGroundtrack(double* track, double newestTime,
                                                                 double previousTime) {
    if (!track) return;
    if (*track == -1) {
        groundTrackYawRate = 0;
        lastTrack = -1;
        lastTrackTime = 0;
        return;
    }
    const double tm = 0.5 * newestTime + 0.5 * previousTime;
    // Two tracks of one moment give no rate; the previous rate stands.
    if (tm != lastTrackTime) groundTrackYawRate = Angle180(*track - lastTrack) / (tm - lastTrackTime);
    lastTrackTime = tm;
    lastTrack = *track;
}

void FixedVelocityDeltaRotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                            ISensor::WarningLevel /*gpsLevel*/) {
    if (!levels) return;
    levels[ISensorData::ACCELERATION] = accReceived ? ISensor::GOOD : ISensor::WRONG;
    levels[ISensorData::ATTITUDE] = ISensor::MAYBE_WRONG;
    levels[ISensorData::HEADING] = ISensor::MAYBE_WRONG;
}

void FixedVelocityDeltaRotationEstimation::updateWindow() {
    if (windowVersion == inputVersion && windowTime == iterationTime) return;
    const double t = iterationTime;
    const double t0 = t - 2;
    const Matrix3x3 d = deltaRotations.integrate(t0, t, t0);
    estimators::halfRotation(d, halfRotation, halfRotationTransposed);
    accSamples.average(t0, t, false, averageAcc);
    windowVersion = inputVersion;
    windowTime = iterationTime;
}

bool FixedVelocityDeltaRotationEstimation::calculateRotationMatrix(Matrix3x3& out) {
    updateWindow();
    const double t = iterationTime;
    const double t0 = t - 2;
    const Vec a = halfRotationTransposed * Vec(0, 0, 1);
    const Vec b = halfRotation * Vec(0, 0, 1);
    const Vec k = (b * fallbackSpeed - a * fallbackSpeed) / (t - t0);
    const Matrix3x3 r = Acceleration2RotationMatrix(unitOrSame(averageAcc + k));
    out = r;

    const double j = t - lastTrackTime;
    if (j > 3) {
        // A stale track is advanced once by its rate; later passes and iterations keep it.
        lastTrack = lastTrack + groundTrackYawRate * j;
        groundTrackYawRate = 0;
    }
    if (j < 6 && t - lastFastGroundspeedTime < 6 && lastTrack != -1) {
        if (debugStream && fallbackSpeed <= 1) *debugStream << "using groundtrack\n";
        out = createYawMatrix((j * groundTrackYawRate + lastTrack) / kDegPerRad) * r;
        axisReliability = Vec(1, 0.5, 1);
    } else {
        if (debugStream && fallbackSpeed <= 1) *debugStream << "using heading\n";
        out = createYawMatrix(RotationAndMag2Heading(r, bluredMag) / kDegPerRad) * r;
        axisReliability = Vec(1, 0.1, 1);
    }
    return deltaRotationReceived && accReceived;
}
