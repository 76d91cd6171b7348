#pragma once
// Acceleration along the sensor axes in metres per second squared (the G-meter reads the load
// factor as y / -9.81). Serialized form, 28 bytes: x, y, z (doubles), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Acceleration_Data : public ISensorData {
public:
    Acceleration_Data() = default;
    // The time stamp stays 0.
    Acceleration_Data(double x, double y, double z);

    Type getType() const override { return ACCELERATION; }
    const void* serialize(int* length) override;
    // Reads the first 28 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 28;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
