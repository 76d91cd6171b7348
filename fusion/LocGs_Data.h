#pragma once
// Localizer or glideslope reception of an ILS receiver: the amplitudes of the 90 Hz and 150 Hz
// tones (which is stronger tells the side of the course or glide path). The localizer flag selects
// the record type and is not serialized. Serialized form, 8 bytes: amplitude90Hz, amplitude150Hz
// (floats).
#include "fusion/ISensorData.h"

class LocGs_Data : public ISensorData {
public:
    explicit LocGs_Data(bool localizer = true);

    Type getType() const override { return localizer ? LOCALIZER : GLIDESLOPE; }
    const void* serialize(int* length) override;
    // Reads the first 8 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    bool localizer;
    float amplitude90Hz = 0.0f;
    float amplitude150Hz = 0.0f;

    static constexpr int kSerializedLength = 8;

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
