#pragma once
// Hands out chart elements by id and answers the area queries over the world-wide area tree.
// A source supplies getChartElement and getArea; the queries reach the data only through them.
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "chart/area/AreaQueries.h"
#include "common/ChartPosition.h"

class IArea;
class IChartElement;

class IChartElementSource {
public:
    // One element found by the corridor query, in metres: along the axis and straight from the
    // corridor's start, and off the axis. The area library's own record, so the query fills the
    // caller's map directly.
    using CorridorDistances = AreaCorridorDistances;

    // The element with that id, or null; the source keeps ownership.
    virtual IChartElement* getChartElement(int id) = 0;
    // The area with that index (0 to 431575), or null; the source keeps ownership.
    virtual IArea* getArea(int index) = 0;
    virtual std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool airportsOnly,
                                                       bool sortByDistance);
    virtual void findChartElementsInCartesianCorridor(std::map<int, CorridorDistances>& out, const ChartPosition& from,
                                                      const ChartPosition& to, double widthNM,
                                                      const std::function<bool(int, unsigned char*)>& filter);
    virtual std::list<int> getBestFittingAreaList(ChartPosition nw, ChartPosition se, double factor);
    virtual std::list<int> getOverlappingLeafes(ChartPosition nw, ChartPosition se);
    virtual std::list<int> getLeafesFromAreaList(const std::list<int>& areas);
    virtual void getLeafesFromAreaList(std::list<int>& out, const std::vector<int>& areas);
    virtual ~IChartElementSource() = default;
};
