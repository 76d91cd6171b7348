/*
 * Packs the speed and time stamp into a byte record and reads them back in the same field order,
 * which both directions must share.
 */
#include "fusion/GroundSpeed_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

GroundSpeed_Data::GroundSpeed_Data(double value, uint32_t time) : groundSpeed(value), timeStamp(time) {}

const void* GroundSpeed_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, groundSpeed);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    // Points into this object's own buffer: valid while the object lives and overwritten by the
    // next call.
    return packed;
}

void GroundSpeed_Data::deserialize(const void* data, int length) {
    // Checked before the first read, so a refused record leaves both members untouched.
    if (!recordFormFits("GroundSpeed_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, groundSpeed);
    getRecordField(bytes, offset, timeStamp);
}

void GroundSpeed_Data::print() {
    std::cout << "GroundSpeed: " << groundSpeed << "Knots "
              << " timeStamp: " << timeStamp << std::endl;
}
