#include "fusion/estimators/DeltaRotationList.h"

#include <algorithm>

void DeltaRotationList::addSample(const DeltaRotation& d) {
    entries.push_back(d);
    const double bound = d.startTime - maxAge - 0.001;
    // Entries that ended before the bound go; the walk stops at the first kept entry that
    // started after it (the rest are younger).
    auto it = entries.begin();
    while (it != entries.end()) {
        if (it->endTime < bound) {
            it = entries.erase(it);
        } else if (it->startTime > bound) {
            break;
        } else {
            ++it;
        }
    }
}

Matrix3x3 DeltaRotationList::integrate(double from, double to, double dropBefore) {
    Matrix3x3 result;
    const double lo = from - 0.001;
    const double hi = to + 0.001;
    for (const DeltaRotation& d : entries) {
        if (d.startTime >= lo && d.endTime <= hi) result = result * d.rotation;
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [dropBefore](const DeltaRotation& d) { return d.endTime < dropBefore; }),
                  entries.end());
    return result;
}

Matrix3x3 DeltaRotationList::integrate(double from, double to) const {
    Matrix3x3 result;
    const double lo = from - 0.001;
    const double hi = to + 0.001;
    for (const DeltaRotation& d : entries) {
        if (d.startTime >= lo && d.endTime <= hi) {
            result = result * d.rotation;
        } else if (d.startTime >= hi + 0.001) {
            break;
        }
    }
    return result;
}
