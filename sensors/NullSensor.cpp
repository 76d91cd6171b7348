#include "sensors/NullSensor.h"

#include "sensors/SensorManager.h"

NullSensor::NullSensor(SensorManager* sensorManager) : manager(sensorManager) {
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        records[type] = manager ? manager->createSensorData(type) : nullptr;
        supportedTypes.push_back(type);
    }
}

NullSensor::~NullSensor() {
    for (auto& entry : records) delete entry.second;
}

ISensorData* NullSensor::getData(ISensorData::Type type) {
    if (!isDataTypeSupported(type)) return nullptr;
    const auto found = records.find(type);
    return found == records.end() ? nullptr : found->second;
}

bool NullSensor::isDataTypeSupported(ISensorData::Type type) {
    return type >= 0 && type < ISensorData::TYPE_COUNT;
}
