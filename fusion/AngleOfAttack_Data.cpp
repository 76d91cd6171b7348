/*
 * Packs an angle of attack record and restores it, narrowing the unit to one byte on the way out
 * and widening it on the way in.
 */
#include "fusion/AngleOfAttack_Data.h"

#include <iostream>

#include "fusion/RecordBytes.h"

AngleOfAttack_Data::AngleOfAttack_Data(float angle, float max, Unit angleUnit, uint32_t time)
    : angleOfAttack(angle), maxAngle(max), timeStamp(time), unit(angleUnit) {}

const void* AngleOfAttack_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, angleOfAttack);
    putRecordField(packed, offset, maxAngle);
    putRecordField(packed, offset, timeStamp);
    // The one-byte cast sets the field's size: 4 + 4 + 4 + 1 = 13 bytes. A unit above 255 would
    // lose its upper bits.
    putRecordField(packed, offset, static_cast<uint8_t>(static_cast<uint32_t>(unit) & 0xFFu));
    *length = packedLength;
    return packed;
}

void AngleOfAttack_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("AngleOfAttack_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, angleOfAttack);
    getRecordField(bytes, offset, maxAngle);
    getRecordField(bytes, offset, timeStamp);
    // Read through a byte, since unit itself is four bytes wide and would reach past a 13-byte
    // form from offset 12.
    uint8_t unitByte = 0;
    getRecordField(bytes, offset, unitByte);
    unit = static_cast<Unit>(unitByte);
}

void AngleOfAttack_Data::print() {
    const char* unitText = unit == DEGREES ? "\u00b0" : " parts";
    std::cout << "AngleOfAttack: " << angleOfAttack << unitText << " maxAngle: " << maxAngle << unitText
              << "  timeStamp: " << timeStamp << std::endl;
}
