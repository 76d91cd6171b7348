#pragma once
// The temperature in degrees Celsius of a sensor inside the cabin or device, or of the outside air; -300 means not
// available. The inside flag selects the record type and is not serialized: it is fixed when the
// record is made (the record factory of the framed type does that for readers). Serialized form,
// 12 bytes: the value (double), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"

class Temperature_Data : public ISensorData {
public:
    Temperature_Data() = default;
    Temperature_Data(double temperature, bool inside, uint32_t timeStamp);

    Type getType() const override { return inside ? INSIDE_TEMPERATURE : OUTSIDE_TEMPERATURE; }
    const void* serialize(int* length) override;
    // Reads the first 12 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    double temperature = -300.0;
    bool inside = true;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 12;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
