#pragma once
// A position in degrees, longitude first as in ChartPosition (unlike GPS_Data). -10, -10 until a
// source sets it. Serialized form, 20 bytes: longitude, latitude (doubles), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Position_Data : public ISensorData {
public:
    Position_Data() = default;
    Position_Data(double longitude, double latitude, uint32_t timeStamp);

    Type getType() const override { return POSITION; }
    const void* serialize(int* length) override;
    // Reads the first 20 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double longitude = -10.0;
    double latitude = -10.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 20;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
