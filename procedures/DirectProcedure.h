#pragma once
// Direct-to a chart element. Stand-in until the procedure lands: it names its target element but
// computes no course yet.
#include <string>

#include "procedures/IProcedure.h"

class IChart;

class DirectProcedure : public IProcedure {
public:
    DirectProcedure(IChart* chart, int elementIndex, IProcedureFactory* factory)
        : IProcedure(factory), chart(chart), elementIndex(elementIndex) {}

    bool shallSwitchToNextProc() override { return false; }
    void calculateCourseList(ChartPosition /*position*/, double /*heading*/, double /*groundSpeed*/) override {}
    std::string getName() override { return "Direct"; }
    int getType() override { return 1; }
    int getLocationType() override { return 2; }
    int getLocationChartIndex() override { return elementIndex; }

private:
    [[maybe_unused]] IChart* chart;
    int elementIndex;
};
