#pragma once
// Turns the element numbers stored in a sub-chart's files into element ids while loading.
class IChartElement;

class IIndexCorrectionCallback {
public:
    // Sets id to the id of the element stored under the number local.
    virtual void OnIndexCorrect(int& id, int local) = 0;
    // The element with that id, looked up through the chart.
    virtual IChartElement* getChartElementWhileLoading(int id) = 0;
    virtual ~IIndexCorrectionCallback() = default;
};

// Element ids of sub-chart elements: sub-chart index in bits 23-30, local index in bits 0-22.
inline int composeElementId(int subChart, int local) {
    return static_cast<int>((static_cast<unsigned>(local) & 0x7FFFFFu) |
                            ((static_cast<unsigned>(subChart) << 23) & 0x7F800000u));
}
inline int subChartOfId(int id) { return id >> 23; }
inline int localIndexOfId(int id) { return id & 0x7FFFFF; }
