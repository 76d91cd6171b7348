/*
 * Packs the two tone amplitudes into a byte form and reads them back; both directions must handle
 * the fields in the same order.
 */
#include "fusion/LocGs_Data.h"

#include <cstdio>

#include "fusion/RecordBytes.h"

LocGs_Data::LocGs_Data(bool localizerFlag) : localizer(localizerFlag) {}

// The result points into the record's own buffer, so it is valid only while the record lives, and
// the next call rewrites it.
const void* LocGs_Data::serialize(int* length) {
    int offset = 0;
    putRecordField(packed, offset, amplitude90Hz);
    putRecordField(packed, offset, amplitude150Hz);
    *length = packedLength;
    return packed;
}

void LocGs_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("LocGs_Data", data, length, kSerializedLength)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    getRecordField(bytes, offset, amplitude90Hz);
    getRecordField(bytes, offset, amplitude150Hz);
}

void LocGs_Data::print() {
    std::printf("%s data: amplitude90Hz: %f, amplitude150Hz: %f\n", localizer ? "Localizer" : "Glideslope",
                static_cast<double>(amplitude90Hz), static_cast<double>(amplitude150Hz));
}
