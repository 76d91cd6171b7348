#pragma once
// Ground speed in knots. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class GroundSpeed_Data : public ISensorData {
public:
    GroundSpeed_Data() = default;
    GroundSpeed_Data(double groundSpeed, uint32_t timeStamp);

    Type getType() const override { return GROUND_SPEED; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double groundSpeed = 0.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
