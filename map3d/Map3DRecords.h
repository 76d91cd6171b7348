#pragma once
// The default sensor's current record of a type, as the view's frame and instruments read it.

#include "sensors/SensorManager.h"

// Null without a sensor manager, without a default sensor of the type, when its record is of
// another type, and while the sensor has nothing current of the type (a recording at its end, a
// receiver gone silent): a record that is no longer current is no reading, and everything the
// view draws from it is left out, as when there is no record at all.
template <typename T>
T* currentRecordOf(SensorManager* sensors, ISensorData::Type type) {
    if (sensors == nullptr || !sensors->hasCurrentData(type)) return nullptr;
    ISensor* sensor = sensors->getDefaultSensor(type);
    if (sensor == nullptr) return nullptr;
    ISensorData* data = sensor->getData(type);
    if (data == nullptr || data->getType() != type) return nullptr;
    return static_cast<T*>(data);
}
