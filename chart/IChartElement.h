#pragma once
// One element of the chart database.
#include <string>

#include "common/ChartPosition.h"

namespace units {
class UnitConverter;
}

class IChartElement {
public:
    // Indexes the factory and renderer tables of the Context.
    enum Type {
        AIRSPACE = 0,
        AIRWAY_SEGMENT = 1,
        OBSTRUCTION = 2,
        WAYPOINT = 3,
        MARK = 4,
        NDB = 5,
        VOR = 6,
        AIRPORT = 7,
        GROUNDGEOMETRY = 8,
        POI = 9,
        INVALID = 10
    };
    virtual ~IChartElement() = default;
    // The reference position; all distances to the element are measured to it.
    virtual ChartPosition getPosition() = 0;
    // The answers below are those of an element without data until the element kinds land.
    virtual Type getType() { return INVALID; }
    // The label shown for the element in lists and on the map.
    virtual std::string getIndicatedLabel(bool /*shortLabel*/, units::UnitConverter* /*converter*/) { return ""; }
    // The names under which the name search finds the element.
    virtual int getTrieInsertionNameCount() { return 0; }
    virtual std::string getTrieInsertionName(int /*index*/) { return ""; }
};
