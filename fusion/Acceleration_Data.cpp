/*
 * Turns an acceleration record into its byte form and back. Both directions walk the fields in the
 * same order with a running offset, so a reordered or added field must change in both and in
 * kSerializedLength. The bytes returned live inside the record, and its next serialize overwrites
 * them.
 */
#include "fusion/Acceleration_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

Acceleration_Data::Acceleration_Data(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

const void* Acceleration_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, x);
    putRecordField(packed, offset, y);
    putRecordField(packed, offset, z);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Acceleration_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Acceleration_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, x);
    getRecordField(bytes, offset, y);
    getRecordField(bytes, offset, z);
    getRecordField(bytes, offset, timeStamp);
}

void Acceleration_Data::print() {
    std::cout << "Acceleration: X=" << x << ", Y=" << y << ", Z=" << z << "  timeStamp: " << timeStamp << std::endl;
}
