#pragma once
// The estimators the fusion engine never picks by itself: at rest (type 0), in a coordinated turn
// at the assumed cruising speed (type 2), and the identity (type 10).
#include <sstream>

#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

// Pitch and roll from the low-passed accelerometer taken for gravity alone, heading from the
// magnetometer or the GNSS track, carried to the present with the gyro.
class Acc_And_Mag_At_0_Velocity_RotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override { return irr::core::vector3d<double>(1, 0.1, 1); }
    void setDebugStream(std::stringstream* stream) override { debugStream = stream; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setBluredAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setBluredMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

private:
    // The track and a ground speed of at least 5 m/s count for this long (seconds).
    static constexpr double kTrackTimeout = 5.0;
    double groundtrack = -1;
    double groundtrackTime = -1;
    double fastGroundspeedTime = -10;
    irr::core::vector3d<double> bluredAcc{0, -1, 0};
    irr::core::vector3d<double> bluredMag{0, 0, 1};
    bool accReceived = false;
    bool magReceived = false;
    double bluredTime = 0;
    double iterationTime = -1;
    DeltaRotationList deltaRotations{10.0};
    std::stringstream* debugStream = nullptr;
};

// Bank from the low-passed turn rate at the fallback speed, the rest of the attitude from the
// low-passed accelerometer, heading from the magnetometer.
class Gyro_acc_mag_at_Vno_RotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override { return irr::core::vector3d<double>(1, 0.1, 0.1); }
    void setBluredAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setBluredMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setBluredGyro_rel(irr::core::vector3d<double>* gyro, double time) override;
    void setFallbackSpeed(double speed) override { fallbackSpeed = speed; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;

private:
    irr::core::vector3d<double> bluredAcc{0, -1, 0};
    double accMagnitude = 9.81;
    irr::core::vector3d<double> bluredMag{0, 0, 1};
    irr::core::vector3d<double> bluredGyro{0, 0, 0};
    bool accReceived = false;
    bool magReceived = false;
    bool gyroReceived = false;
    double fallbackSpeed = 61.73333328;  // 120 kt
};

class UnitMatrix_RotationEstimation : public IRotationEstimation {
public:
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
};

class Acc_And_Mag_At_0_Velocity_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new Acc_And_Mag_At_0_Velocity_RotationEstimation(); }
    std::string getName() override { return "acc+mag at v=0"; }
    Type getType() override { return ACC_AND_MAG_AT_0_VELOCITY; }
};

class Gyro_acc_mag_at_Vno_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new Gyro_acc_mag_at_Vno_RotationEstimation(); }
    std::string getName() override { return "gyro+acc+mag at Vno"; }
    Type getType() override { return GYRO_ACC_MAG_AT_VNO; }
};

class UnitMatrix_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new UnitMatrix_RotationEstimation(); }
    std::string getName() override { return "unit matrix"; }
    Type getType() override { return UNIT_MATRIX; }
};
