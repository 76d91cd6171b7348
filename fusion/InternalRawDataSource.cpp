/*
 * Hands out stored member values under a mutex that receiveAndLockData takes and unLock releases,
 * so the getters belong between those two calls. The getters here write their output even when
 * they return false, so a caller must go by the result.
 */
#include "fusion/InternalRawDataSource.h"

#include "common/timing.h"

// Both ends of the delta interval start at the construction time, giving it zero length.
InternalRawDataSource::InternalRawDataSource(ThreadInfo*, int) : t0(getSecs()), t1(t0) {}

// The lock is still held on return; std::mutex is not recursive, so the same thread must call
// unLock first.
void InternalRawDataSource::receiveAndLockData(ThreadInfo*, unsigned int) { lock.lock(); }

void InternalRawDataSource::unLock() { lock.unlock(); }

bool InternalRawDataSource::getAcc(irr::core::vector3d<double>& out) {
    out = acc;
    return accAvail;
}

bool InternalRawDataSource::getGyro(irr::core::vector3d<double>& out) {
    out = gyro;
    return gyroAvail;
}

bool InternalRawDataSource::getMag(irr::core::vector3d<double>& out) {
    out = mag;
    return magAvail;
}

bool InternalRawDataSource::getUnCalibratedMag(irr::core::vector3d<double>& out) {
    out = unCalibratedMag;
    return magAvail;
}

bool InternalRawDataSource::getGPS(GPS_Data& out) {
    out = gps;
    return gpsAvail;
}

bool InternalRawDataSource::getIntegratedMatrix(Matrix3x3& m) {
    m = integrated;
    return gyroAvail;
}

bool InternalRawDataSource::getTemperature(double& value) {
    value = temperature;
    return temperatureAvail;
}

bool InternalRawDataSource::getPressure(double& value) {
    value = pressure;
    return pressureAvail;
}

bool InternalRawDataSource::getDeltaMatrix(Matrix3x3& out, double& outT0, double& outT1) {
    out = delta;
    outT0 = t0;
    outT1 = t1;
    return gyroAvail;
}
