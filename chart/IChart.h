#pragma once
// The chart database as its users see it.

#include "chart/IChartElementSource.h"

class ITerrainSource;

class IChart : public IChartElementSource {
public:
    ~IChart() override = default;
    // Null while there is none.
    virtual ITerrainSource* getTerrainManager() = 0;
    // Elements of the installed chart data (0 without chart data).
    virtual int getStaticElementCount() = 0;
};
