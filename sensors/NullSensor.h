#pragma once
// The sensor that delivers no data: sensor 0 of every sensor setup and the default sensor of each
// type no other sensor is chosen for. It holds one new record of every type (made by the record
// factories, so consumers that only check for a record read the records' default values) and
// reports every type as wrong. Subclasses may fill the records.
#include <map>
#include <string>
#include <vector>

#include "fusion/ISensor.h"

class SensorManager;

class NullSensor : public ISensor {
public:
    explicit NullSensor(SensorManager* manager);
    ~NullSensor() override;
    NullSensor(const NullSensor&) = delete;
    NullSensor& operator=(const NullSensor&) = delete;

    std::string getName() override { return "NullSensor"; }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type) override { return false; }
    // Null for values outside 0..22.
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override;
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return supportedTypes; }
    WarningLevel getWarning(ISensorData::Type) override { return WRONG; }
    // Its records were never measured.
    bool hasCurrentData(ISensorData::Type) override { return false; }

    bool isConnected() const { return false; }

protected:
    SensorManager* manager;
    std::map<ISensorData::Type, ISensorData*> records;
    std::vector<ISensorData::Type> supportedTypes;
};
