/*
 * Converts a position record to and from its packed bytes; both directions walk the fields with
 * one running offset, so their order must stay the same in serialize and deserialize.
 */
#include "fusion/Position_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

Position_Data::Position_Data(double lon, double lat, uint32_t time) : longitude(lon), latitude(lat), timeStamp(time) {}

const void* Position_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, longitude);
    putRecordField(packed, offset, latitude);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    // The result points into the record itself: the next serialize overwrites it, and it ends with
    // the record.
    return packed;
}

void Position_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Position_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, longitude);
    getRecordField(bytes, offset, latitude);
    getRecordField(bytes, offset, timeStamp);
}

void Position_Data::print() {
    std::cout << "Longitude: " << longitude << " Latitude: " << latitude << " timeStamp: " << timeStamp << std::endl;
}
