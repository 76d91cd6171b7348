#pragma once
// The index correction of user-made elements: their ids are final already.
#include "chart/IChart.h"
#include "chart/IIndexCorrectionCallback.h"

class CallbackForCustoms : public IIndexCorrectionCallback {
public:
    explicit CallbackForCustoms(IChart* chart) : chart(chart) {}
    void OnIndexCorrect(int& id, int local) override { id = local; }
    IChartElement* getChartElementWhileLoading(int id) override { return chart->getChartElement(id); }

private:
    IChart* chart;
};
