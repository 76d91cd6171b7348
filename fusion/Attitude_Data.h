#pragma once
// The orientation of the aircraft as a rotation matrix, with a request that tells its consumers
// when the matrices behind it were reset. Serialized form, 80 bytes: the nine doubles of the
// matrix row by row, the reset request (int32), then the time stamp.
#include <cstdint>

#include "fusion/ISensorData.h"
#include "common/Matrix3x3.h"

class Attitude_Data : public ISensorData {
public:
    enum ResetRequest {
        NO_RESET = 0,
        RESET_TO_UNIT_MATRICES = 1,
        RESET_INSTALLATION_MATRIX = 2,
        RESET_ORIENTATION_MATRIX = 3
    };

    Attitude_Data() = default;
    // Reset request and time stamp 0.
    explicit Attitude_Data(const Matrix3x3& orientation);

    Type getType() const override { return ATTITUDE; }
    const void* serialize(int* length) override;
    // Reads the first 80 bytes; a shorter form is refused and the record keeps its values.
    void deserialize(const void* data, int length) override;
    void print() override;

    Matrix3x3 orientation;
    // One of ResetRequest; other values are carried unchanged and mean no reset.
    int32_t resetRequest = NO_RESET;
    uint32_t timeStamp = 0;

    static constexpr int kSerializedLength = 80;
    // The reset request of a serialized form of at least kSerializedLength bytes, read alone (the
    // recording's indexer looks at it in every attitude record).
    static int32_t serializedResetRequest(const unsigned char* serialized);

private:
    unsigned char packed[kSerializedLength] = {};
    int packedLength = kSerializedLength;
};
