#pragma once
// Pitch and roll from low-passed accelerometer, gyro and GNSS histories read 2.75 s back, where
// the speed change around that moment is known from later fixes; the gyro only carries the
// result to the present. Valid once the ground track has been recent for more than 2.75 s.
#include <sstream>

#include "fusion/EfficientLowPassFilter.h"
#include "fusion/SampleList.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class NoDeltaRotationEstimation : public IRotationEstimation {
public:
    NoDeltaRotationEstimation();
    ~NoDeltaRotationEstimation() override;
    NoDeltaRotationEstimation(const NoDeltaRotationEstimation&) = delete;
    NoDeltaRotationEstimation& operator=(const NoDeltaRotationEstimation&) = delete;

    irr::core::vector3d<double> getAxisReliability() override { return axisReliability; }
    void setDebugStream(std::stringstream* stream) override { debugStream = stream; }
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageVel_abs(irr::core::vector3d<double>* /*velocity*/, double /*startTime*/,
                           double /*endTime*/) override {}
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setMag_rel(irr::core::vector3d<double>* mag, double time) override;
    void setGyro_rel(irr::core::vector3d<double>* gyro, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    // The user's value, raised towards 1 by how far the result had to be carried forward.
    double getConvergenceParameter() override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

    // For tests.
    int getState() const { return noDeltaState; }
    double getExtrapolationAngle() const { return extrapolationAngle; }
    const SampleList<double, double>& getGroundspeeds() const { return *groundspeeds; }

    // Seconds back from the iteration at which the histories are read.
    static constexpr double kEvaluationDelay = 2.75;

private:
    using VecFilter = EfficientLowPassFilter<irr::core::vector3d<double>, double>;
    using VecList = SampleList<irr::core::vector3d<double>, double>;
    static void addFiltered(VecFilter& filter, VecList& list, const irr::core::vector3d<double>& v, double t);

    DeltaRotationList deltaRotations{5.5};
    bool deltaRotationReceived = false;
    std::stringstream* debugStream = nullptr;
    bool gpsLevelGood = false;
    bool accReceived = false;
    VecFilter accFilter, gyroFilter, magFilter;
    VecList* accSamples;
    VecList* gyroSamples;
    VecList* magSamples;
    VecList* groundVectors;
    SampleList<double, double>* groundspeeds;
    double lastGroundtrackTime;
    double iterationTime = 0;
    bool trackWasRecent = false;
    double trackRecentSince = 0;
    int noDeltaState = 0;
    bool lastResult = false;
    irr::core::vector3d<double> axisReliability{0, 0, 0};
    double extrapolationAngle = 0;
};

class NoDeltaRotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new NoDeltaRotationEstimation(); }
    std::string getName() override { return "No DeltaRotations"; }
    Type getType() override { return NO_DELTA_ROTATIONS; }
};
