#pragma once
// Angle of attack with its full-scale value, in degrees or as dimensionless parts. Serialized
// form, 13 bytes: angleOfAttack, maxAngle (floats), the time stamp, then the unit's low byte.
#include <cstdint>

#include "fusion/ISensorData.h"

class AngleOfAttack_Data : public ISensorData {
public:
    // 32 bits wide; a form may carry any byte here, so every value of the type is valid.
    enum Unit : int32_t { DEGREES = 0, PARTS = 1 };

    AngleOfAttack_Data() = default;
    AngleOfAttack_Data(float angleOfAttack, float maxAngle, Unit unit, uint32_t timeStamp);

    Type getType() const override { return ANGLE_OF_ATTACK; }
    const void* serialize(int* length) override;
    // Reads the first 13 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    float angleOfAttack = 0.0f;
    float maxAngle = 1.0f;
    uint32_t timeStamp = 0;
    Unit unit = PARTS;

    static constexpr int kSerializedLength = 13;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
