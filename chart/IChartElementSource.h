#pragma once
// Hands out chart elements by id; the chart container is one.

class IChartElement;

class IChartElementSource {
public:
    virtual ~IChartElementSource() = default;
    // The element with that id, or null; the source keeps ownership.
    virtual IChartElement* getChartElement(int id) = 0;
};
