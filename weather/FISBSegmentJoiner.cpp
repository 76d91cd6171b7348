/*
 * Collects the segments of a product file until all are present and gives back their bytes joined.
 * add first expires old sets, then files the segment under station, product and file id. Every
 * incomplete set that is given up goes through drop, which logs it.
 */
#include "weather/FISBSegmentJoiner.h"

#include <algorithm>
#include <iterator>

#include "core/Logger.h"
#include "fusion/FISBDecoding.h"

bool FISBSegmentJoiner::add(uint64_t station, const UATFISBHeader& segment, double now,
                            std::vector<unsigned char>& file) {
    dropExpired(now);
    const unsigned count = segment.product_file_length, number = segment.apdu_number;
    // Numbers run from 1 to count; this also refuses a count of 0.
    if (number == 0 || number > count || (segment.length > 0 && segment.payload == nullptr)) return false;
    std::vector<unsigned char> part(segment.payload, segment.payload + segment.length);
    if (count == 1) {
        file = std::move(part);
        return true;
    }
    const Key key(station, segment.product_id, segment.product_file_id);
    auto found = pending.find(key);
    if (found == pending.end()) {
        if (pending.size() >= maxPending) {
            const auto oldest = std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
                return a.second.firstTime < b.second.firstTime;
            });
            drop(oldest, "too many incomplete files at once");
        }
        found = pending.emplace(key, Set()).first;
    }
    Set& set = found->second;
    // A file of the same id with another count is another file: the old parts do not belong to it.
    if (set.count != count) {
        set.parts.clear();
        set.count = count;
        set.firstTime = now;
    }
    set.parts[number] = std::move(part);
    // Keys lie within 1 to count and a repeat overwrites its own, so count entries mean that no
    // segment is missing.
    if (set.parts.size() < count) return false;
    file.clear();
    for (const auto& [index, bytes] : set.parts) file.insert(file.end(), bytes.begin(), bytes.end());
    pending.erase(found);
    return true;
}

void FISBSegmentJoiner::dropExpired(double now) {
    for (auto it = pending.begin(); it != pending.end();) {
        // Taken before drop erases the element that it points to.
        const auto next = std::next(it);
        if (now - it->second.firstTime > holdSeconds)
            drop(it, "still incomplete after " + std::to_string(static_cast<int>(holdSeconds)) + " s");
        it = next;
    }
}

void FISBSegmentJoiner::drop(std::map<Key, Set>::iterator set, const std::string& why) {
    logLine("FIS-B: product " + std::to_string(std::get<1>(set->first)) + ", file " +
            std::to_string(std::get<2>(set->first)) + ", " + std::to_string(set->second.parts.size()) + " of " +
            std::to_string(set->second.count) + " segments, " + why + ": dropped\n");
    pending.erase(set);
}
