#pragma once
// The gyro's rotations between consecutive samples, oldest first, with which an estimator brings
// an attitude found for a past moment up to the present: attitude(end) = attitude(start) x
// rotation, each rotation expressed in the sensor frame at its start.
//
// At a 1 kHz gyro a window of two seconds is 2000 entries; the list keeps the product of every
// complete block of kBlock consecutive entries, so a product over a window multiplies whole
// blocks and only the entries at its two ends one by one. The entries multiplied are exactly
// those the rules below select; only the grouping of the factors differs, which changes the
// result in the last bits.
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
    // The same product without changing the list; the walk ends at the first entry left out
    // that starts a millisecond or more after the range.
    Matrix3x3 integrate(double from, double to) const;

    static constexpr int kBlock = 32;

private:
    struct Block {
        Matrix3x3 product;
        double minStart, maxEnd, minEnd;
    };
    // Product, oldest first, of the entries with startTime >= lo and endTime <= hi; with
    // stopEarly the walk ends as the read-only integrate's does.
    Matrix3x3 product(double lo, double hi, bool stopEarly) const;
    void popFront();
    void eraseAt(size_t position);

    double maxAge;
    std::deque<DeltaRotation> entries;
    // blocks[b] covers the entries of positions (b + firstBlock) x kBlock - frontIndex onwards;
    // a block exists only while all of its entries are in the list.
    std::deque<Block> blocks;
    long long frontIndex = 0;  // running number of entries.front()
    long long firstBlock = 0;  // running number of blocks.front()
};
