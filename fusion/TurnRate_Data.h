#pragma once
// Rate of turn in degrees per second. Serialized form, 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class TurnRate_Data : public ISensorData {
public:
    TurnRate_Data() = default;
    TurnRate_Data(double turnRate, uint32_t timeStamp);

    Type getType() const override { return TURN_RATE; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double turnRate = 0.0;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
