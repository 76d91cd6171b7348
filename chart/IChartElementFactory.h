#pragma once
// Makes the chart elements of one type and edits user-made ones.
#include <string>

class IChart;
class IChartElement;
class IIndexCorrectionCallback;
struct ChartPosition;

class IChartElementFactory {
public:
    // A new element in its default state, owned by the caller; the callback is not used.
    virtual IChartElement* Create(IIndexCorrectionCallback* callback) = 0;
    // Runs the modal editor of a new (isNew) or an existing user-made element.
    virtual void edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) = 0;
    // The type's display name.
    virtual std::wstring getName() = 0;
    // The "Type" value of user-made element files of this type.
    virtual const std::string& getStringDescriptor() = 0;
    virtual ~IChartElementFactory() = default;
};
