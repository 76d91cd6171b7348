#pragma once
// The airport chart element. Stand-in until the element kinds land: it holds only what the
// destination search asks of an airport (elevation, heliport flag) besides its position and names.
#include <string>

#include "chart/IChartElement.h"

class AirportElement : public IChartElement {
public:
    // Feet above mean sea level; this value means unknown.
    static constexpr int unknownElevation = -6000;

    ChartPosition getPosition() override { return position; }
    Type getType() override { return AIRPORT; }
    std::string getIndicatedLabel(bool /*shortLabel*/, units::UnitConverter* /*converter*/) override {
        return ident.empty() ? name : (name.empty() ? ident : ident + " " + name);
    }
    int getTrieInsertionNameCount() override { return 2; }
    std::string getTrieInsertionName(int index) override { return index == 0 ? ident : name; }

    ChartPosition position;
    std::string ident;
    std::string name;
    int elevation = unknownElevation;
    // Any non-zero byte means set.
    unsigned char isHeliport = 0;
};
