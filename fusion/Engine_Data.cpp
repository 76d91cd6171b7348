/*
 * Copies the record field by field between its members and a byte buffer, so the packed form has
 * no padding and its layout follows from the order of the calls alone. Writing and reading must
 * keep the same order. The version byte comes first because it decides whether the rest is read.
 */
#include "fusion/Engine_Data.h"

#include <cstdio>
#include <string>

#include "fusion/RecordBytes.h"

Engine_Data::Engine_Data() {
    // Counter 0 has the right number by default, so only the second needs setting.
    counters[1].counterNumber = 1;
}

const void* Engine_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, version);
    for (int16_t value : values) putRecordField(packed, offset, value);
    for (const Counter& counter : counters) {
        putRecordField(packed, offset, counter.counterNumber);
        putRecordField(packed, offset, counter.firstValue);
        putRecordField(packed, offset, counter.pulseCount);
    }
    if (length) *length = serializedLength;
    return packed;
}

void Engine_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Engine Data", data, length, serializedLength)) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, version);
    // Another layout: keep the last good values; the version tells consumers what arrived.
    if (version != currentVersion) return;
    for (int16_t& value : values) getRecordField(bytes, offset, value);
    for (Counter& counter : counters) {
        getRecordField(bytes, offset, counter.counterNumber);
        getRecordField(bytes, offset, counter.firstValue);
        getRecordField(bytes, offset, counter.pulseCount);
    }
}

void Engine_Data::print() {
    std::printf("Engine Data package\n");
    std::fflush(stdout);
}
