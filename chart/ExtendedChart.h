#pragma once
// The panel manager's chart container.
#include "chart/IChart.h"

class Context;
class IProgressCallback;

class ExtendedChart : public IChart {
public:
    // startup: true when the application starts, false when the chart is created again later.
    ExtendedChart(Context* context, bool startup, IProgressCallback* progress, int elementCapacity,
                  int textureCapacity);
    ~ExtendedChart() override;

    ITerrainSource* getTerrainManager() override;
    IChartElement* getChartElement(int id) override;
    int getStaticElementCount() override;
    IChartElementFactory* getChartElementFactory(int type) override;
    // Drops what can be loaded again (low memory).
    void OnMustFreeMemory();

private:
    Context* context;
    ITerrainSource* terrainManager = nullptr;
};
