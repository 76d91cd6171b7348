#include "fusion/estimators/DeltaRotationList.h"

#include <algorithm>

void DeltaRotationList::popFront() {
    entries.pop_front();
    ++frontIndex;
    // A block that lost an entry is no longer a product of entries in the list.
    while (!blocks.empty() && firstBlock * kBlock < frontIndex) {
        blocks.pop_front();
        ++firstBlock;
    }
    if (blocks.empty()) firstBlock = (frontIndex + kBlock - 1) / kBlock;
}

void DeltaRotationList::eraseAt(size_t position) {
    if (position == 0) {
        popFront();
        return;
    }
    // Entries out of time order: the running numbers behind the gap shift, so the blocks go.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    blocks.clear();
    firstBlock = (frontIndex + static_cast<long long>(entries.size()) + kBlock - 1) / kBlock;
}

void DeltaRotationList::addSample(const DeltaRotation& d) {
    entries.push_back(d);
    const long long index = frontIndex + static_cast<long long>(entries.size()) - 1;
    if ((index + 1) % kBlock == 0 && index + 1 - kBlock >= frontIndex &&
        (index + 1) / kBlock - 1 == firstBlock + static_cast<long long>(blocks.size())) {
        Block b{Matrix3x3(), 1e300, -1e300, 1e300};
        for (size_t i = entries.size() - kBlock; i < entries.size(); ++i) {
            const DeltaRotation& e = entries[i];
            b.product = b.product * e.rotation;
            b.minStart = std::min(b.minStart, e.startTime);
            b.maxEnd = std::max(b.maxEnd, e.endTime);
            b.minEnd = std::min(b.minEnd, e.endTime);
        }
        blocks.push_back(b);
    }

    const double bound = d.startTime - maxAge - 0.001;
    // Entries that ended before the bound go; the walk stops at the first kept entry that
    // started after it (the rest are younger).
    size_t i = 0;
    while (i < entries.size()) {
        const DeltaRotation& e = entries[i];
        if (e.endTime < bound) {
            eraseAt(i);
        } else if (e.startTime > bound) {
            break;
        } else {
            ++i;
        }
    }
}

Matrix3x3 DeltaRotationList::product(double lo, double hi, bool stopEarly) const {
    Matrix3x3 result;
    const size_t n = entries.size();
    size_t i = 0;
    while (i < n) {
        const long long index = frontIndex + static_cast<long long>(i);
        if (index % kBlock == 0) {
            const long long b = index / kBlock - firstBlock;
            if (b >= 0 && b < static_cast<long long>(blocks.size())) {
                const Block& block = blocks[static_cast<size_t>(b)];
                if (block.minStart >= lo && block.maxEnd <= hi) {
                    result = result * block.product;
                    i += kBlock;
                    continue;
                }
            }
        }
        const DeltaRotation& e = entries[i];
        if (e.startTime >= lo && e.endTime <= hi) {
            result = result * e.rotation;
        } else if (stopEarly && e.startTime >= hi + 0.001) {
            break;
        }
        ++i;
    }
    return result;
}

Matrix3x3 DeltaRotationList::integrate(double from, double to, double dropBefore) {
    const Matrix3x3 result = product(from - 0.001, to + 0.001, false);
    while (!entries.empty() && entries.front().endTime < dropBefore) popFront();
    // Behind the front an entry can only have ended that early when the entries are out of
    // time order; the blocks tell where none did.
    size_t i = 0;
    while (i < entries.size()) {
        const long long index = frontIndex + static_cast<long long>(i);
        if (index % kBlock == 0) {
            const long long b = index / kBlock - firstBlock;
            if (b >= 0 && b < static_cast<long long>(blocks.size()) &&
                blocks[static_cast<size_t>(b)].minEnd >= dropBefore) {
                i += kBlock;
                continue;
            }
        }
        if (entries[i].endTime < dropBefore) {
            eraseAt(i);
        } else {
            ++i;
        }
    }
    return result;
}

Matrix3x3 DeltaRotationList::integrate(double from, double to) const {
    return product(from - 0.001, to + 0.001, true);
}
