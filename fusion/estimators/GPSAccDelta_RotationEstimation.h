#pragma once
// Gravity in the sensor frame as the measured acceleration plus the aircraft's own acceleration,
// taken from the change of GNSS velocity between the two newest fixes in a frame that follows
// the flight path (forward axis along the mean direction of travel, no bank); blurred over a
// third of a second, headed along the mean track and carried to the present with the gyro.
#include "fusion/SampleList.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

class GPSAccDelta_RotationEstimation : public IRotationEstimation {
public:
    GPSAccDelta_RotationEstimation();
    ~GPSAccDelta_RotationEstimation() override;
    GPSAccDelta_RotationEstimation(const GPSAccDelta_RotationEstimation&) = delete;
    GPSAccDelta_RotationEstimation& operator=(const GPSAccDelta_RotationEstimation&) = delete;

    irr::core::vector3d<double> getAxisReliability() override;
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageVel_abs(irr::core::vector3d<double>* velocity, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setGPSFilterResult(GPS_Filter::FilterResult result) override { gpsFilterResult = result; }
    void setGPSFilterRating(GPS_Filter::QualityRating rating) override { gpsFilterRating = rating; }
    void setIterationTime(double time) override { iterationTime = time; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

private:
    // Two (value, time) entries, newest first.
    struct Ring {
        double value[2] = {0, 0};
        double time[2] = {0, -1};
        void push(double v, double firstTime, double t) {
            if (firstTime < time[0] - 0.0001) return;
            value[1] = value[0];
            time[1] = time[0];
            value[0] = v;
            time[0] = t;
        }
    };
    estimators::AccHistory accSamples;
    bool accReceived = false;
    Ring groundspeedRing, groundtrackRing, verticalSpeedRing;
    SampleList<irr::core::vector3d<double>, double>* gravityBlur;
    DeltaRotationList deltaRotations{10.0};
    GPS_Filter::FilterResult gpsFilterResult = GPS_Filter::REJECTED;
    GPS_Filter::QualityRating gpsFilterRating = GPS_Filter::QUALITY_GOOD;
    ISensor::WarningLevel storedGpsLevel = ISensor::WRONG;
    double iterationTime = 0;
};

class GPSAccDelta_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new GPSAccDelta_RotationEstimation(); }
    std::string getName() override { return "gps+acc DeltaRotations"; }
    Type getType() override { return GPS_ACC_DELTA; }
};
