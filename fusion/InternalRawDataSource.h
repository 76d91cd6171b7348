#pragma once
// The device's own sensors. The desktop has no built-in inertial sensors, so this source never
// reports acceleration, rotation rate or magnetic field; it offers an empty GNSS record (every
// group flagged not available), so availability probes find GNSS and nothing else.
#include <mutex>

#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"

class InternalRawDataSource : public IRawSource {
public:
    // The integer (the engine passes twice its data time-out) is not used.
    InternalRawDataSource(ThreadInfo* threadInfo, int unused);

    void receiveAndLockData(ThreadInfo* threadInfo, unsigned int nowMs) override;
    void unLock() override;
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>& acc) override;
    bool getGyro(irr::core::vector3d<double>& gyro) override;
    bool getMag(irr::core::vector3d<double>& mag) override;
    bool getUnCalibratedMag(irr::core::vector3d<double>& mag) override;
    bool getGPS(GPS_Data& gps) override;
    bool getIntegratedMatrix(Matrix3x3& m) override;
    bool getTemperature(double& value) override;
    bool getPressure(double& value) override;
    bool getDeltaMatrix(Matrix3x3& delta, double& t0, double& t1) override;
    std::string getRawNMEA() override { return std::string(); }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3&) override {}
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "Internal Sensors"; }

private:
    irr::core::vector3d<double> acc{0.0, 0.0, 0.0};
    irr::core::vector3d<double> gyro{0.0, 0.0, 0.0};
    irr::core::vector3d<double> mag{0.0, 0.0, 0.0};
    irr::core::vector3d<double> unCalibratedMag{0.0, 0.0, 0.0};
    bool accAvail = false;
    bool gyroAvail = false;
    bool magAvail = false;
    double temperature = 0.0;
    double pressure = 0.0;
    bool temperatureAvail = false;
    bool pressureAvail = false;
    GPS_Data gps;
    bool gpsAvail = true;
    Matrix3x3 integrated;
    Matrix3x3 delta;
    double t0;
    double t1;
    std::mutex lock;
};
