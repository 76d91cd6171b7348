#pragma once
// True and magnetic heading in degrees; NaN (0x7FC00000) means not available. Serialized form,
// 12 bytes: trueHeading, magneticHeading (floats), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class ExtendedHeading_Data : public ISensorData {
public:
    ExtendedHeading_Data();
    ExtendedHeading_Data(float trueHeading, float magneticHeading, uint32_t timeStamp);

    Type getType() const override { return EXTENDED_HEADING; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    float trueHeading;
    float magneticHeading;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
