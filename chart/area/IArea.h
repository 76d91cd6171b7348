#pragma once
// One area of the fixed world-wide area tree (AreaTree.h): an axis-parallel rectangle in degrees,
// longitudes 0 to 360 east of Greenwich. Areas refer to each other only by their index in the
// tree's array, which is also what the chart files store.
#include "common/ChartPosition.h"

class IArea {
public:
    // Kinds of background chart. Only the first three occur in background sets; NONE and AUTO are
    // choices of the map, never stored with an image.
    enum BgType { VFR = 0, IFR = 1, IFRH = 2, NONE = 3, AUTO = 4 };

    // Borders count, with a tolerance of 0.0001 degree on all four sides; a longitude is expected
    // in 0..360 (an area whose east border is 360 also contains longitude 0).
    virtual bool isInside(ChartPosition position) = 0;
    virtual bool isLeaf() = 0;
    virtual ChartPosition getNWEdge() = 0;
    virtual ChartPosition getSEEdge() = 0;
    // Diagnostic dump to standard output.
    virtual void print() = 0;
    // -1 for the root.
    virtual int getParentIndex() = 0;
    virtual ~IArea() = default;
};
