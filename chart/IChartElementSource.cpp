#include "chart/IChartElementSource.h"

// The area queries over the sources' getChartElement and getArea.

std::list<int> IChartElementSource::findChartElementsInVicinity(ChartPosition, double, bool, bool) {
    return {};
}

void IChartElementSource::findChartElementsInCartesianCorridor(std::map<int, CorridorDistances>&, const ChartPosition&,
                                                               const ChartPosition&, double,
                                                               const std::function<bool(int, unsigned char*)>&) {}

std::list<int> IChartElementSource::getBestFittingAreaList(ChartPosition, ChartPosition, double) {
    return {};
}

std::list<int> IChartElementSource::getOverlappingLeafes(ChartPosition, ChartPosition) {
    return {};
}

std::list<int> IChartElementSource::getLeafesFromAreaList(const std::list<int>& areas) {
    std::list<int> out;
    getLeafesFromAreaList(out, std::vector<int>(areas.begin(), areas.end()));
    return out;
}

void IChartElementSource::getLeafesFromAreaList(std::list<int>&, const std::vector<int>&) {}
