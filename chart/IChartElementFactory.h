#pragma once
// Makes the chart elements of one type.
#include <string>

struct ChartPosition;
class Context;
class IChart;

class IChartElementFactory {
public:
    explicit IChartElementFactory(Context* context = nullptr) : factoryContext(context) {}
    virtual ~IChartElementFactory() = default;
    virtual std::string getName() = 0;
    // The element's edit dialog (a new element with isNew and id 0). The editors come with the
    // element kinds; until then this says that the feature is not available yet.
    virtual void edit(IChart* chart, bool isNew, int id, ChartPosition* position);

protected:
    Context* factoryContext;
};
