#pragma once
// The static pressure in hectopascal (millibar) of a sensor inside the cabin or device, or of the outside air; -300
// means not available. The inside flag selects the record type and is not serialized: it is fixed when the record is
// made (the record factory of the framed type does that for readers). Serialized form, 12 bytes: the value (double),
// then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Pressure_Data : public ISensorData {
public:
    Pressure_Data() = default;
    Pressure_Data(double pressure, bool inside, uint32_t timeStamp);

    Type getType() const override { return inside ? INSIDE_PRESSURE : OUTSIDE_PRESSURE; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double pressure = -300.0;
    bool inside = true;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
