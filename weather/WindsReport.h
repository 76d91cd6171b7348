#pragma once
// The winds and temperatures aloft of one station from the FIS-B "WINDS" text product: a row of
// altitudes after "FT", then one group per altitude (direction, speed, temperature), decoded once
// into a table by altitude.
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "weather/IChartElementReport.h"

class WindsReport : public IChartElementReport {
public:
    struct WindVector {
        int16_t direction = 0;    // degrees; -1000: no wind vector
        int8_t temperature = 0;   // degrees Celsius; -125: none
        uint8_t speed = 0;        // knots
    };

    // The product's tokens: "WINDS", the station, DDHHMMZ, "FT", n altitudes, n groups. Defects
    // make the report invalid (lines on standard error); an invalid report shows nothing.
    explicit WindsReport(const std::list<std::string>& tokens);

    std::string calcHTITranslation(bool raw) const override;
    std::string calcAMLTranslation(const std::string& textAttributes, bool raw) const override;
    Type getType() const override { return WINDS; }
    IChartElementReport* newCopy() const override { return new WindsReport(*this); }

    std::map<int, WindVector> windVectors;  // by altitude in feet, ascending
    int issueDay = 0, issueHour = 0, issueMinute = 0;
    std::string reportText;
    bool valid = false;

private:
    WindsReport(const WindsReport&) = default;
    std::string decodedLine(int altitude, const WindVector& wind) const;
    std::string heading() const;
};
