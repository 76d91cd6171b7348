#pragma once
// Airspeed in knots; -1 means not available. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class AirSpeed_Data : public ISensorData {
public:
    AirSpeed_Data() = default;
    AirSpeed_Data(double airSpeed, uint32_t timeStamp);

    Type getType() const override { return AIR_SPEED; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double airSpeed = -1.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
