#pragma once
// The GNSS fixes on their way into the fusion engine: a Gaussian low-pass over the last three
// sigma seconds of fixes, and a plausibility filter that holds back a fix whose motion does not
// fit what the accelerometer measured.
#include <vector3d.h>

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "fusion/GPS_Data.h"
#include "fusion/SampleList.h"

// One fix in the low-pass window.
struct FilteredGPSData {
    FilteredGPSData() = default;
    FilteredGPSData(uint32_t timeStamp, double longitude, double latitude, double altitude, double eastVelocity,
                    double northVelocity)
        : timeStamp(timeStamp),
          longitude(longitude),
          latitude(latitude),
          altitude(altitude),
          eastVelocity(eastVelocity),
          northVelocity(northVelocity) {}

    uint32_t timeStamp = 0;    // ms
    double longitude = 0;      // degrees
    double latitude = 0;       // degrees
    double altitude = 0;       // m
    double eastVelocity = 0;   // kt
    double northVelocity = 0;  // kt
};

// Replaces position, altitude, ground speed and track of the newest fix by Gaussian-weighted
// means over the fixes of the last 3 sigma seconds, the newest weighing most. Positions are
// averaged as unit vectors and velocities as east and north parts, so the means hold across the
// 0/360° track and the 180° meridian.
class GPSLowPassFilter {
public:
    explicit GPSLowPassFilter(double sigma);

    // Takes the fix into the window (a repeated time stamp changes nothing, one running back
    // restarts the window) and returns the filtered record.
    GPS_Data filter(GPS_Data* input);
    // Takes the newest fix back out (a fix the plausibility filter rejected); an emptied window
    // keeps the last values with time stamp 0, so the next fix is always taken.
    GPS_Data popLast();
    void recalculateLowPass();

    const std::deque<FilteredGPSData>& getWindow() const { return window; }
    uint32_t getWindowLength() const { return windowLength; }

private:
    std::deque<FilteredGPSData> window;  // oldest first
    double sigma;
    uint32_t windowLength;  // ms
    GPS_Data current;
};

// Moves the fix's time stamp and time of day on by ms; the date stays.
void extrapolateTime(GPS_Data& output, const GPS_Data& input, unsigned ms);

class IGPS_Subfilter;

// Decides whether a new fix is plausible against the chain of subfilters. After 3.5 s without an
// accepted fix the tests are reset and the fix is taken, so the GNSS is never locked out.
class GPS_Filter {
public:
    enum FilterResult { ACCEPTED = 0, SAME_SAMPLE = 1, REJECTED = 2 };
    enum QualityRating { QUALITY_BAD = 0, QUALITY_MEDIUM = 1, QUALITY_GOOD = 2 };

    GPS_Filter() = default;
    ~GPS_Filter();
    GPS_Filter(const GPS_Filter&) = delete;
    GPS_Filter& operator=(const GPS_Filter&) = delete;

    // The filter owns the subfilter from now on.
    void addSubFilter(IGPS_Subfilter* subfilter);
    // time: seconds on the clock the subfilters' other inputs use.
    FilterResult filter(GPS_Data* fix, double time);
    GPS_Data* getCurrentData() { return currentFix.get(); }
    void reset();
    // The lowest rating of the subfilters; good without any.
    QualityRating getGPSQualityRating();

private:
    std::unique_ptr<GPS_Data> currentFix;
    uint32_t acceptClock = 0;  // getMilliSecs of the last tested acceptance
    uint32_t lastRejectedTimeStamp = 0;
    std::vector<IGPS_Subfilter*> subfilters;
};

class IGPS_Subfilter {
public:
    virtual bool accept(double time, GPS_Data* fix) = 0;
    virtual void reset() = 0;
    virtual ~IGPS_Subfilter() = default;
    virtual GPS_Filter::QualityRating getGPSQualityRating() = 0;
};

// The last two accepted positions of a subfilter, and the local vectors they give.
struct GPSFixHistory {
    std::unique_ptr<std::pair<double, double>> previous, beforePrevious;  // (longitude, latitude)
    double previousAltitude = 0, beforePreviousAltitude = 0;              // m
    double previousTime = 0, beforePreviousTime = 0;                      // s

    bool complete() const { return previous && beforePrevious; }
    void shift(double time, const GPS_Data* fix);
    void clear();
    // The acceleration (m/s², x east, y up, z north) that the fix and the two before imply;
    // false when the times are too close to tell.
    bool acceleration(double time, const GPS_Data* fix, irr::core::vector3d<double>& out) const;
};

// Compares the length of the specific force that three successive fixes imply with the
// accelerometer's over the same interval; the allowed difference falls with the square of the
// fix period.
class Extended_Acceleration_Subfilter : public IGPS_Subfilter {
public:
    // limit: 9.81 x the sensor setting MaxAcc.
    explicit Extended_Acceleration_Subfilter(double limit);

    // An accelerometer sample (sensor frame, m/s²) at a time on the clock of accept's times.
    void setRelativeAcceleration(irr::core::vector3d<double> acceleration, double time);
    bool accept(double time, GPS_Data* fix) override;
    void reset() override;
    GPS_Filter::QualityRating getGPSQualityRating() override { return rating; }

private:
    GPS_Filter::QualityRating rating = GPS_Filter::QUALITY_GOOD;
    double limit;
    GPSFixHistory history;
    std::list<std::pair<irr::core::vector3d<double>, double>> imu;  // oldest first
    SampleList<irr::core::vector3d<double>, double> specificForce;
    std::unique_ptr<irr::core::vector3d<double>> previousDirection;
    double previousDirectionTime = 0;
    double previousCallTime = 0;
};

// Bounds the GNSS-derived acceleration itself, and refuses a fix that turns it round.
class Acceleration_Subfilter : public IGPS_Subfilter {
public:
    Acceleration_Subfilter(double maxAcceleration, double maxVerticalAcceleration);

    bool accept(double time, GPS_Data* fix) override;
    void reset() override;
    GPS_Filter::QualityRating getGPSQualityRating() override { return rating; }

private:
    GPS_Filter::QualityRating rating = GPS_Filter::QUALITY_GOOD;
    double maxAcceleration, maxVerticalAcceleration;
    GPSFixHistory history;
    irr::core::vector3d<double> previousAcceleration;
    bool hasPreviousAcceleration = false;
};
