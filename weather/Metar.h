#pragma once
// The two METAR/TAF reports: a METAR (the current observation of a station) with the summary
// the map's station weather symbols draw from, and a TAF (the station's forecast).
#include <list>
#include <string>
#include <utility>

#include "weather/AMetarTafBase.h"
#include "weather/MetarTafParsers.h"

// What a station's weather symbol shows.
struct SkyCondition {
    Ceiling::Type ceilingType = Ceiling::SKY_CLEAR;
    int ceilingHeight = 1000000000;  // feet; 1000000000: no height known, -1: a clear-sky group
    float windDirection = 0.f;       // degrees, of the last wind group with a fixed direction
    float windSpeed = 0.f;           // knots
    bool isNight = false;
    bool lowVisibility = false;
    bool heavyPrecipitation = false;
    bool freezing = false;
    bool rain = false;
    bool snow = false;
    bool thunderstorm = false;
};

class Metar : public AMetarTafBase {
public:
    explicit Metar(const std::list<std::list<std::string>>& lines) : AMetarTafBase(lines) {}
    explicit Metar(std::list<std::list<std::string>>&& lines) : AMetarTafBase(std::move(lines)) {}

    Type getType() const override { return METAR; }
    IChartElementReport* newCopy() const override;

    // The report's summary, computed on the first call (longitude, degrees east, places the issue
    // time in the station's day then) and kept: later calls return it unchanged.
    SkyCondition& getSkyCondition(double longitude);

    SkyCondition skyCondition;
    bool skyConditionPending = true;

private:
    Metar(const Metar& other) = default;
};

class Taf : public AMetarTafBase {
public:
    explicit Taf(const std::list<std::list<std::string>>& lines) : AMetarTafBase(lines) {}
    explicit Taf(std::list<std::list<std::string>>&& lines) : AMetarTafBase(std::move(lines)) {}

    Type getType() const override { return TAF; }
    IChartElementReport* newCopy() const override;

private:
    Taf(const Taf& other) = default;
};
