#pragma once
// Altitude above mean sea level in metres. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Altitude_Data : public ISensorData {
public:
    Altitude_Data() = default;
    Altitude_Data(double altitude, uint32_t timeStamp);

    Type getType() const override { return ALTITUDE; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double altitude = 400.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
