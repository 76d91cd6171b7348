/*
 * Keeps the latest record's sensor values for the getters and adds up the gyro's rotation between
 * reads. Each setData turns the rate and the time since the previous call into a small rotation
 * and multiplies it onto delta; getDeltaMatrix hands that out with its time span and starts again.
 */
#include "fusion/ForwardedRawDataSource.h"

#include <cmath>

#include "common/Quaternion.h"
#include "common/timing.h"
#include "fusion/Raw_Data.h"

ForwardedRawDataSource::ForwardedRawDataSource() : t0(getSecs()), t1(t0), recordTime(t0) {}

void ForwardedRawDataSource::setData(const Raw_Data* record) {
    if (!record) {
        return;
    }
    gps = record->gps;
    rawNMEA = record->rawNMEA;
    acc = record->acc;
    gyro = record->gyr;
    mag = record->mag;
    accAvail = record->accAvail;
    gyroAvail = record->gyrAvail;
    magAvail = record->magAvail;
    gpsAvail = record->gpsAvail;

    const double now = getSecs();
    // The step is measured by the local clock between calls, the first one from construction. A
    // rate of 0.5 over 0.02 s turns by 0.01.
    const double dt = now - recordTime;
    recordTime = now;
    t1 = now;
    const double rate = gyro.getLength();
    irr::core::vector3d<double> axis = gyro;
    // A zero rate has no axis, and dividing by it would put NaN into delta.
    if (rate > 0.0) {
        axis /= rate;
    }
    Quaternion q;
    q.fromAngleAxis(axis.X, axis.Y, axis.Z, dt * rate);
    delta = delta * q.toMatrix();
}

bool ForwardedRawDataSource::getAcc(irr::core::vector3d<double>& out) {
    out = acc;
    return accAvail;
}

bool ForwardedRawDataSource::getGyro(irr::core::vector3d<double>& out) {
    out = gyro;
    return gyroAvail;
}

bool ForwardedRawDataSource::getMag(irr::core::vector3d<double>& out) {
    out = mag;
    return magAvail;
}

bool ForwardedRawDataSource::getGPS(GPS_Data& out) {
    out = gps;
    return gpsAvail;
}

bool ForwardedRawDataSource::getIntegratedMatrix(Matrix3x3& m) {
    m = integrated;
    return gyroAvail;
}

bool ForwardedRawDataSource::getDeltaMatrix(Matrix3x3& out, double& outT0, double& outT1) {
    out = delta;
    outT0 = t0;
    outT1 = t1;
    // Reading uses up the rotation: the next span begins where this one ended, so two readers
    // would each get only a part.
    delta = Matrix3x3();
    t0 = t1;
    return gyroAvail;
}

bool ForwardedRawDataSource::receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>& out) {
    out = irr::core::vector3d<double>(0.0, -9.81, 0.0);
    return accAvail;
}
