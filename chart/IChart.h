#pragma once
// The chart database as its users see it.

#include "chart/IChartElementSource.h"

class IChartElementFactory;
class ITerrainSource;

class IChart : public IChartElementSource {
public:
    ~IChart() override = default;
    // Null while there is none.
    virtual ITerrainSource* getTerrainManager() = 0;
    // Elements of the installed chart data (0 without chart data).
    virtual int getStaticElementCount() = 0;
    // The user-made elements, with ids -1, -2, ... (none until the chart database keeps them).
    virtual int getCustomElementCount() { return 0; }
    virtual void deleteCustomChartElement(int /*id*/) {}
    // The factory of an element type, null for an unknown type.
    virtual IChartElementFactory* getChartElementFactory(int /*type*/) { return nullptr; }
};
