/*
 * Packs a heading record into its own 12-byte buffer and reads it back, value first and time stamp
 * second in both directions, so the two field orders must change together.
 */
#include "fusion/Heading_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

Heading_Data::Heading_Data(double value, uint32_t time) : heading(value), timeStamp(time) {}

// The returned pointer is the record's own buffer, which the next call overwrites.
const void* Heading_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, heading);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Heading_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Heading_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, heading);
    getRecordField(bytes, offset, timeStamp);
}

void Heading_Data::print() {
    std::cout << "Heading: " << heading << "\u00b0  timeStamp: " << timeStamp << std::endl;
}
