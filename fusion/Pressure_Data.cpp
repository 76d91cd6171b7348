/*
 * Packs a pressure and its time stamp into a buffer inside the record, reads them back in the same
 * order, and prints them.
 */
#include "fusion/Pressure_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

Pressure_Data::Pressure_Data(double value, bool insideFlag, uint32_t time)
    : pressure(value), inside(insideFlag), timeStamp(time) {}

const void* Pressure_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, pressure);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void Pressure_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Pressure_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, pressure);
    getRecordField(bytes, offset, timeStamp);
}

void Pressure_Data::print() {
    std::fputs(inside ? "Inside" : "Outside", stdout);
    // Continues the word already written, giving "InsidePressure: ...". The cast makes time stamps
    // above 2147483647 print as negative numbers.
    std::printf("Pressure: %f mbars    timeStamp: %i\n", pressure, static_cast<int>(timeStamp));
}
