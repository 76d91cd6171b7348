#include "chart/ExtendedChart.h"

#include "core/Context.h"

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

IChartElementFactory* ExtendedChart::getChartElementFactory(int type) {
    if (context == nullptr || type < 0 || type >= Context::chartElementTypeCount) return nullptr;
    return context->getChartElementFactories()[type];
}
