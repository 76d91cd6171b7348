#include "chart/ExtendedChart.h"

// Placeholder until the chart database lands: holds no elements and no terrain yet.

ExtendedChart::ExtendedChart(Context* context, bool startup, IProgressCallback* progress, int elementCapacity,
                             int textureCapacity)
    : context(context) {}

ExtendedChart::~ExtendedChart() = default;

ITerrainSource* ExtendedChart::getTerrainManager() {
    return terrainManager;
}

IChartElement* ExtendedChart::getChartElement(int /*id*/) {
    return nullptr;
}

int ExtendedChart::getStaticElementCount() {
    return 0;
}

void ExtendedChart::OnMustFreeMemory() {}
