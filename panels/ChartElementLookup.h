#pragma once
// The chart lookup the layers below the chart use: the panel manager's current chart container.
#include "core/IChartElementLookup.h"

class Context;

class PanelChartElementLookup : public IChartElementLookup {
public:
    explicit PanelChartElementLookup(Context* context) : context(context) {}

    int getStaticElementCount() override;
    bool getElementPosition(int id, ChartPosition& position) override;
    bool findClosestAirport(ChartPosition position, NearbyAirport& airport) override;

private:
    Context* context;
};
