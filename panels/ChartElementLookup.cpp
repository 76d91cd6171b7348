#include "panels/ChartElementLookup.h"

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
