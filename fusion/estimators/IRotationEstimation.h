#pragma once
// One attitude estimator: turns the fusion thread's inputs into a reference attitude.
//
// Frames: sensor ("_rel") x right, y up, z forward; earth ("_abs") x east, y up, z north. The
// reference attitude maps the sensor frame into the earth frame (its columns are the sensor's
// right, up and forward axes in earth coordinates). A level sensor at rest measures about
// (0, -9.81, 0); the earth-frame GNSS acceleration arrives with (0, 9.81, 0) added, pointing up.
// Rates rad/s, speeds m/s, tracks degrees true, times seconds of the fusion thread's clock.
//
// Only the fusion thread calls an estimator, one iteration at a time (the start-up setters under
// the fusion mutex): no locks, no threads. A null pointer means "no value this time"; every
// setter tolerates it. Nothing throws: refusal is calculateRotationMatrix returning false.
#include <vector3d.h>

#include <sstream>

#include "common/Matrix3x3.h"
#include "fusion/GPS_Filter.h"
#include "fusion/ISensor.h"

class IRotationEstimation {
public:
    virtual irr::core::vector3d<double> getAxisReliability() { return irr::core::vector3d<double>(0, 0, 0); }
    virtual void setDebugStream(std::stringstream* /*stream*/) {}
    // The gyro-integrated rotation from startTime to endTime in the sensor frame at startTime.
    virtual void setDeltaRotation(Matrix3x3* /*delta*/, double /*startTime*/, double /*endTime*/) {}
    virtual void setAverageAcc_abs(irr::core::vector3d<double>* /*acc*/, double /*startTime*/, double /*endTime*/) {}
    virtual void setAverageVel_abs(irr::core::vector3d<double>* /*velocity*/, double /*startTime*/,
                                   double /*endTime*/) {}
    virtual void setAverageGroundspeed(double* /*groundspeed*/, double /*newestTime*/, double /*previousTime*/) {}
    virtual void setTrueAirspeed(double* /*airspeed*/, double /*time*/) {}
    virtual void setAcc_rel(irr::core::vector3d<double>* /*acc*/, double /*time*/) {}
    virtual void setMag_rel(irr::core::vector3d<double>* /*mag*/, double /*time*/) {}
    virtual void setGyro_rel(irr::core::vector3d<double>* /*gyro*/, double /*time*/) {}
    virtual void setBluredAcc_rel(irr::core::vector3d<double>* /*acc*/, double /*time*/) {}
    virtual void setBluredMag_rel(irr::core::vector3d<double>* /*mag*/, double /*time*/) {}
    virtual void setBluredGyro_rel(irr::core::vector3d<double>* /*gyro*/, double /*time*/) {}
    virtual void setFallbackSpeed(double /*speed*/) {}
    virtual void setAverageGroundtrack(double* /*track*/, double /*newestTime*/, double /*previousTime*/) {}
    virtual void setGPSFilterResult(GPS_Filter::FilterResult /*result*/) {}
    virtual void setGPSFilterRating(GPS_Filter::QualityRating /*rating*/) {}
    virtual void setGPSSigmaOverT(double /*factor*/) {}
    virtual void setIterationTime(double /*time*/) {}
    // result arrives as the identity. True: fuse it now; false: do not use it this iteration.
    virtual bool calculateRotationMatrix(Matrix3x3& result) = 0;
    // Once per iteration after all setters, before any calculateRotationMatrix.
    virtual void calculateMultiPassConstants() {}
    virtual void setUserConvergenceParameter(double value) { userConvergenceParameter = value; }
    virtual double getConvergenceParameter() { return userConvergenceParameter; }
    // levels: 23 entries indexed by ISensorData::Type; Attitude, Heading and Acceleration arrive
    // preset to WRONG and the estimator overwrites them with what it can vouch for.
    virtual void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) = 0;
    virtual bool usableForGyroCalibration() { return false; }
    virtual void setCustomData(void* /*data*/) {}
    virtual void setHeadingRecommendation(bool /*useGroundVector*/, double /*magneticVariation*/) {}
    virtual ~IRotationEstimation() = default;

protected:
    double userConvergenceParameter = 0.0;
};
