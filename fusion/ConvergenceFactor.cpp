#include "fusion/ConvergenceFactor.h"

#include <algorithm>
#include <cmath>

void ConvergenceFactor::start(double now) {
    filter.update(1.0, now);
    lastForced = now - 2.0;
}

void ConvergenceFactor::calibrationChanged(double time) {
    active = false;
    lastCalibrationChange = time;
}

ConvergenceFactor::Step ConvergenceFactor::apply(double& convergence, double time,
                                                 const irr::core::vector3d<double>& jerk, double upY,
                                                 double groundSpeed, bool positionUsable) {
    Step step;
    if (!active) {
        if (time - lastCalibrationChange > 5.0) {
            active = true;
            filter.update(1.0, time);
        }
        step.filter = filter.value;
        return step;
    }
    step.applied = true;
    // The up part of the jerk is left out: climbs and bumps along the up axis do not tilt the
    // reference.
    step.jerk = std::sqrt(jerk.X * jerk.X + jerk.Z * jerk.Z);
    double f = 1.0 - (step.jerk - 0.34241621434420827) * 1.4611012889902677;
    f = f < 0.0 ? 0.0 : std::min(f, 1.0);
    // Tilted by more than 12 degrees at flying speed: the jerk of a turn is no jolt.
    if (upY < 0.9781476007281199 && groundSpeed >= 30.0 && positionUsable) {
        step.forced = true;
        lastForced = time;
        f = 1.0;
    } else if (time - lastForced < 2.0) {
        step.forced = true;
        f = 1.0;
    }
    if (f < minimum) {
        minimum = f;
        minimumTime = time;
    } else {
        f = time - minimumTime > 2.0 ? 1.0 : minimum;
    }
    if (filter.value < 0.5) minimum = std::min(1.0, std::max(0.5, minimum * 1.1));
    filter.update(minimum, time);
    convergence = 1.0 - (1.0 - convergence) * minimum;
    step.factor = minimum;
    step.filter = filter.value;
    minimum = f;
    return step;
}
