#pragma once
// The gyro's rotations between consecutive samples, oldest first, with which an estimator brings
// an attitude found for a past moment up to the present: attitude(end) = attitude(start) x
// rotation, each rotation expressed in the sensor frame at its start.
#include <deque>

#include "common/Matrix3x3.h"

struct DeltaRotation {
    Matrix3x3 rotation;
    double startTime = 0.0;
    double endTime = 0.0;
};

class DeltaRotationList {
public:
    explicit DeltaRotationList(double maxAge) : maxAge(maxAge) {}

    // Appends a copy, then drops the old entries from the front: those that ended more than
    // maxAge (and a millisecond) before the new entry's start.
    void addSample(const DeltaRotation& d);
    // The newest entry; the list must not be empty.
    const DeltaRotation& getLast() const { return entries.back(); }
    bool isEmpty() const { return entries.empty(); }
    int getCount() const { return static_cast<int>(entries.size()); }
    double getMaxAge() const { return maxAge; }
    const std::deque<DeltaRotation>& getEntries() const { return entries; }

    // Product, oldest first, of the entries lying within [from, to] (a millisecond of slack at
    // both ends); entries that ended before dropBefore are removed on the way.
    Matrix3x3 integrate(double from, double to, double dropBefore);
    // The same product without changing the list.
    Matrix3x3 integrate(double from, double to) const;

private:
    double maxAge;
    std::deque<DeltaRotation> entries;
};
