#pragma once
// The multi-pass form of the DeltaRotations estimator: calculateMultiPassConstants walks the
// lists once per iteration (window [t - 2, t - 1], attitude for its middle carried to the present
// by the gyro), and each calculateRotationMatrix combines those constants with a small parameter
// set (forward-acceleration gain, speed scale in 5 % steps) given by setCustomData.
#include "fusion/SampleList.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class DeltaRotationParticleEstimation : public IRotationEstimation {
public:
    DeltaRotationParticleEstimation();
    ~DeltaRotationParticleEstimation() override;
    DeltaRotationParticleEstimation(const DeltaRotationParticleEstimation&) = delete;
    DeltaRotationParticleEstimation& operator=(const DeltaRotationParticleEstimation&) = delete;

    irr::core::vector3d<double> getAxisReliability() override { return axisReliability; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setBluredMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& out) override;
    void calculateMultiPassConstants() override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }
    // data: two doubles, the acceleration gain and the speed scale; null keeps the set.
    void setCustomData(void* data) override;

    // For tests.
    double getMaxSpeedChange() const { return maxSpeedChange; }
    double getSpeedAtStart() const { return speedAtStart; }
    double getSpeedAtEnd() const { return speedAtEnd; }
    bool isUsingGroundVector() const { return useGroundVector; }

private:
    double particleAccGain = 0;
    double particleSpeedGain = 0;
    double windowStart = 0, windowEnd = 0, windowMiddle = 0;
    double speedAtStart = 0, speedAtEnd = 0;
    Matrix3x3 halfRotation, halfRotationTransposed;
    double maxSpeedChange = 0;
    bool useGroundVector = false;
    Matrix3x3 groundVectorMatrix;
    Matrix3x3 catchUpRotation;
    double lastGpsGoodTime = 0;
    bool gpsLevelGood = true;
    bool magReceived = false;
    double iterationTime = 0;
    SampleList<double, double>* groundspeeds;
    SampleList<irr::core::vector3d<double>, double>* groundVectors;
    estimators::AccHistory accSamples;
    bool accReceived = false;
    irr::core::vector3d<double> averageAcc{0, -9.81, 0};
    irr::core::vector3d<double> bluredMag{0, 0, 0};
    DeltaRotationList deltaRotations{10.0};
    bool deltaRotationReceived = false;
    irr::core::vector3d<double> axisReliability{0, 0, 0};
};

class DeltaRotationParticleEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new DeltaRotationParticleEstimation(); }
    std::string getName() override { return "Particle DeltaRotations: acc+gps+mag+gyro"; }
    Type getType() override { return PARTICLE_DELTA_ROTATIONS; }
};
