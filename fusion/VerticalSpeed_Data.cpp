/*
 * Packs a vertical-speed record into its own 12-byte array and reads it back in the same field
 * order.
 */
#include "fusion/VerticalSpeed_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

VerticalSpeed_Data::VerticalSpeed_Data(double value, uint32_t time) : verticalSpeed(value), timeStamp(time) {}

// length must not be null. The result points into the record, so it lasts until the next call or
// the record's destruction.
const void* VerticalSpeed_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, verticalSpeed);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void VerticalSpeed_Data::deserialize(const void* data, int length) {
    // Tested before the first read, so a refused form leaves both fields untouched.
    if (!recordFormFits("VerticalSpeed_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, verticalSpeed);
    getRecordField(bytes, offset, timeStamp);
}

void VerticalSpeed_Data::print() {
    std::printf("Vertical Speed: %f m/s    timeStamp: %i\n", verticalSpeed, static_cast<int>(timeStamp));
}
