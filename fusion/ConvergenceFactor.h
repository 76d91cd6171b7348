#pragma once
// The convergence factor of the fusion step: how much of the estimators' pull towards their
// reference attitude the step keeps. A jolt (the blurred jerk across the up axis) makes the
// reference unreliable and lowers the factor for a while; a tilted aircraft in flight with a
// usable position forces the normal pull for 2 s; the factor then recovers through a slow filter.
// A calibration change switches the factor off for 5 s, during which the estimators' convergence
// is taken as it comes. Owned by the fusion thread; pure arithmetic on the cycle's inputs.
#include <irrlicht.h>

#include "fusion/EfficientLowPassFilter.h"

class ConvergenceFactor {
public:
    // What one cycle did, for the thread's debug lines.
    struct Step {
        bool applied = false;  // false while the factor is off after a calibration change
        bool forced = false;   // normal convergence forced (tilted in flight, or within 2 s of it)
        double jerk = 0.0;     // the jerk across the up axis
        double factor = 1.0;   // the factor the convergence was scaled with
        double filter = 1.0;   // the factor filter's value
    };

    // At the thread's start: the filter starts at 1 and no forced convergence is pending.
    void start(double now);
    // The calibration matrix or bias changed at time: the factor is off for the next 5 s.
    void calibrationChanged(double time);
    // convergence: the fraction of the deviation kept per second as the estimators gave it,
    // changed in place; jerk: the blurred jerk of the accelerometer in the sensor frame (y up);
    // upY: the y component of the integrated attitude's up vector; groundSpeed in knots.
    Step apply(double& convergence, double time, const irr::core::vector3d<double>& jerk, double upY,
               double groundSpeed, bool positionUsable);

    bool isActive() const { return active; }
    double getFilterValue() const { return filter.value; }

private:
    EfficientLowPassFilter<double, double> filter{0.02558427881104495, 0.001, 1.0};
    bool active = true;
    double minimum = 1.0;
    double minimumTime = 0.0;
    double lastForced = 0.0;
    double lastCalibrationChange = 0.0;
};
