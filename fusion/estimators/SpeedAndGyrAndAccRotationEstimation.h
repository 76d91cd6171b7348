#pragma once
// Gravity in the sensor frame from the accelerometer with the aircraft's own acceleration added
// back: the change of true airspeed along the forward axis and the turn term omega x v, the
// velocity taken along the forward axis (the fallback speed without an airspeed). Heading from
// the GNSS track carried forward with the gyro, or from the magnetometer plus the variation.
#include <sstream>

#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class SpeedAndGyrAndAccRotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override { return axisReliability; }
    void setDebugStream(std::stringstream* stream) override { debugStream = stream; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setTrueAirspeed(double* airspeed, double time) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setGyro_rel(irr::core::vector3d<double>* gyro, double time) override;
    void setFallbackSpeed(double speed) override { fallbackSpeed = speed; }
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override;
    void setHeadingRecommendation(bool useGroundVector, double magneticVariation) override;

    // For tests: the smoothed airspeed derivative and gravity.
    double getAccLin() const { return accLin; }
    const irr::core::vector3d<double>& getGravity() const { return gravity; }

private:
    irr::core::vector3d<double> acc{0, 0, 0}, gyro{0, 0, 0}, mag{0, 0, 0};
    bool accReceived = false, gyroReceived = false, airspeedReceived = false;
    double airspeed = 0, airspeedTime = 0;
    double accLin = 0;
    bool accLinInitialised = false;
    double accLinTime = 0;
    double accLinRate = 1.3862943611198906;  // ln 4
    double accLinMinStep = 0.0001;
    irr::core::vector3d<double> gravity{0, 0, 0};
    bool gravityInitialised = false;
    double gravityTime = 0;
    double gravityRate = 0.6931471805599453;  // ln 2
    double gravityMinStep = 0.0001;
    double fallbackSpeed = 61.73333328;  // 120 kt
    double groundtrack = 0;              // radians
    double groundtrackTime = 0;
    bool groundtrackReceived = false;
    bool useGroundVector = false;
    double magneticVariation = 0;
    double iterationTime = 0;
    irr::core::vector3d<double> axisReliability{0, 0, 0};
    DeltaRotationList deltaRotations{3.0};
    std::stringstream* debugStream = nullptr;
};

class SpeedAndGyrAndAccRotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new SpeedAndGyrAndAccRotationEstimation(); }
    std::string getName() override { return "SpeedAndGyroAndAcc"; }
    Type getType() override { return SPEED_AND_GYRO_AND_ACC; }
};
