/*
 * Packs an altitude record into a buffer it owns and restores one from such bytes, with the same
 * field order both ways.
 */
#include "fusion/Altitude_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

Altitude_Data::Altitude_Data(double value, uint32_t time) : altitude(value), timeStamp(time) {}

const void* Altitude_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, altitude);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Altitude_Data::deserialize(const void* data, int length) {
    // The length is checked before the first field is read, so a refused form cannot leave a new
    // altitude beside an old time stamp.
    if (!recordFormFits("Altitude_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, altitude);
    getRecordField(bytes, offset, timeStamp);
}

void Altitude_Data::print() {
    std::cout << "Altitude: " << altitude << "meters above MSL   timeStamp: " << timeStamp << std::endl;
}
