#pragma once
// A Levil AHRS on a serial line: attitude, acceleration, heading and turn rate from its "$RPYL"
// sentences. The device reports nothing about its own integrity, so the best level is
// MAYBE_WRONG; all turn WRONG once no byte arrived for the timeout. The line comes back as the
// serial GNSS receiver's does (openSerialSensorLine).
#include <string>
#include <vector>

#include "common/Serial.h"
#include "fusion/Acceleration_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/Freshness.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "fusion/TurnRate_Data.h"
#include "sensors/LevilOutputParser.h"

class LevilSensor : public ISensor {
public:
    LevilSensor(std::string device, int bufferSize, int timeoutMs, int baudRate);
    ~LevilSensor() override;

    std::string getName() override { return "LevilSensor at: " + device; }
    bool Update() override;
    bool lastTimeUpdated(ISensorData::Type) override { return updated; }
    ISensorData* getData(ISensorData::Type type) override;
    bool isDataTypeSupported(ISensorData::Type type) override { return getData(type) != nullptr; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override;
    WarningLevel getWarning(ISensorData::Type type) override;
    // A sentence the sensor used came within the timeout.
    bool hasCurrentData(ISensorData::Type type) override;
    std::string getSensorDetails() override;
    bool isUsableForAutomaticLogging() const override { return true; }
    // The line is open and bytes arrived within the timeout.
    bool isConnected() const;

    // Uses one completed sentence (tests feed them directly).
    void useSentence(const LevilOutputParser& sentence);

private:
    std::string device;
    std::vector<char> buffer;
    Attitude_Data attitude;
    Acceleration_Data acceleration;
    Heading_Data heading;
    TurnRate_Data turnRate;
    uint32_t lastBytes = 0;
    int timeoutMs;
    int baudRate;
    Serial serial;
    LevilOutputParser parser;
    bool updated = false;
    DataReceipts receipts;
};
