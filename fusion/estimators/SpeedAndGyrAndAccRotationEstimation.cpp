/*
 * Adds the aircraft's own acceleration back to the accelerometer reading, smooths the sum into a
 * gravity vector and turns that into pitch and roll, then sets the heading. The setters keep the
 * latest values, and setTrueAirspeed also derives a smoothed forward acceleration.
 * calculateRotationMatrix combines them for the time given to setIterationTime, and its gravity
 * filter carries state from call to call. The received flags decide whether a result is possible
 * and which warning levels are reported.
 */
#include "fusion/estimators/SpeedAndGyrAndAccRotationEstimation.h"

#include <cmath>

#include "common/GravityHelpers.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/EstimatorHelpers.h"

using estimators::kDegPerRad;
using estimators::Vec;

void SpeedAndGyrAndAccRotationEstimation::setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) {
    if (!delta) return;
    deltaRotations.addSample({*delta, startTime, endTime});
}

// Null withdraws the accelerometer: the old value stays in acc, but calculateRotationMatrix
// refuses to run until a new one comes.
void SpeedAndGyrAndAccRotationEstimation::setAcc_rel(Vec* a, double) {
    accReceived = a != nullptr;
    if (a) acc = *a;
}

void SpeedAndGyrAndAccRotationEstimation::setGyro_rel(Vec* g, double) {
    gyroReceived = g != nullptr;
    if (g) gyro = *g;
}

void SpeedAndGyrAndAccRotationEstimation::setMag_rel(Vec* m, double) {
    if (m) mag = *m;
}

// Differentiates successive airspeeds and smooths the slope. The first value after a null only
// starts a new pair, so no slope spans the dropout.
void SpeedAndGyrAndAccRotationEstimation::setTrueAirspeed(double* value, double time) {
    const bool wasReceived = airspeedReceived;
    airspeedReceived = value != nullptr;
    if (!value) return;
    // Equal times would divide by zero.
    if (wasReceived && time != airspeedTime) {
        const double mid = 0.5 * time + 0.5 * airspeedTime;
        const double slope = (*value - airspeed) / (time - airspeedTime);
        if (!accLinInitialised) {
            accLin = slope;
            accLinTime = mid;
            accLinInitialised = true;
        } else {
            const double dt = mid - accLinTime;
            // Also rejects a midpoint that is not newer; a negative dt would give a weight above
            // 1.
            if (dt > accLinMinStep) {
                // The old value keeps 4^-dt of its weight. Airspeeds 50, 52, 52 at 10, 11, 12 s
                // give slopes 2 and 0 with midpoints 1 s apart, so w = 0.25 and accLin goes from 2
                // to 0.5.
                const double w = std::exp(-dt * accLinRate);
                accLin = (1 - w) * slope + w * accLin;
                accLinTime = mid;
            }
        }
    }
    airspeed = *value;
    airspeedTime = time;
}

void SpeedAndGyrAndAccRotationEstimation::setAverageGroundtrack(double* track, double newestTime,
                                                                double previousTime) {
    groundtrackReceived = track != nullptr;
    if (!track) return;
    groundtrack = *track / kDegPerRad;
    groundtrackTime = 0.5 * newestTime + 0.5 * previousTime;
}

// The variation is in degrees and matters only on the magnetometer path; a track already refers to
// true north.
void SpeedAndGyrAndAccRotationEstimation::setHeadingRecommendation(bool useGround, double variation) {
    useGroundVector = useGround;
    magneticVariation = variation;
}

bool SpeedAndGyrAndAccRotationEstimation::calculateRotationMatrix(Matrix3x3& result) {
    // Without gyro or accelerometer there is no gravity estimate, so the caller gets the identity
    // and false.
    if (!gyroReceived || !accReceived) {
        result = Matrix3x3();
        return false;
    }
    const double v = airspeedReceived ? airspeed : fallbackSpeed;
    // omega x (0, 0, V): the y part is -w.x V, so a pitch-up rate adds to the felt weight.
    const Vec c(gyro.Y * v, -gyro.X * v, 0);
    // At 60 m/s a turn rate gyro.Y of 0.1 rad/s adds 6 m/s² along X.
    const Vec g = acc + c + Vec(0, 0, accLin);
    if (gravityInitialised) {
        const double dt = iterationTime - gravityTime;
        if (dt > gravityMinStep) {
            // Half the old gravity is left after 1 s. The first call has no old value and takes g
            // as it is.
            const double w = std::exp(-dt * gravityRate);
            gravity = g * (1 - w) + gravity * w;
            gravityTime = iterationTime;
        }
    } else {
        gravity = g;
        gravityTime = iterationTime;
        gravityInitialised = true;
    }
    if (debugStream) {
        *debugStream << "speed: " << airspeed << " accLin: " << accLin << "\n";
        *debugStream << "az: " << c.X << ", " << c.Y << ", " << c.Z << "\n";
        *debugStream << "g: " << gravity.X << ", " << gravity.Y << ", " << gravity.Z << "\n";
    }
    result = Acceleration2RotationMatrix(estimators::unitOrSame(gravity));
    if (useGroundVector) {
        if (debugStream) *debugStream << "Using groundvec\n";
        // The track was measured at groundtrackTime. The attitude then was the present one
        // turned back by the gyro's rotation since; it gets the track's heading, and the present
        // attitude keeps its tilt from gravity. (Turning the present attitude by the heading part
        // of the body-frame rotation instead tilts it in a banked turn: 4 degrees at 30 degrees
        // of bank.)
        const Matrix3x3 d = deltaRotations.integrate(groundtrackTime, iterationTime + 1);
        // The transpose of a rotation is its inverse, so this undoes the turn since the track was
        // measured.
        const Matrix3x3 then = result * d.getTranspose();
        const Matrix3x3 t(Vec(0, 1, 0), Vec(std::sin(groundtrack), 0, std::cos(groundtrack)));
        // Both yaw factors stand on the left and turn about the vertical only, so tilt survives.
        // If the earlier attitude headed 80 degrees and the track reads 90, the present attitude
        // is turned by 10.
        result = t * createYawMatrix(-std::atan2(then.m02, then.m22)) * result;
        axisReliability = Vec(1, 1, 1);
    } else {
        if (debugStream) *debugStream << "Using heading\n";
        const double heading = RotationAndMag2Heading(result, mag);
        result = createYawMatrix((heading + magneticVariation) / kDegPerRad) * result;
        axisReliability = Vec(1, 0.1, 1);
    }
    return true;
}

// Attitude is WRONG without an airspeed, even though calculateRotationMatrix then still returns
// true using the fallback speed.
void SpeedAndGyrAndAccRotationEstimation::setWarningLevels(ISensor::WarningLevel* levels,
                                                           ISensor::WarningLevel gpsLevel) {
    if (!levels) return;
    levels[ISensorData::HEADING] = gpsLevel;
    if (accReceived) {
        levels[ISensorData::ACCELERATION] = ISensor::GOOD;
        if (airspeedReceived && gyroReceived) {
            levels[ISensorData::ATTITUDE] = groundtrackReceived ? ISensor::GOOD : ISensor::MAYBE_WRONG;
        } else {
            levels[ISensorData::ATTITUDE] = ISensor::WRONG;
        }
    } else {
        levels[ISensorData::ACCELERATION] = ISensor::WRONG;
        levels[ISensorData::ATTITUDE] = ISensor::WRONG;
    }
}

// Stricter than the calculation itself, which needs only accelerometer and gyro.
bool SpeedAndGyrAndAccRotationEstimation::usableForGyroCalibration() {
    return airspeedReceived && accReceived && gyroReceived && groundtrackReceived;
}
