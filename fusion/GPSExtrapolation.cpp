/*
 * Dead-reckons position, height and ground speed between GNSS fixes. Each new fix goes into short
 * histories, from which a smoothed velocity and an acceleration are derived; calls without a new
 * fix project the newest stored fix forward with them. Projection always starts from the stored
 * fix, so overwriting the caller's data does not accumulate error.
 */
#include "fusion/GPSExtrapolation.h"

#include <cmath>

#include "common/UnitConstants.h"
#include "common/mathUtils.h"
#include "common/timing.h"

namespace {

using vec = irr::core::vector3d<double>;

// The modelled acceleration falls to 85 % each second: k = -ln 0.85.
constexpr double kDecay = 0.16251892949777494;

}  // namespace

// Starting all times at the present keeps the first differences to the time since construction.
GPSExtrapolation::GPSExtrapolation() : lastFixTime(getSecs()) {
    for (double& t : fixTimes.values) t = lastFixTime;
    for (double& t : sampleTimes.values) t = lastFixTime;
}

// Returns true only when extrapolated values were written; a new fix is stored and left untouched.
// The last three pointers may be null.
bool GPSExtrapolation::update(bool newFix, GPS_Data* gps, Position_Data* position, GroundSpeed_Data* groundSpeed,
                              Altitude_Data* altitude) {
    if (!gps) return false;
    const double now = getSecs();
    if (newFix) {
        lastFixTime = now;
        // A missing track is tolerated only above a ground speed of 5.
        const bool good = !(gps->pdop >= 5.0) && gps->fixQuality != 0 && static_cast<uint32_t>(gps->satellites) > 3 &&
                          gps->status != 0 && gps->altitudeAvail && gps->positionAvail &&
                          (gps->trackAvail || gps->groundSpeed > 5.0);
        // Counts consecutive good fixes up to 3; one bad fix resets it, though its values still
        // enter the histories.
        goodFixes = good ? (goodFixes < 3 ? goodFixes + 1 : 3) : 0;
        positions.push(ChartPosition{gps->longitude, gps->latitude});
        altitudes.push(gps->altitude);
        tracks.push(gps->groundTrack);
        speeds.push(gps->groundSpeed);
        fixTimes.push(now);

        const double v = gps->groundSpeed * kMetresPerSecondPerKnot;
        const double track = gps->groundTrack / kDegreesPerRadian;
        const double span = fixTimes[0] - fixTimes[1];
        // Axes are X east, Y up, Z north.
        const vec sample(v * std::sin(track), span != 0 ? (altitudes[0] - altitudes[1]) / span : 0.0,
                         v * std::cos(track));
        const double sampleTime = (fixTimes[1] + fixTimes[2]) / 2.0;
        sampleTimes.push(sampleTime);
        if (!smoothingStarted) {
            smoothedVelocity = sample;
            lastSmoothingTime = sampleTime;
            smoothingStarted = true;
        } else if (sampleTime - lastSmoothingTime > minimumSmoothingStep) {
            // The weight follows the elapsed time, so irregular fix intervals smooth consistently.
            const double a = std::exp(-smoothingRate * (sampleTime - lastSmoothingTime));
            smoothedVelocity = sample * (1.0 - a) + smoothedVelocity * a;
            lastSmoothingTime = sampleTime;
        }
        velocities.push(smoothedVelocity);
        const double dt = sampleTimes[0] - sampleTimes[1];
        // If smoothing was skipped, both velocities are equal and the acceleration is zero.
        acceleration = dt != 0 ? (velocities[0] - velocities[1]) / dt : vec(0, 0, 0);
        return false;
    }
    if (goodFixes != 3) return false;
    const double dt = now - lastFixTime;
    const double fade = 1.0 - std::exp(-kDecay * dt);
    const vec& V = velocities[0];
    // Integrates the decaying acceleration twice: after 1 s fade is 0.15, adding about 0.474 times
    // the acceleration, against 0.5 without decay.
    const vec displacement = V * dt + acceleration * (dt / kDecay - fade / (kDecay * kDecay));
    ChartPosition p = Vector3df642ChartPosition(positions[0], vec(displacement.X, 0.0, displacement.Z));
    // The projection counts longitudes from its window's west edge; the fix keeps the receivers'
    // east-positive range.
    p.longitude = wrapLongitude(p.longitude);
    const double height = altitudes[0] + displacement.Y;
    const vec velocityNow = V + acceleration * (fade / kDecay);
    const double speed =
        std::sqrt(velocityNow.X * velocityNow.X + velocityNow.Z * velocityNow.Z) / kMetresPerSecondPerKnot;
    const auto t = static_cast<uint32_t>(getMilliSecs());
    gps->timeStamp = t;
    gps->latitude = p.latitude;
    gps->longitude = p.longitude;
    gps->altitude = height;
    if (position) {
        position->longitude = p.longitude;
        position->latitude = p.latitude;
        position->timeStamp = t;
    }
    if (groundSpeed) {
        groundSpeed->groundSpeed = speed;
        groundSpeed->timeStamp = t;
    }
    if (altitude) {
        altitude->altitude = height;
        altitude->timeStamp = t;
    }
    return true;
}
