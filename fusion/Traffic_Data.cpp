/*
 * Converts the table of traffic targets to and from one contiguous byte form. Traffic_Data writes
 * the version byte and lets each TrafficElement pack its own fixed-size block, which is then
 * copied into a growing buffer. Reading walks the same blocks and rebuilds the map from the
 * address inside each one. The order of the put calls defines the layout, so the get calls must
 * mirror it.
 */
#include "fusion/Traffic_Data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fusion/RecordBytes.h"

namespace {
const char* const kWrongFormat = "Error: Wrong traffic format.\n";
}

// Nine numeric fields take 44 bytes and the name 9, which makes the 53 of serializedLength. A new
// field needs that constant and deserialize changed as well.
const unsigned char* TrafficElement::serialize(unsigned char /*version*/, unsigned int* length) {
    int offset = 0;
    putRecordField(packed, offset, icaoAddress);
    putRecordField(packed, offset, longitude);
    putRecordField(packed, offset, latitude);
    // Whole feet, cut toward zero; values beyond the 32-bit range (or NaN) would make the
    // conversion undefined, so they are carried as the not-available altitude.
    const double alt = std::trunc(altitude);
    // For example 35000.7 is packed as 35000, while NaN or 3e9 becomes -100000.
    const int32_t packedAltitude =
        (alt >= -2147483648.0 && alt <= 2147483647.0) ? static_cast<int32_t>(alt) : invalidInt;
    putRecordField(packed, offset, packedAltitude);
    putRecordField(packed, offset, velocity);
    putRecordField(packed, offset, climbRate);
    putRecordField(packed, offset, squawk);
    putRecordField(packed, offset, capabilityIndex);
    putRecordField(packed, offset, groundtrack);
    // Zeroing first pads short names and clears what a longer earlier name left in packed. A name
    // of 9 or more bytes fills the field without a terminating zero.
    std::memset(packed + offset, 0, nameLength);
    std::memcpy(packed + offset, name.data(), std::min<size_t>(name.size(), nameLength));
    if (length) *length = serializedLength;
    return packed;
}

int TrafficElement::deserialize(unsigned char /*version*/, const unsigned char* bytes, unsigned int length) {
    if (!bytes || length < serializedLength) {
        reportRecordProblem("Traffic", kWrongFormat);
        return static_cast<int>(length);
    }
    int offset = 0;
    getRecordField(bytes, offset, icaoAddress);
    getRecordField(bytes, offset, longitude);
    getRecordField(bytes, offset, latitude);
    int32_t packedAltitude = 0;
    getRecordField(bytes, offset, packedAltitude);
    altitude = packedAltitude;
    getRecordField(bytes, offset, velocity);
    getRecordField(bytes, offset, climbRate);
    getRecordField(bytes, offset, squawk);
    getRecordField(bytes, offset, capabilityIndex);
    getRecordField(bytes, offset, groundtrack);
    const char* field = reinterpret_cast<const char*>(bytes + offset);
    // strnlen stops at the first zero or after 9 bytes, so a full field without a terminator is
    // not read past its end.
    name.assign(field, strnlen(field, nameLength));
    return static_cast<int>(serializedLength);
}

bool TrafficElement::hasPosition() const {
    // NaN compares false, so a target without numbers has no position either.
    return !(std::fabs(longitude + 360.0) < 1e-8) && !(std::fabs(latitude + 360.0) < 1e-8) &&
           std::isfinite(longitude) && std::isfinite(latitude);
}

void TrafficElement::print() const {
    std::printf(
        "-> name: %s, icaoAddress: %i, longitude: %f, latitude: %f, altitude: %f, velocity: %i, climbRate: %i, "
        "squawk: %i, capabilityIndex: %i\n",
        name.c_str(), static_cast<int>(icaoAddress), longitude, latitude, altitude, velocity, climbRate, squawk,
        capabilityIndex);
}

const void* Traffic_Data::serialize(int* length) {
    // The first 1024 bytes hold the version and 19 targets (1 + 19 * 53 = 1008). The twentieth
    // needs 1061, so the buffer doubles to 2048.
    if (buffer.empty()) buffer.resize(1024);
    buffer[0] = version;
    size_t used = 1;
    // The map key is not written, only the icaoAddress of the element. The two must agree, or the
    // target returns under another key.
    for (auto& entry : traffic) {
        unsigned int blockLength = 0;
        const unsigned char* block = entry.second.serialize(version, &blockLength);
        if (used + blockLength > buffer.size()) buffer.resize(std::max(buffer.size() * 2, used + blockLength));
        std::memcpy(buffer.data() + used, block, blockLength);
        used += blockLength;
    }
    if (length) *length = static_cast<int>(used);
    return buffer.data();
}

void Traffic_Data::deserialize(const void* data, int length) {
    // Cleared before the form is looked at, so a null or empty form also leaves no targets, though
    // the version stays.
    deleteTraffic();
    if (!data || length < 1) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    version = bytes[0];
    const size_t total = static_cast<size_t>(length);
    size_t offset = 1;
    // A form of 117 bytes gives two targets (1 + 2 * 53 = 107), and the last 10 bytes are reported
    // and dropped.
    while (offset < total) {
        const size_t left = total - offset;
        if (left < TrafficElement::serializedLength) {
            // The cut block is dropped; the targets read before it stay.
            reportRecordProblem("Traffic", kWrongFormat);
            break;
        }
        TrafficElement element;
        element.deserialize(version, bytes + offset, static_cast<unsigned int>(left));
        offset += TrafficElement::serializedLength;
        const uint32_t address = element.icaoAddress;
        // If an address occurs twice in the form, the later block replaces the earlier one.
        traffic[address] = std::move(element);
    }
}

void Traffic_Data::print() {
    std::printf("Traffic data version: %i\n", static_cast<int>(version));
    for (const auto& entry : traffic) entry.second.print();
}

void Traffic_Data::deleteTraffic() {
    traffic.clear();
}
