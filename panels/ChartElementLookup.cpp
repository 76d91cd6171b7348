/*
 * Answers questions about chart elements for code that does not hold the chart itself. Each lookup
 * fetches the panel manager's chart anew through currentChart and keeps no pointer between calls;
 * without a panel manager or chart the count is 0 and the searches return false.
 */
#include "panels/ChartElementLookup.h"

#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "core/Context.h"
#include "panels/PanelManager.h"

namespace {

// The chart is made again on some changes: always the current one.
ExtendedChart* currentChart(Context* context) {
    return context->panelManager == nullptr ? nullptr : context->panelManager->getChart();
}

}  // namespace

int PanelChartElementLookup::getStaticElementCount() {
    ExtendedChart* chart = currentChart(context);
    return chart == nullptr ? 0 : chart->getStaticElementCount();
}

bool PanelChartElementLookup::getElementPosition(int id, ChartPosition& position) {
    ExtendedChart* chart = currentChart(context);
    if (chart == nullptr) return false;
    IChartElement* element = chart->getChartElement(id);
    if (element == nullptr) return false;
    position = element->getPosition();
    return true;
}

bool findClosestAirportOnChart(ExtendedChart* chart, ChartPosition position, NearbyAirport& airport) {
    if (chart == nullptr) return false;
    const std::list<int> ids = chart->findChartElementsInVicinity(position, 6.0, true, true);
    if (ids.empty()) return false;
    // Only the first id is tried: if it is not an AirportElement, the search fails instead of
    // moving on to the next. airport is filled only past this check, so a false result leaves the
    // caller's value untouched.
    auto* element = dynamic_cast<AirportElement*>(chart->getChartElement(ids.front()));
    if (element == nullptr) return false;
    airport.identifier = element->identifier;
    airport.name = element->name;
    airport.elevationFeet = element->elevation;
    return true;
}

bool PanelChartElementLookup::findClosestAirport(ChartPosition position, NearbyAirport& airport) {
    return findClosestAirportOnChart(currentChart(context), position, airport);
}
