#pragma once
// How a receiving sensor judges its latest record by the record's age: fresh while the age stays
// within the sensor's silence time, silent after it. Every sensor keeps its own silence time and
// its own boundary, that is whether a record exactly as old as the silence time is still fresh.
// Ages and silence times are in whatever unit the sensor counts (milliseconds, seconds).
#include "fusion/ISensor.h"

class Freshness {
public:
    enum class Boundary {
        FreshBelowLimit,  // an age equal to the silence time is silent
        FreshUpToLimit,   // an age equal to the silence time is still fresh
    };

    constexpr Freshness(double silence, Boundary boundary) : silence(silence), boundary(boundary) {}

    // An age that is not a number is never fresh.
    constexpr bool isFresh(double age) const {
        return boundary == Boundary::FreshUpToLimit ? age <= silence : age < silence;
    }
    // The warning the age implies: the record's own level while it is fresh, WRONG once silent.
    constexpr ISensor::WarningLevel warning(double age, ISensor::WarningLevel level) const {
        return isFresh(age) ? level : ISensor::WRONG;
    }

private:
    double silence;
    Boundary boundary;
};
