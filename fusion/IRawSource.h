#pragma once
// A raw data source of the sensor fusion: unprocessed inertial and GNSS samples that the fusion
// thread pulls once per pass (sources never push). A true result means the value is available
// and was written; after a false result the output must not be used.
//
// One pass of the fusion thread: receiveAndLockData on every source, the getters, then unLock on
// every source. A source filled from another thread writes only while holding its own lock, so
// the engine always sees one consistent sample set. All operations run on the fusion thread.
//
// The contract lives beside the fusion engine because the engine's thread reads it and this
// folder may not reach the sensor links; the link-backed sources implement it from above.
#include <vector3d.h>

#include <string>

#include "common/Matrix3x3.h"

class GPS_Data;
class ThreadInfo;

class IRawSource {
public:
    virtual ~IRawSource() = default;

    // Takes in whatever arrived, then takes the data lock; nowMs is getMilliSecs() of the caller.
    virtual void receiveAndLockData(ThreadInfo* threadInfo, unsigned int nowMs) = 0;
    virtual void unLock() = 0;
    // False only when the connected device was found not to deliver usable data.
    virtual bool getCompatibility() = 0;
    // Acceleration in m/s^2 (gravity has length 9.81).
    virtual bool getAcc(irr::core::vector3d<double>& acc) = 0;
    // Rotation rate in rad/s.
    virtual bool getGyro(irr::core::vector3d<double>& gyro) = 0;
    // Magnetic field with the hard-iron correction, and before it.
    virtual bool getMag(irr::core::vector3d<double>& mag) = 0;
    virtual bool getUnCalibratedMag(irr::core::vector3d<double>& mag) = 0;
    // A copy of the latest fix record; true when the source has one to offer.
    virtual bool getGPS(GPS_Data& gps) = 0;
    // The attitude the source integrates by itself; the result is the rotation-rate flag.
    virtual bool getIntegratedMatrix(Matrix3x3& m) = 0;
    // Optional values: the base answers false and writes nothing.
    virtual bool getTemperature(double& value);
    virtual bool getPressure(double& value);
    virtual bool getStaticPressure(double& value);
    virtual bool getTotalPressure(double& value);
    virtual bool getOAT(double& value);
    virtual bool getSamplePeriod(double& value);
    // Rotation accumulated from t0 to t1 (seconds on the getSecs() clock).
    virtual bool getDeltaMatrix(Matrix3x3& delta, double& t0, double& t1) = 0;
    // The NMEA text taken in by the last receiveAndLockData, empty if none.
    virtual std::string getRawNMEA() = 0;
    // The engine's fused attitude, fed back.
    virtual void setInterpolatedMatrix(ThreadInfo* threadInfo, const Matrix3x3& m) = 0;
    // Gyro bias x, y, z and acceleration-length bias the engine estimated.
    virtual void setCalibrationBias(ThreadInfo* threadInfo, double bx, double by, double bz, double accLengthBias) = 0;
    // Hard-iron offset to add to the magnetic field.
    virtual void setMagCalibration(ThreadInfo* threadInfo, double ox, double oy, double oz) = 0;
    // Installation (mounting) rotation.
    virtual void setCalibrationMatrix(ThreadInfo* threadInfo, const Matrix3x3& m) = 0;
    // Acceleration without any source-side correction.
    virtual bool receiveUnCorrectedAcc(ThreadInfo* threadInfo, irr::core::vector3d<double>& acc) = 0;
    // Connected and delivering.
    virtual bool getConnectivity() = 0;
    // The name used in log lines.
    virtual std::string getName() = 0;
};
