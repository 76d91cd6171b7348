/*
 * Declares three estimators that share one interface, and a factory for each. Inputs arrive
 * through the setters and are merely stored or blurred there; calculateRotationMatrix combines
 * them on request. What is kept between calls differs: type 1 holds sample histories and two
 * blurred series, type 3 just the latest values, type 5 the last two entries of each GNSS
 * quantity. The GPS filter result starts as REJECTED in all three and gates their return value.
 */
#pragma once
// Attitude from the GNSS acceleration and the accelerometer at speeds where the nose points along
// the ground track: the sensor's up direction (the negated measured acceleration) is turned onto
// the earth-frame specific force and its forward axis onto the track. Type 1 blurs both at the
// GNSS rate and carries the result to the present with the gyro; type 3 takes the inputs as
// they come; type 5 differences the two newest fixes itself.
#include "fusion/SampleList.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

// Work is split by rate: setAcc_rel and setDeltaRotation collect samples, setAverageAcc_abs closes
// one GNSS interval and retunes the blur, and calculateRotationMatrix reads the blurred pair. The
// acceleration samples of an interval must therefore be in before its setAverageAcc_abs call,
// which uses them up.
class Gps_and_Acc_at_high_velocities_RotationEstimation : public IRotationEstimation {
public:
    Gps_and_Acc_at_high_velocities_RotationEstimation();
    ~Gps_and_Acc_at_high_velocities_RotationEstimation() override;
    // Copying is ruled out because the destructor deletes the two blur lists; a copy would delete
    // them a second time.
    Gps_and_Acc_at_high_velocities_RotationEstimation(const Gps_and_Acc_at_high_velocities_RotationEstimation&) =
        delete;
    Gps_and_Acc_at_high_velocities_RotationEstimation& operator=(
        const Gps_and_Acc_at_high_velocities_RotationEstimation&) = delete;

    irr::core::vector3d<double> getAxisReliability() override;
    void setDeltaRotation(Matrix3x3* delta, double startTime, double endTime) override;
    void setAverageAcc_abs(irr::core::vector3d<double>* acc, double startTime, double endTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setGPSFilterResult(GPS_Filter::FilterResult result) override { gpsFilterResult = result; }
    void setGPSSigmaOverT(double factor) override;
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

    // For tests: the GNSS interval bookkeeping.
    double getMeanGpsInterval() const { return meanGpsInterval; }
    // i must be 0 to 3, with no check; 0 is the newest.
    double getGpsMidTime(int i) const { return gpsMidTimes[i]; }
    double getGpsSigmaOverT() const { return gpsSigmaOverT; }
    // The reference is valid only as long as the estimator lives.
    const SampleList<irr::core::vector3d<double>, double>& getAbsAccBlur() const { return *absAccBlur; }

private:
    estimators::AccHistory accSamples;
    bool accReceived = false;
    // Owned: created in the constructor, deleted in the destructor. Entries match those of
    // relAccBlur in time.
    SampleList<irr::core::vector3d<double>, double>* absAccBlur;
    SampleList<irr::core::vector3d<double>, double>* relAccBlur;
    double gpsMidTimes[4] = {0, 0, 0, 0};  // newest first
    bool gpsMidTimesFilled = false;
    // Mean of the last three intervals in seconds; 1 is also what the first setAverageAcc_abs
    // works out.
    double meanGpsInterval = 1;
    // Always meanGpsInterval times gpsSigmaOverT when recomputed; the start value is 1 * 3.
    double gpsBlurSigma = 3;
    double gpsSigmaOverT = 3;
    double groundtrack = 0;
    GPS_Filter::FilterResult gpsFilterResult = GPS_Filter::REJECTED;
    DeltaRotationList deltaRotations{10.0};
};

// Keeps no history and ignores the time arguments of its setters, so the result is only as current
// and as smooth as the values passed in. The caller has to supply accelerations that belong to
// about the same moment.
class GPSAccHighVelNoBlur_RotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override;
    void setAverageAcc_abs(irr::core::vector3d<double>* acc, double startTime, double endTime) override;
    // Raw samples are not used: the fusion engine's blurred acceleration stands for them.
    void setAcc_rel(irr::core::vector3d<double>* /*acc*/, double /*time*/) override {}
    void setBluredAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setGPSFilterResult(GPS_Filter::FilterResult result) override { gpsFilterResult = result; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

private:
    irr::core::vector3d<double> bluredAcc{0, -9.81, 0};
    // Starts at 0 although bluredAcc has a length of 9.81, which marks that nothing was measured
    // yet.
    double bluredAccLength = 0;
    bool accReceived = false;
    irr::core::vector3d<double> absAcc{0, 9.81, 0};
    double groundtrack = 0;
    GPS_Filter::FilterResult gpsFilterResult = GPS_Filter::REJECTED;
};

// Needs groundspeed, track and vertical speed from two fixes plus the raw accelerations between
// them. It refuses when the two times are 0.01 s apart or less, or when no average can be formed.
class GPSAccHighVelLowSD_RotationEstimation : public IRotationEstimation {
public:
    irr::core::vector3d<double> getAxisReliability() override;
    void setAverageVel_abs(irr::core::vector3d<double>* velocity, double startTime, double endTime) override;
    void setAverageGroundspeed(double* groundspeed, double newestTime, double previousTime) override;
    void setAcc_rel(irr::core::vector3d<double>* acc, double time) override;
    void setAverageGroundtrack(double* track, double newestTime, double previousTime) override;
    void setGPSFilterResult(GPS_Filter::FilterResult result) override { gpsFilterResult = result; }
    bool calculateRotationMatrix(Matrix3x3& result) override;
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel gpsLevel) override;
    bool usableForGyroCalibration() override { return true; }

private:
    // Two (value, time) entries, newest first.
    struct Ring {
        double value[2] = {0, 0};
        // Equal start times make calculateRotationMatrix return false before the first push.
        double time[2] = {0, 0};
        void push(double v, double firstTime, double t) {
            // Drops an entry that begins before the stored time; 0.0001 s allows for rounding.
            // After fixes at 9 and 10 the stored time is 9.5, so an entry with firstTime 9.4 is
            // ignored and one with 10 shifts the ring.
            if (firstTime < time[0] - 0.0001) return;
            value[1] = value[0];
            time[1] = time[0];
            value[0] = v;
            time[0] = t;
        }
    };
    estimators::AccHistory accSamples;
    bool accReceived = false;
    // Filled independently but read by index, with the times of groundspeedRing used for all
    // three, so the setters must be called for the same fixes.
    Ring groundspeedRing, groundtrackRing, verticalSpeedRing;
    GPS_Filter::FilterResult gpsFilterResult = GPS_Filter::REJECTED;
};

// create() returns a plain new object that the caller must delete; this works through the base
// pointer because IRotationEstimation has a virtual destructor. The same holds for the two
// factories below.
class Gps_and_Acc_at_high_velocities_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new Gps_and_Acc_at_high_velocities_RotationEstimation(); }
    std::string getName() override { return "gps+acc at high velocities"; }
    Type getType() override { return GPS_AND_ACC_AT_HIGH_VELOCITIES; }
};

class GPSAccHighVelNoBlur_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new GPSAccHighVelNoBlur_RotationEstimation(); }
    std::string getName() override { return "unblured gps+acc at high velocities"; }
    Type getType() override { return GPS_ACC_HIGH_VEL_NO_BLUR; }
};

// Each create() starts with its own empty rings and history, so instances share no state.
class GPSAccHighVelLowSD_RotationEstimationFactory : public IRotationEstimationFactory {
public:
    IRotationEstimation* create() override { return new GPSAccHighVelLowSD_RotationEstimation(); }
    std::string getName() override { return "gps+acc at high velocities (low standard deviation)"; }
    Type getType() override { return GPS_ACC_HIGH_VEL_LOW_SD; }
};
