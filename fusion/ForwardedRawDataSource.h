#pragma once
// A raw source fed from outside with Raw_Data records, for replaying recorded or forwarded raw
// records into a fusion engine. It integrates each record's rotation rate into a delta rotation
// on its own clock. It has no lock: the feeder calls setData on the fusion thread or between the
// engine's passes.
//
// The delta window runs from the end of the window last read to the time the newest record was
// taken in, so the engine sees the true duration of the rotation it reads.
#include <string>

#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"

class Raw_Data;

class ForwardedRawDataSource : public IRawSource {
public:
    ForwardedRawDataSource();

    // Takes over the record's samples, flags, fix and NMEA text and integrates its rotation rate
    // since the previous record. A null record changes nothing.
    void setData(const Raw_Data* record);

    void receiveAndLockData(ThreadInfo*, unsigned int) override {}
    void unLock() override {}
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>& out) override;
    bool getGyro(irr::core::vector3d<double>& out) override;
    bool getMag(irr::core::vector3d<double>& out) override;
    bool getUnCalibratedMag(irr::core::vector3d<double>&) override { return false; }
    bool getGPS(GPS_Data& out) override;
    bool getIntegratedMatrix(Matrix3x3& m) override;
    // Writes the accumulated rotation and its window, then starts the next window empty.
    bool getDeltaMatrix(Matrix3x3& delta, double& t0, double& t1) override;
    std::string getRawNMEA() override { return rawNMEA; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3& m) override { integrated = m; }
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override {}
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    // Writes (0, -9.81, 0); the result is the acceleration flag.
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>& out) override;
    bool getConnectivity() override { return true; }
    std::string getName() override { return "ForwardedRawDataSource"; }

private:
    irr::core::vector3d<double> acc{0.0, -9.81, 0.0};
    irr::core::vector3d<double> gyro{0.0, 0.0, 0.0};
    irr::core::vector3d<double> mag{0.0, 0.0, 1.0};
    bool accAvail = true;
    bool gyroAvail = true;
    bool magAvail = true;
    bool gpsAvail = true;
    GPS_Data gps;
    std::string rawNMEA;
    Matrix3x3 integrated;
    Matrix3x3 delta;
    double t0;
    double t1;
    double recordTime;
};
