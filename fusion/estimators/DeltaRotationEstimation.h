#pragma once
// Gravity in the sensor frame over the last two seconds: the mean measured acceleration plus the
// aircraft's own acceleration, from the GNSS speeds at both ends of the window along the forward
// axis as the gyro turned it. The pitch and roll so found describe the window's middle; the
// heading follows the GNSS track vector or the magnetometer plus the variation, as the fusion
// engine recommends.
#include <sstream>

#include "fusion/SampleList.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class DeltaRotationEstimation : public IRotationEstimation {
public:
    DeltaRotationEstimation();
    ~DeltaRotationEstimation() override;
    DeltaRotationEstimation(const DeltaRotationEstimation&) = delete;
    DeltaRotationEstimation& operator=(const DeltaRotationEstimation&) = delete;

    irr::core::vector3d<double> getAxisReliability() override { return axisReliability; }
    void setDebugStream(std::stringstream* stream) override { debugStream = stream; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setBluredMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& out) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }
    void setHeadingRecommendation(bool useGroundVector, double magneticVariation) override;

    // For tests: the yaw rate of the last two tracks (degrees per second) and the speed history.
    double getGroundTrackYawRate() const { return groundTrackYawRate; }
    double getLastTurnTime() const { return lastTurnTime; }

private:
    bool useGroundVector = false;
    double magneticVariation = 0;
    double iterationTime = 0;
    SampleList<double, double>* groundspeeds;
    SampleList<irr::core::vector3d<double>, double>* groundVectors;
    estimators::AccHistory accSamples;
    bool accReceived = false;
    irr::core::vector3d<double> averageAcc{0, -9.81, 0};
    irr::core::vector3d<double> bluredMag{0, 0, 0};
    DeltaRotationList deltaRotations{10.0};
    bool deltaRotationReceived = false;
    bool gpsLevelGood = true;
    std::stringstream* debugStream = nullptr;
    irr::core::vector3d<double> axisReliability{0, 0, 0};
    double lastTrack = -1;
    double lastTrackTime = 0;
    double groundTrackYawRate = 0;
    double lastTurnTime = 0;
};

class DeltaRotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new DeltaRotationEstimation(); }
    std::string getName() override { return "DeltaRotations: acc+gps+mag+gyro"; }
    Type getType() override { return DELTA_ROTATIONS; }
};
