#pragma once
// Vertical speed in metres per second. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class VerticalSpeed_Data : public ISensorData {
public:
    VerticalSpeed_Data() = default;
    VerticalSpeed_Data(double verticalSpeed, uint32_t timeStamp);

    Type getType() const override { return VERTICAL_SPEED; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double verticalSpeed = 0.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
