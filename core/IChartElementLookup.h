#pragma once
// The chart database as the layers below the chart see it: the panel manager's chart container,
// reached through the implementation the application registers.
#include "common/ChartPosition.h"

class IChartElementLookup {
public:
    virtual ~IChartElementLookup() = default;
    // Elements of the installed chart data; 0 without chart data or before the chart is loaded.
    virtual int getStaticElementCount() = 0;
    // The reference position of the chart element with the id; false when there is no such
    // element.
    virtual bool getElementPosition(int id, ChartPosition& position) = 0;
};
