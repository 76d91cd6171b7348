#pragma once
// Turns the element numbers stored in a sub-chart's files into element ids. A sub-chart is one
// for everything read from its own folder (its names, its elements); the user-made elements use
// one that passes every number through. Kept here, below the chart database, because the name
// trie and the area files take it; the element type is only named.
class IChartElement;

class IIndexCorrectionCallback {
public:
    // Sets id to the id of the element stored under the number `local`.
    virtual void OnIndexCorrect(int& id, int local) = 0;
    // The element with that id, looked up through the chart.
    virtual IChartElement* getChartElementWhileLoading(int id) = 0;
    virtual ~IIndexCorrectionCallback() = default;
};
