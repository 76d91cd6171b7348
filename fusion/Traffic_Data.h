#pragma once
// The other aircraft a traffic source currently knows: one target per 24-bit ICAO address.
// Packed form: one version byte, then one 53-byte block per target in ascending address order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fusion/ISensorData.h"

// One traffic target. Fields the source does not report keep the values set here.
class TrafficElement {
public:
    // Not-available value of the integer fields.
    static constexpr int invalidInt = -100000;
    // Size of one target's block in the packed form.
    static constexpr unsigned int serializedLength = 53;
    // Bytes of the name that the packed form carries.
    static constexpr unsigned int nameLength = 9;

    TrafficElement() = default;

    // Packs the target into its own copy; stores 53 through length. The bytes stay valid until
    // the next serialize of this target or its destruction.
    const unsigned char* serialize(unsigned char version, unsigned int* length);
    // Reads one block when at least 53 bytes are given and returns 53; otherwise reports the
    // short block, leaves the target unchanged and returns length.
    int deserialize(unsigned char version, const unsigned char* bytes, unsigned int length);
    // False when longitude or latitude holds the not-available -360.
    bool hasPosition() const;
    void print() const;

    // Bit 31 marks a FLARM target.
    uint32_t icaoAddress = 0;
    double longitude = -360.0;       // degrees
    double latitude = -360.0;        // degrees
    double altitude = -100000.0;     // feet; packed as a whole number, cut toward zero
    int32_t velocity = invalidInt;   // ground speed, knots
    int32_t climbRate = invalidInt;  // feet per minute
    int32_t squawk = 0;
    int32_t capabilityIndex = 100000;  // class of the target as the source reports it
    float groundtrack = -360.0f;       // degrees
    std::string name;                  // call sign; the packed form keeps its first 9 bytes

private:
    unsigned char packed[serializedLength] = {};
};

class Traffic_Data : public ISensorData {
public:
    Traffic_Data() = default;
    Traffic_Data(const Traffic_Data&) = delete;
    Traffic_Data& operator=(const Traffic_Data&) = delete;

    Type getType() const override { return TRAFFIC; }
    // The bytes belong to the record and stay valid until its next serialize or destruction.
    const void* serialize(int* length) override;
    // Replaces every target by the blocks of the form; a trailing part shorter than a block is
    // reported and dropped, the targets before it stay.
    void deserialize(const void* data, int length) override;
    void print() override;

    // Removes every target; the version and the serialize buffer stay.
    void deleteTraffic();

    // Carried in the form, never interpreted.
    unsigned char version = 0;
    // Producers add, update and remove targets here directly, keyed by the target's address.
    std::map<uint32_t, TrafficElement> traffic;

private:
    // Grows by doubling from 1024 bytes and is reused; empty until the first serialize.
    std::vector<unsigned char> buffer;
};
