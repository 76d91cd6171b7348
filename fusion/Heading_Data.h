#pragma once
// True heading (or track) in degrees. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Heading_Data : public ISensorData {
public:
    Heading_Data() = default;
    Heading_Data(double heading, uint32_t timeStamp);

    Type getType() const override { return HEADING; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double heading = 0.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
