#pragma once
// A METAR: the current observation of a station, kept as its lines of tokens, and the summary
// the map's station weather symbols draw from.
#include <list>
#include <string>

#include "weather/IChartElementReport.h"

// Cloud cover of a layer.
struct Ceiling {
    enum Type : int { SKY_CLEAR = 0, FEW = 1, SCATTERED = 2, BROKEN = 3, OVERCAST = 4 };
};

// What a station's weather symbol shows.
struct SkyCondition {
    Ceiling::Type ceilingType = Ceiling::SKY_CLEAR;
    int ceilingHeight = 1000000000;  // feet; 1000000000: no height known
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

class Metar : public IChartElementReport {
public:
    explicit Metar(const std::list<std::list<std::string>>& lines) : lines(lines) {}

    std::string calcHTITranslation(bool raw) const override;
    std::string calcAMLTranslation(const std::string& textAttributes, bool raw) const override;
    Type getType() const override { return METAR; }
    IChartElementReport* newCopy() const override;

    // The report's summary; longitude (degrees east) places the issue time in the station's
    // day. Reading the summary from the report's groups comes with the report parsers: until
    // then it is whatever was stored in skyCondition.
    SkyCondition& getSkyCondition(double longitude);

    std::list<std::list<std::string>> lines;
    SkyCondition skyCondition;
    bool skyConditionPending = true;
};
