/*
 * Decides whether a sensor's latest data still counts as current, by comparing the receipt times
 * that mark stores per type with the silence limit for that type.
 */
#include "fusion/Freshness.h"

#include "common/timing.h"

namespace {
bool validReceiptType(ISensorData::Type type) { return type >= 0 && type < ISensorData::TYPE_COUNT; }
}  // namespace

bool isFixType(ISensorData::Type type) {
    return type == ISensorData::GPS || type == ISensorData::POSITION || type == ISensorData::ALTITUDE ||
           type == ISensorData::GROUND_SPEED || type == ISensorData::VERTICAL_SPEED;
}

Freshness statedFreshness(ISensorData::Type type) {
    return Freshness(isFixType(type) ? kPositionSilenceMs : kAttitudeSilenceMs, Freshness::Boundary::FreshBelowLimit);
}

void DataReceipts::mark(ISensorData::Type type, uint64_t ms) {
    if (!validReceiptType(type)) return;
    seen[static_cast<size_t>(type)] = true;
    lastMs[static_cast<size_t>(type)] = ms;
}

void DataReceipts::mark(ISensorData::Type type) { mark(type, getMilliSecs()); }

// Old times stay in lastMs, which isCurrent reads only after received.
void DataReceipts::clear() { seen.fill(false); }

bool DataReceipts::received(ISensorData::Type type) const {
    return validReceiptType(type) && seen[static_cast<size_t>(type)];
}

bool DataReceipts::isCurrent(ISensorData::Type type, const Freshness& rule) const {
    if (!received(type)) return false;
    const uint64_t now = getMilliSecs(), last = lastMs[static_cast<size_t>(type)];
    // The unsigned difference would wrap to a huge age if last lay ahead of now, so that case
    // counts as age 0.
    return rule.isFresh(now > last ? static_cast<double>(now - last) : 0.0);
}
