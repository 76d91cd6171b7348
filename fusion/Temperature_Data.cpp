/*
 * Packs a temperature record into its own 12-byte array and reads it back, with value and time
 * stamp in the same order both ways.
 */
#include "fusion/Temperature_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

Temperature_Data::Temperature_Data(double value, bool insideFlag, uint32_t time)
    : temperature(value), inside(insideFlag), timeStamp(time) {}

// The 8-byte value and 4-byte time stamp fill packed exactly. length must not be null, and the
// next call overwrites the returned bytes.
const void* Temperature_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, temperature);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Temperature_Data::deserialize(const void* data, int length) {
    // Checked before any read, so a refused form changes neither field.
    if (!recordFormFits("Temperature_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, temperature);
    getRecordField(bytes, offset, timeStamp);
}

void Temperature_Data::print() {
    std::fputs(inside ? "Inside" : "Outside", stdout);
    std::printf("Temperature: %f \u00b0C    timeStamp: %i\n", temperature, static_cast<int>(timeStamp));
}
