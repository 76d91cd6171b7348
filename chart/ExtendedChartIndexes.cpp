#include "chart/ExtendedChart.h"
#include "chart/SubChart.h"

// Glue between the chart container and the area library's name trie and static area data.

void ExtendedChart::createNameIndex() {}
void ExtendedChart::deleteNameIndex() {}
void ExtendedChart::mergeNames(SubChart* /*subChart*/) {}
void ExtendedChart::insertName(const std::string& /*name*/, int /*id*/) {}
void ExtendedChart::removeName(int /*id*/) {}

std::list<int> ExtendedChart::getMatchingChartElements(std::string /*query*/, int /*maximum*/) {
    return {};
}

bool ExtendedChart::checkStaticDataSanity() {
    return true;
}

void ExtendedChart::mergeStaticData(SubChart* /*subChart*/, int /*index*/) {}
