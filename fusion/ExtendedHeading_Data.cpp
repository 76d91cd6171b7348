/*
 * Carries two headings and a time stamp through a 12-byte form that is written and read in the
 * same field order. A record made without values starts with both headings not available and the
 * time stamp 0. The byte buffer is a member, so each serialize overwrites the bytes the previous
 * one returned.
 */
#include "fusion/ExtendedHeading_Data.h"

#include <cstring>
#include <iostream>

#include "fusion/RecordBytes.h"

namespace {
// The exact quiet NaN that other programs reading the form expect.
float notAvailable() {
    // Copying the bits keeps the exact pattern; converting the integer would give a large ordinary
    // number.
    const uint32_t bits = 0x7FC00000u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

ExtendedHeading_Data::ExtendedHeading_Data() : trueHeading(notAvailable()), magneticHeading(notAvailable()) {}

ExtendedHeading_Data::ExtendedHeading_Data(float trueValue, float magneticValue, uint32_t time)
    : trueHeading(trueValue), magneticHeading(magneticValue), timeStamp(time) {}

// length must point to an int, since it is written without a test for null.
const void* ExtendedHeading_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, trueHeading);
    putRecordField(packed, offset, magneticHeading);
    putRecordField(packed, offset, timeStamp);
    *length = packedLength;
    return packed;
}

void ExtendedHeading_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("ExtendedHeading_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, trueHeading);
    getRecordField(bytes, offset, magneticHeading);
    getRecordField(bytes, offset, timeStamp);
}

void ExtendedHeading_Data::print() {
    std::cout << "True Heading: " << trueHeading << "\u00b0  Magnetic Heading: " << magneticHeading
              << "\u00b0  timeStamp: " << timeStamp << std::endl;
}
