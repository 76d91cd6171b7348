/*
 * Converts an airspeed record to bytes and back, the value at offset 0 and the time stamp at
 * offset 8, which makes 12 bytes.
 */
#include "fusion/AirSpeed_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

AirSpeed_Data::AirSpeed_Data(double value, uint32_t time) : airSpeed(value), timeStamp(time) {}

const void* AirSpeed_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, airSpeed);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    // Points into this record's own buffer: it lasts no longer than the record and changes with
    // the next serialize.
    return packed;
}

void AirSpeed_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("AirSpeed_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, airSpeed);
    getRecordField(bytes, offset, timeStamp);
}

void AirSpeed_Data::print() {
    std::printf("AirSpeed: %f Knots    timeStamp: %i\n", airSpeed, static_cast<int>(timeStamp));
}
