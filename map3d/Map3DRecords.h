#pragma once
// The default sensor's current record of a type, as the view's frame and instruments read it.

#include "sensors/SensorManager.h"

// Null without a sensor manager, without a default sensor of the type, or when its record is of
// another type.
template <typename T>
T* recordOf(SensorManager* sensors, ISensorData::Type type) {
    if (sensors == nullptr) return nullptr;
    ISensor* sensor = sensors->getDefaultSensor(type);
    if (sensor == nullptr) return nullptr;
    ISensorData* data = sensor->getData(type);
    if (data == nullptr || data->getType() != type) return nullptr;
    return static_cast<T*>(data);
}
