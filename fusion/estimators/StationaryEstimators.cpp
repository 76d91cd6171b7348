/*
 * Three simple estimators that share no state. The first takes the accelerometer for gravity,
 * picks a heading source by age and carries the result forward with the gyro; the second derives
 * bank from turn rate and an assumed speed; the third always yields the identity. In the first two
 * the setters store normalised vectors and received flags, and calculateRotationMatrix works from
 * whatever was stored last.
 */
#include "fusion/estimators/StationaryEstimators.h"

#include <cmath>

#include "common/GravityHelpers.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/EstimatorHelpers.h"

using estimators::kDegPerRad;
using estimators::Vec;

// ---- Type 0 ----

void Acc_And_Mag_At_0_Velocity_RotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime,
                                                                     double endTime) {
    if (!delta) return;
    deltaRotations.addSample({*delta, startTime, endTime});
}

void Acc_And_Mag_At_0_Velocity_RotationEstimation::setAverageGroundspeed(double* groundspeed, double newestTime,
                                                                         double previousTime) {
    // Only the time of the last speed of 5 m/s or more is kept. A slower one does not clear it, so
    // the track stays usable until the timeout runs out.
    if (groundspeed && *groundspeed >= 5.0) fastGroundspeedTime = 0.5 * newestTime + 0.5 * previousTime;
}

void Acc_And_Mag_At_0_Velocity_RotationEstimation::setAverageGroundtrack(double* track, double newestTime,
                                                                         double previousTime) {
    if (!track) return;
    groundtrackTime = 0.5 * newestTime + 0.5 * previousTime;
    groundtrack = *track;
}

// A null clears the flag but leaves the last direction, which calculateRotationMatrix goes on
// using.
void Acc_And_Mag_At_0_Velocity_RotationEstimation::setBluredAcc_rel(Vec* acc, double time) {
    accReceived = acc != nullptr;
    if (!acc) return;
    // Shared with setBluredMag_rel: whichever is called last sets the moment from which the gyro
    // carries the attitude on.
    bluredTime = time;
    bluredAcc = estimators::unitOrSame(*acc);
}

void Acc_And_Mag_At_0_Velocity_RotationEstimation::setBluredMag_rel(Vec* mag, double time) {
    magReceived = mag != nullptr;
    if (!mag) return;
    bluredTime = time;
    bluredMag = estimators::unitOrSame(*mag);
}

bool Acc_And_Mag_At_0_Velocity_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    result = Acceleration2RotationMatrix(bluredAcc);
    bool useGt;
    if (magReceived) {
        // Track and fast speed must both be under 5 s old. With a track at 100 s and the last fast
        // speed at 97 s, the track is used at 101 s, but at 102 s the speed is exactly 5 s old and
        // the magnetometer takes over.
        useGt = groundtrackTime > 0 && iterationTime - groundtrackTime < kTrackTimeout &&
                iterationTime - fastGroundspeedTime < kTrackTimeout;
    } else {
        // Without a magnetometer any track is better than none; without one either, pitch and
        // roll is all there is.
        if (groundtrackTime <= 0) return true;
        // No age limit applies here, and a missing track has already returned above, before the
        // gyro step.
        useGt = true;
    }
    if (debugStream) {
        *debugStream << "useGt: " << (useGt ? 1 : 0) << " dtgt: " << (iterationTime - groundtrackTime)
                     << " dtgs: " << (iterationTime - fastGroundspeedTime) << " timeout: " << kTrackTimeout
                     << std::endl;
    }
    const double heading = useGt ? groundtrack : RotationAndMag2Heading(result, bluredMag);
    result = createYawMatrix(heading / kDegPerRad) * result;
    // getLast() needs an entry. The end bound is put 1 s past the last stored rotation's end.
    if (!deltaRotations.isEmpty()) {
        result = result * deltaRotations.integrate(bluredTime, deltaRotations.getLast().endTime + 1, bluredTime);
    }
    return true;
}

// Heading never gets better than MAYBE_WRONG, and attitude simply takes over the GNSS level.
void Acc_And_Mag_At_0_Velocity_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                                    ISensor::WarningLevel gpsLevel) {
    if (!levels) return;
    levels[ISensorData::ATTITUDE] = gpsLevel;
    levels[ISensorData::HEADING] = magReceived ? ISensor::MAYBE_WRONG : ISensor::WRONG;
    levels[ISensorData::ACCELERATION] = accReceived ? ISensor::GOOD : ISensor::WRONG;
}

// ---- Type 2 ----

void Gyro_acc_mag_at_Vno_RotationEstimation::setBluredAcc_rel(Vec* acc, double /*time*/) {
    accReceived = acc != nullptr;
    if (!acc) return;
    // Taken before normalising, which discards the length that the validity check needs.
    accMagnitude = acc->getLength();
    bluredAcc = estimators::unitOrSame(*acc);
}

void Gyro_acc_mag_at_Vno_RotationEstimation::setBluredMag_rel(Vec* mag, double /*time*/) {
    magReceived = mag != nullptr;
    if (!mag) return;
    bluredMag = estimators::unitOrSame(*mag);
}

void Gyro_acc_mag_at_Vno_RotationEstimation::setBluredGyro_rel(Vec* gyro, double /*time*/) {
    gyroReceived = gyro != nullptr;
    if (!gyro) return;
    bluredGyro = *gyro;
}

bool Gyro_acc_mag_at_Vno_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    // In a coordinated turn tan(bank) = turn rate * speed / g. At 0.1 rad/s and 61.73 m/s that is
    // 6.17 / 9.81, a bank of 32 degrees, entered with a negative sign. The accelerometer cannot
    // show it, because the felt weight stays along the aircraft's own vertical.
    const double bank = gyroReceived ? -std::atan2(bluredGyro.Y * fallbackSpeed, 9.81) : 0.0;
    // Without an accelerometer the attitude starts level, and the return value below is false.
    const Vec a = accReceived ? bluredAcc : Vec(0, -1, 0);
    const Matrix3x3 level = Acceleration2RotationMatrix(a);
    result = level * createRollMatrix(bank);
    if (magReceived) {
        // The heading is worked out from the attitude before the bank is added; the yaw then turns
        // the banked result.
        const double heading = RotationAndMag2Heading(level, bluredMag);
        result = createYawMatrix(heading / kDegPerRad) * result;
    }
    // A reading of 0.2 or less is too short to give a direction. A missing magnetometer does not
    // make the result invalid.
    return accReceived && accMagnitude > 0.2 && gyroReceived;
}

void Gyro_acc_mag_at_Vno_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                              ISensor::WarningLevel /*gpsLevel*/) {
    if (!levels) return;
    levels[ISensorData::ATTITUDE] = ISensor::WRONG;
    levels[ISensorData::HEADING] = ISensor::WRONG;
    levels[ISensorData::ACCELERATION] = accReceived ? ISensor::GOOD : ISensor::WRONG;
}

// ---- Type 10 ----

bool UnitMatrix_RotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    // A default-constructed matrix is the identity.
    result = Matrix3x3();
    return true;
}

// The acceleration entry is left as the caller had it.
void UnitMatrix_RotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                     ISensor::WarningLevel /*gpsLevel*/) {
    if (!levels) return;
    levels[ISensorData::ATTITUDE] = ISensor::WRONG;
    levels[ISensorData::HEADING] = ISensor::WRONG;
}
