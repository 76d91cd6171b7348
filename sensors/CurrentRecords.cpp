/*
 * Decides which of a sensor's records may be used now and which of them are new. Currency comes
 * from the sensor's own hasCurrentData; novelty comes either from its lastTimeUpdated or, in
 * RenewedRecords, from comparing the serialized bytes with those seen last.
 */
#include "sensors/CurrentRecords.h"

#include <algorithm>

ISensorData* currentRecordOf(ISensor* sensor, ISensorData::Type type) {
    if (!sensor || !sensor->hasCurrentData(type)) return nullptr;
    return sensor->getData(type);
}

// A part the sensor does not list counts as current, because the sensor then has no separate
// record to judge it by.
bool fixPartCurrent(ISensor& sensor, ISensorData::Type part) {
    const std::vector<ISensorData::Type> supported = sensor.getSupportedDataTypes();
    return std::find(supported.begin(), supported.end(), part) == supported.end() || sensor.hasCurrentData(part);
}

GPS_Data withCurrentFixFlags(ISensor& sensor, const GPS_Data& fix) {
    // Works on a copy, so the sensor's record is untouched; flags can only be cleared, never set.
    GPS_Data out = fix;
    out.positionAvail = out.positionAvail && fixPartCurrent(sensor, ISensorData::POSITION);
    out.altitudeAvail = out.altitudeAvail && fixPartCurrent(sensor, ISensorData::ALTITUDE);
    out.speedAvail = out.speedAvail && fixPartCurrent(sensor, ISensorData::GROUND_SPEED);
    out.trackAvail = out.trackAvail && fixPartCurrent(sensor, ISensorData::HEADING);
    return out;
}

void renewedCurrentTypes(ISensor& sensor, std::vector<ISensorData::Type>& out) {
    out.clear();
    // Every type, not only the listed ones: a sensor may be the default of a type it lists only
    // while it has data of it (a replay).
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        if (sensor.lastTimeUpdated(type) && currentRecordOf(&sensor, type) != nullptr) out.push_back(type);
    }
}

// The first record of a type counts as renewed, because no bytes are stored yet. A missing or
// empty one forgets the stored bytes, so the same record coming back counts as renewed again. The
// type must be a valid index.
void RenewedRecords::noteOne(int type, ISensorData* record) {
    std::vector<unsigned char>& last = lastForms[static_cast<size_t>(type)];
    int length = 0;
    const auto* bytes = record ? static_cast<const unsigned char*>(record->serialize(&length)) : nullptr;
    if (!bytes || length <= 0) {
        renewedTypes[static_cast<size_t>(type)] = false;
        last.clear();
        return;
    }
    const bool same = last.size() == static_cast<size_t>(length) && std::equal(last.begin(), last.end(), bytes);
    renewedTypes[static_cast<size_t>(type)] = !same;
    if (!same) last.assign(bytes, bytes + length);
}

std::vector<ISensorData::Type> renewedCurrentTypes(ISensor& sensor) {
    std::vector<ISensorData::Type> out;
    renewedCurrentTypes(sensor, out);
    return out;
}
