#pragma once
// How a receiving sensor judges its latest record by the record's age: fresh while the age stays
// within the sensor's silence time, silent after it. Every sensor keeps its own silence time and
// its own boundary, that is whether a record exactly as old as the silence time is still fresh.
// Ages and silence times are in whatever unit the sensor counts (milliseconds, seconds).
#include <array>
#include <cstdint>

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

// The silence after which a sensor without a time-out of its own stops counting data as current,
// milliseconds: a fix may come only once a second, so a position is given one more second than
// an attitude.
constexpr double kAttitudeSilenceMs = 2000.0;
constexpr double kPositionSilenceMs = 3000.0;
// The types a GNSS fix brings: fix, position, altitude, ground speed and vertical speed.
bool isFixType(ISensorData::Type type);
// By type, with the boundary of the sensors' link time-outs: position silence for the fix types,
// attitude silence for the rest.
Freshness statedFreshness(ISensorData::Type type);

// When a sensor last received data of each type (getMilliSecs()), for the question whether its
// record of the type stands for the present: received at all, and not longer ago than the
// sensor's silence time. A copyable value, so an engine can hand it over with its records.
class DataReceipts {
public:
    // Data of the type arrived at `ms` (getMilliSecs()); types outside 0..22 are ignored.
    void mark(ISensorData::Type type, uint64_t ms);
    // ... now.
    void mark(ISensorData::Type type);
    // Nothing received any more.
    void clear();
    bool received(ISensorData::Type type) const;
    // Received, and the latest is not older now than the rule allows (a receipt stamped after
    // now by another thread counts as just received).
    bool isCurrent(ISensorData::Type type, const Freshness& rule) const;
    bool isCurrent(ISensorData::Type type) const { return isCurrent(type, statedFreshness(type)); }
    // ... by a link's own time-out (an age equal to it is silent, as the links count their silence).
    bool isCurrentWithin(ISensorData::Type type, double timeoutMs) const {
        return isCurrent(type, Freshness(timeoutMs, Freshness::Boundary::FreshBelowLimit));
    }

private:
    std::array<bool, ISensorData::TYPE_COUNT> seen{};
    std::array<uint64_t, ISensorData::TYPE_COUNT> lastMs{};
};
