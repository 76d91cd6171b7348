#pragma once
// The index correction of loaders (the area library's interface) and the element id scheme.
#include "chart/area/IIndexCorrectionCallback.h"

// Element ids of sub-chart elements: sub-chart index in bits 23-30, local index in bits 0-22.
inline int composeElementId(int subChart, int local) {
    return static_cast<int>((static_cast<unsigned>(local) & 0x7FFFFFu) |
                            ((static_cast<unsigned>(subChart) << 23) & 0x7F800000u));
}
inline int subChartOfId(int id) { return id >> 23; }
inline int localIndexOfId(int id) { return id & 0x7FFFFF; }
