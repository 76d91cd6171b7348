#pragma once
// The raw UAT ground-uplink messages a receiver delivered during one update step of its sensor.
// Packed form: the package count N (4), then per package its length (4) and its payload;
// all integers unsigned 32-bit little-endian.
#include <cstdint>
#include <memory>
#include <vector>

#include "fusion/ISensorData.h"

struct UATUplinkPackage {
    uint32_t length = 0;                    // payload bytes
    std::unique_ptr<unsigned char[]> data;  // the payload, owned by the record that holds the package
};

class UATUplink_Data : public ISensorData {
public:
    UATUplink_Data();
    UATUplink_Data(const UATUplink_Data&) = delete;
    UATUplink_Data& operator=(const UATUplink_Data&) = delete;

    Type getType() const override { return UAT_UPLINK; }
    // The bytes belong to the record and stay valid until its next serialize or destruction.
    const void* serialize(int* length) override;
    // Replaces the packages by those of the form; a form too short for its count or with a cut
    // payload leaves the record empty.
    void deserialize(const void* data, int length) override;
    void print() override;

    // Frees every payload and empties the list (keeping its capacity).
    void deletePackages();

    // In arrival order.
    std::vector<UATUplinkPackage> packages;

private:
    uint32_t bufLen = 1024;  // capacity of buffer; only grows
    std::vector<unsigned char> buffer;
};
