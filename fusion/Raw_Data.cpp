/*
 * Turns one snapshot of raw fusion inputs into a packed byte form and back. serialize writes into
 * a buffer that the record owns and enlarges on demand; deserialize checks both announced lengths
 * against the bytes at hand before it overwrites the fields in one run. Writer and reader share no
 * table of fields, so their sequences must be changed together, along with the constants 244 and
 * 236. Copies take the values but get a buffer of their own.
 */
#include "fusion/Raw_Data.h"

#include <cstdint>
#include <iostream>
#include <sstream>

#include "fusion/RecordBytes.h"

namespace {
constexpr int kInitialCapacity = 1024;

// Needed lengths are summed in 64 bits, because a text length near the int limit plus the fixed
// parts would overflow; for the report they are cut back here. With G = 128 and N = 2147483647 the
// need is 2147484019, passed on as 2147483647.
int clampedLength(int64_t length) {
    return length > INT32_MAX ? INT32_MAX : static_cast<int>(length);
}
}  // namespace

void writeVector(unsigned char* buffer, int& offset, const irr::core::vector3d<double>& v) {
    putRecordField(buffer, offset, v.X);
    putRecordField(buffer, offset, v.Y);
    putRecordField(buffer, offset, v.Z);
}

void readVector(const unsigned char* buffer, int& offset, irr::core::vector3d<double>& v) {
    getRecordField(buffer, offset, v.X);
    getRecordField(buffer, offset, v.Y);
    getRecordField(buffer, offset, v.Z);
}

void writeMatrix(unsigned char* buffer, int& offset, const Matrix3x3& matrix) {
    for (double v :
         {matrix.m00, matrix.m01, matrix.m02, matrix.m10, matrix.m11, matrix.m12, matrix.m20, matrix.m21, matrix.m22})
        putRecordField(buffer, offset, v);
}

// Must visit the elements in writeMatrix's order; the pointers let the loop fill the fields in
// place.
void readMatrix(const unsigned char* buffer, int& offset, Matrix3x3& matrix) {
    for (double* v : {&matrix.m00, &matrix.m01, &matrix.m02, &matrix.m10, &matrix.m11, &matrix.m12, &matrix.m20,
                      &matrix.m21, &matrix.m22})
        getRecordField(buffer, offset, *v);
}

Raw_Data::Raw_Data() {
    reAllocate(kInitialCapacity);
}

Raw_Data::Raw_Data(const Raw_Data& other)
    : ISensorData(other),
      gps(other.gps),
      rawNMEA(other.rawNMEA),
      acc(other.acc),
      gyr(other.gyr),
      mag(other.mag),
      accAvail(other.accAvail),
      gyrAvail(other.gyrAvail),
      magAvail(other.magAvail),
      gpsAvail(other.gpsAvail),
      m(other.m),
      delta(other.delta),
      deltaT0(other.deltaT0),
      deltaT1(other.deltaT1) {
    // buffer is still null here, so the delete[] inside has no effect. The source's bytes are not
    // copied, since serialize writes its form anew on each call.
    reAllocate(other.bufferCapacity);
}

Raw_Data& Raw_Data::operator=(const Raw_Data& other) {
    if (this == &other) return *this;
    gps = other.gps;
    rawNMEA = other.rawNMEA;
    acc = other.acc;
    gyr = other.gyr;
    mag = other.mag;
    accAvail = other.accAvail;
    gyrAvail = other.gyrAvail;
    magAvail = other.magAvail;
    gpsAvail = other.gpsAvail;
    m = other.m;
    delta = other.delta;
    deltaT0 = other.deltaT0;
    deltaT1 = other.deltaT1;
    // This frees the old buffer, so a pointer that serialize returned earlier for this record is
    // dead after an assignment.
    reAllocate(other.bufferCapacity);
    return *this;
}

Raw_Data::~Raw_Data() {
    delete[] buffer;
}

unsigned char* Raw_Data::reAllocate(int size) {
    if (size < 1) size = 1;
    delete[] buffer;
    buffer = new unsigned char[size]();
    bufferCapacity = size;
    return buffer;
}

const void* Raw_Data::serialize(int* length) {
    int gpsLength = 0;
    const void* gpsBytes = gps.serialize(&gpsLength);
    const int textLength = static_cast<int>(rawNMEA.size());
    // 244 covers all but the two variable parts: 8 for the lengths, 72 for three vectors, 4 for
    // the flags, 144 for two matrices and 16 for the two intervals. A 128-byte GNSS form with a
    // 10-byte text needs 382.
    const int needed = gpsLength + textLength + 244;
    // Replaced only when too small, so a text that keeps its length costs no allocation.
    if (bufferCapacity < needed) reAllocate(needed);

    int offset = 0;
    putRecordField(buffer, offset, static_cast<int32_t>(gpsLength));
    std::memcpy(buffer + offset, gpsBytes, gpsLength);
    offset += gpsLength;
    putRecordField(buffer, offset, static_cast<int32_t>(textLength));
    if (textLength > 0) std::memcpy(buffer + offset, rawNMEA.data(), textLength);
    offset += textLength;
    writeVector(buffer, offset, acc);
    writeVector(buffer, offset, gyr);
    writeVector(buffer, offset, mag);
    putRecordField(buffer, offset, accAvail);
    putRecordField(buffer, offset, gyrAvail);
    putRecordField(buffer, offset, magAvail);
    putRecordField(buffer, offset, gpsAvail);
    writeMatrix(buffer, offset, m);
    writeMatrix(buffer, offset, delta);
    putRecordField(buffer, offset, deltaT0);
    putRecordField(buffer, offset, deltaT1);
    *length = offset;
    return buffer;
}

void Raw_Data::deserialize(const void* data, int length) {
    if (!recordFormFits("Raw_Data", data, length, 4)) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int offset = 0;
    int32_t gpsLength = 0;
    getRecordField(bytes, offset, gpsLength);
    // Reported under a key of its own, so this message and the other refusals do not suppress each
    // other.
    if (length < gpsLength || gpsLength < 0) {
        reportRecordProblem("Raw_Data length", "Length error len: " + std::to_string(length) +
                                                   " length: " + std::to_string(gpsLength) + "\n");
        return;
    }
    // Everything the lengths announce must be there before anything is taken over: a record
    // half from this form and half from the last would be worse than the last one whole. The
    // GNSS part is read as its first 128 bytes, so a shorter one cannot be read at all.
    if (gpsLength < GPS_Data::kSerializedLength) {
        reportRecordProblem("Raw_Data", "Raw_Data: GNSS form of " + std::to_string(gpsLength) +
                                            " bytes is shorter than " + std::to_string(GPS_Data::kSerializedLength) +
                                            ", ignored\n");
        return;
    }
    // The text is located by the announced length, not by the fixed 128, so extra bytes of a
    // longer GNSS form are skipped.
    const int64_t textLengthOffset = 4 + static_cast<int64_t>(gpsLength);
    if (textLengthOffset + 4 > length) {
        // Called for its report only. With G = 128 and length 134 the text length would end at
        // byte 136, so the line names 134 bytes against 372, the form with an empty text.
        recordFormFits("Raw_Data", data, length, clampedLength(textLengthOffset + 4 + 236));
        return;
    }
    int32_t textLength = 0;
    offset = static_cast<int>(textLengthOffset);
    getRecordField(bytes, offset, textLength);
    // A negative text length counts as an empty text.
    const int64_t textBytes = textLength > 0 ? textLength : 0;
    // 236 is 244 less the two length fields, which the terms before it already contain.
    const int64_t needed = textLengthOffset + 4 + textBytes + 236;
    if (needed > length) {
        recordFormFits("Raw_Data", data, length, clampedLength(needed));
        return;
    }

    // The record changes only from here on; offset already stands at the first byte of the text.
    gps.deserialize(bytes + 4, gpsLength);
    rawNMEA.assign(reinterpret_cast<const char*>(bytes + offset), static_cast<size_t>(textBytes));
    offset += static_cast<int>(textBytes);
    readVector(bytes, offset, acc);
    readVector(bytes, offset, gyr);
    readVector(bytes, offset, mag);
    getRecordField(bytes, offset, accAvail);
    getRecordField(bytes, offset, gyrAvail);
    getRecordField(bytes, offset, magAvail);
    getRecordField(bytes, offset, gpsAvail);
    readMatrix(bytes, offset, m);
    readMatrix(bytes, offset, delta);
    getRecordField(bytes, offset, deltaT0);
    getRecordField(bytes, offset, deltaT1);
}

void Raw_Data::print() {
    std::cout << toString() << std::endl;
}

std::string Raw_Data::toString() const {
    std::ostringstream s;
    s << "acc: " << acc.X << ", " << acc.Y << ", " << acc.Z << "\n";
    s << "gyr: " << gyr.X << ", " << gyr.Y << ", " << gyr.Z << "\n";
    s << "mag: " << mag.X << ", " << mag.Y << ", " << mag.Z << "\n";
    s << "accAvail: " << accAvail << ", "
      << " gyrAvail: " << gyrAvail << ", "
      << " magAvail: " << magAvail << "\n";
    s << "m: \n" << m.toString() << "\n";
    s << "delta: \n" << delta.toString() << "\n";
    s << "deltaT0: " << deltaT0 << " deltaT1: " << deltaT1;
    return s.str();
}
