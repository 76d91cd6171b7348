#pragma once
// The DeltaRotations estimator without measured speeds: the aircraft is taken to fly at
// fallbackSpeed along its forward axis, so only the turn adds to the measured acceleration. In
// the particle-like mode the fusion engine runs 50 passes per iteration with speeds from 0 to
// the fallback speed; the passes share everything but the speed, which is worked out once.
#include <sstream>

#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class FixedVelocityDeltaRotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override { return axisReliability; }
    void setDebugStream(std::stringstream* stream) override { debugStream = stream; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setBluredMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setFallbackSpeed(double speed) override { fallbackSpeed = speed; }
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& out) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

    // For tests.
    double getLastTrack() const { return lastTrack; }
    double getGroundTrackYawRate() const { return groundTrackYawRate; }

private:
    // The window's rotation and mean acceleration, worked out by the first pass of an iteration.
    void updateWindow();

    double iterationTime = 0;
    double fallbackSpeed = 61.73333328;  // 120 kt
    double groundTrackYawRate = 0;
    double lastTrack = 0;
    double lastTrackTime = 0;
    double lastFastGroundspeedTime = 0;
    estimators::AccHistory accSamples;
    bool accReceived = false;
    irr::core::vector3d<double> averageAcc{0, -9.81, 0};
    irr::core::vector3d<double> bluredMag{0, 0, 0};
    DeltaRotationList deltaRotations{4.0};
    bool deltaRotationReceived = false;
    std::stringstream* debugStream = nullptr;
    irr::core::vector3d<double> axisReliability{0, 0, 0};

    // Inputs change only through the setters; each bumps inputVersion.
    unsigned long inputVersion = 0;
    unsigned long windowVersion = ~0ul;
    double windowTime = 0;
    Matrix3x3 halfRotation, halfRotationTransposed;
};

class FixedVelocityDeltaRotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new FixedVelocityDeltaRotationEstimation(); }
    std::string getName() override { return "Fixed Velocity DeltaRotations: acc+gps+mag+gyro"; }
    Type getType() override { return FIXED_VELOCITY_DELTA_ROTATIONS; }
};
