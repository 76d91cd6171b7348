#pragma once
// The chart lookup the layers below the chart use: the panel manager's current chart container.
#include "core/IChartElementLookup.h"

class Context;
class ExtendedChart;

// The airport nearest to the position within 6 NM of that chart (airports only); false when there
// is none. What the lookup answers for the current chart.
bool findClosestAirportOnChart(ExtendedChart* chart, ChartPosition position, NearbyAirport& airport);

class PanelChartElementLookup : public IChartElementLookup {
public:
    explicit PanelChartElementLookup(Context* context) : context(context) {}

    int getStaticElementCount() override;
    bool getElementPosition(int id, ChartPosition& position) override;
    bool findClosestAirport(ChartPosition position, NearbyAirport& airport) override;

private:
    Context* context;
};
