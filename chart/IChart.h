#pragma once
// The chart database as its users see it.

#include "chart/IChartElementSource.h"

class TerrainManager;

class IChart : public IChartElementSource {
public:
    ~IChart() override = default;
    // Null while there is none.
    virtual TerrainManager* getTerrainManager() = 0;
    // Elements of the installed chart data (0 without chart data).
    virtual int getStaticElementCount() = 0;
};
