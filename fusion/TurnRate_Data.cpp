/*
 * Packs a turn-rate record into its own 12-byte array and reads it back in the same field order.
 */
#include "fusion/TurnRate_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

TurnRate_Data::TurnRate_Data(double value, uint32_t time) : turnRate(value), timeStamp(time) {}

// length must not be null. The returned bytes are the record's own array, which the next call
// overwrites.
const void* TurnRate_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, turnRate);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void TurnRate_Data::deserialize(const void* data, int length) {
    // Tested before the first read, so a refused form leaves both fields untouched.
    if (!recordFormFits("TurnRate_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, turnRate);
    getRecordField(bytes, offset, timeStamp);
}

void TurnRate_Data::print() {
    std::printf("TurnRate: %f \u00b0/s    timeStamp: %i\n", turnRate, static_cast<int>(timeStamp));
}
