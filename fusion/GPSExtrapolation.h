#pragma once
// Between the fixes of a slow outside GNSS source, the position, ground speed and altitude
// predicted for the present moment: a smoothed velocity and an acceleration that fades to 85 %
// each second, from the last three fixes. It predicts only after three good fixes in a row.
#include <vector3d.h>

#include <array>
#include <cstddef>

#include "common/ChartPosition.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Position_Data.h"

class GPSExtrapolation {
public:
    GPSExtrapolation();

    // newFix true: takes the fix from gps and returns false. newFix false: writes the prediction
    // into gps (and position, groundSpeed, altitude where given) and returns true, or leaves
    // everything and returns false while fewer than three good fixes are in. A null gps: false.
    bool update(bool newFix, GPS_Data* gps, Position_Data* position, GroundSpeed_Data* groundSpeed,
                Altitude_Data* altitude);

    int getGoodFixCount() const { return goodFixes; }
    const irr::core::vector3d<double>& getAcceleration() const { return acceleration; }
    const irr::core::vector3d<double>& getSmoothedVelocity() const { return smoothedVelocity; }

    // The last n values of one quantity: the newest at the position, the one before at
    // position + 1 and so on (modulo n).
    template <class T, std::size_t N>
    struct Ring {
        std::array<T, N> values{};
        std::size_t position = 0;
        void push(const T& v) {
            position = position == 0 ? N - 1 : position - 1;
            values[position] = v;
        }
        const T& operator[](std::size_t age) const { return values[(position + age) % N]; }
    };

private:
    double lastFixTime;
    int goodFixes = 0;
    Ring<ChartPosition, 3> positions;
    Ring<double, 3> altitudes;
    Ring<double, 3> tracks;
    Ring<double, 3> speeds;
    Ring<double, 3> fixTimes;
    Ring<irr::core::vector3d<double>, 2> velocities;
    Ring<double, 2> sampleTimes;
    irr::core::vector3d<double> acceleration;
    irr::core::vector3d<double> smoothedVelocity;
    double lastSmoothingTime = 0;
    bool smoothingStarted = false;
    double smoothingRate = 2.3025850929940455;  // ln 10 per second
    double minimumSmoothingStep = 0.001;        // s
};
