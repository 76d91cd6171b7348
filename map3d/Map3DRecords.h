#pragma once
// The default sensor's current record of a type, as the view's frame and instruments read it.

#include "sensors/SensorManager.h"

// The sensor manager's current record (SensorManager::currentRecord); null also without a sensor
// manager and when the record is of another type. A record that is no longer current (a recording
// at its end, a receiver gone silent) is no reading, and everything the view draws from it is left
// out, as when there is no record at all.
template <typename T>
T* currentRecordOf(SensorManager* sensors, ISensorData::Type type) {
    T* record = sensors != nullptr ? sensors->currentRecord<T>(type) : nullptr;
    return record != nullptr && record->getType() == type ? record : nullptr;
}
