#pragma once
// The chart database as the layers below the chart see it: the panel manager's chart container,
// reached through the implementation the application registers.
#include <string>

#include "common/ChartPosition.h"

// An airport as the logbook names it.
struct NearbyAirport {
    std::string identifier;  // UTF-8
    std::string name;        // UTF-8
    int elevationFeet = -6000;  // -6000: not known
};

class IChartElementLookup {
public:
    virtual ~IChartElementLookup() = default;
    // Elements of the installed chart data; 0 without chart data or before the chart is loaded.
    virtual int getStaticElementCount() = 0;
    // The reference position of the chart element with the id; false when there is no such
    // element.
    virtual bool getElementPosition(int id, ChartPosition& position) = 0;
    // The airport nearest to the position within 6 NM (airports only); false when there is none.
    virtual bool findClosestAirport(ChartPosition /*position*/, NearbyAirport& /*airport*/) { return false; }
};
