#pragma once
// One snapshot of the engine inputs of the sensor unit: 22 channel values and two pulse counters.
// Packed form, 63 bytes little-endian: version (1), values (22 x 2), then per counter its number
// (1), first value (4) and pulse count (4).
#include <cstdint>

#include "fusion/ISensorData.h"

class Engine_Data : public ISensorData {
public:
    static constexpr int valueCount = 22;
    static constexpr int serializedLength = 63;
    // The only layout; a record whose version is 0 holds no data.
    static constexpr uint8_t currentVersion = 1;

    struct Counter {
        uint8_t counterNumber = 0;  // repeats the counter's index
        uint32_t firstValue = 0;    // carried, not interpreted
        uint32_t pulseCount = 0;
    };

    Engine_Data();

    Type getType() const override { return ENGINE; }
    // The bytes belong to the record and stay valid until its next serialize or destruction.
    const void* serialize(int* length) override;
    // A form shorter than 63 bytes changes nothing; one of another version changes only the
    // version field.
    void deserialize(const void* data, int length) override;
    void print() override;

    uint8_t version = currentVersion;
    // Slots 0-13: analog inputs as 12-bit converter counts (read them as unsigned 16-bit);
    // slots 14-21: thermocouples 0-7 in tenths of a degree.
    int16_t values[valueCount] = {};
    Counter counters[2];

private:
    unsigned char packed[serializedLength] = {};
};
