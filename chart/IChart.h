#pragma once
// The chart database as its users see it.

#include <list>
#include <string>

#include "chart/IChartElementSource.h"
#include "common/ChartPosition.h"

class ITerrainSource;

class IChart : public IChartElementSource {
public:
    ~IChart() override = default;
    // Null while there is none.
    virtual ITerrainSource* getTerrainManager() = 0;
    // Elements of the installed chart data (0 without chart data).
    virtual int getStaticElementCount() = 0;
    // Ids of the elements within radiusNM nautical miles of centre (only airports with
    // airportsOnly; nearest first with sortByDistance). Empty until the chart database lands.
    virtual std::list<int> findChartElementsInVicinity(ChartPosition centre, double radiusNM, bool airportsOnly,
                                                       bool sortByDistance) {
        return {};
    }
    // Ids of at most maximum elements whose search names begin with the query (upper case).
    // Empty until the chart database lands.
    virtual std::list<int> getMatchingChartElements(std::string query, int maximum) { return {}; }
};
