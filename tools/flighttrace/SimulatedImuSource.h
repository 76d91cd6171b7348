#pragma once
// A raw source over a synthetic flight, handing its samples over as the USB sensor unit's link
// does: the unit integrates its gyro rates (with the engine's bias and installation matrix) into
// its own attitude, which the engine's fused attitude replaces; every pass gets the rotation since
// the last pass with its times, the magnetic field with and without the engine's hard-iron
// offset, the air data and the newest fix. Sample k is due at the source's start time plus its
// trace time on the program clock; a waiting source sleeps until the next one is due.
#include <vector3d.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "tools/flighttrace/FlightTrace.h"

namespace flighttrace {

class SimulatedImuSource : public IRawSource {
public:
    // The trace must outlive the source; sample 0 is due at startTime (getSecs()).
    SimulatedImuSource(const Trace& trace, double startTime, bool waitForSamples);

    void receiveAndLockData(ThreadInfo* threadInfo, unsigned int nowMs) override;
    void unLock() override { mutex.unlock(); }
    bool getCompatibility() override { return true; }
    bool getAcc(irr::core::vector3d<double>& v) override;
    bool getGyro(irr::core::vector3d<double>& v) override;
    bool getMag(irr::core::vector3d<double>& v) override;
    bool getUnCalibratedMag(irr::core::vector3d<double>& v) override;
    bool getGPS(GPS_Data& gps) override;
    bool getIntegratedMatrix(Matrix3x3& m) override;
    bool getStaticPressure(double& value) override;
    bool getTotalPressure(double& value) override;
    bool getOAT(double& value) override;
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override;
    std::string getRawNMEA() override { return std::string(); }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3& m) override { integrated = m; }
    void setCalibrationBias(ThreadInfo*, double x, double y, double z, double accLengthBias) override;
    void setMagCalibration(ThreadInfo*, double x, double y, double z) override { hardIron = {x, y, z}; }
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3& m) override { installation = m; }
    bool receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>& acc) override;
    bool getConnectivity() override { return true; }
    std::string getName() override { return "Simulated IMU"; }

    // The index of the newest sample taken, or -1 before the first (any thread may ask).
    long getSampleIndex() const { return static_cast<long>(next.load()) - 1; }
    bool finished() const { return next >= trace.samples.size(); }
    const irr::core::vector3d<double>& getGyroBias() const { return bias; }

private:
    void take(const Sample& sample, double dt);

    const Trace& trace;
    double start;
    bool wait;
    std::mutex mutex;
    std::atomic<std::size_t> next{0};
    bool taken = false;
    Matrix3x3 installation;
    irr::core::vector3d<double> bias{0, 0, 0};
    double accLenBias = 0.0;
    irr::core::vector3d<double> hardIron{0, 0, 0};
    Matrix3x3 integrated;
    Matrix3x3 delta;
    double deltaT0 = 0.0, deltaT1 = 0.0;
    irr::core::vector3d<double> acc{0, -kGravity, 0}, rawAcc{0, -kGravity, 0};
    irr::core::vector3d<double> gyro{0, 0, 0};
    irr::core::vector3d<double> rawMag{0, 0, 1};
    const Sample* latest = nullptr;
    GPS_Data fix;
    bool hasFix = false;
};

// A calibration file for the engine with 100 magnetometer readings spread evenly over the sphere
// the unit's readings of the trace lie on (the field's strength about the trace's hard iron);
// false when not written.
bool writeSeededCalibration(const Trace& trace, const std::string& path);

}  // namespace flighttrace
