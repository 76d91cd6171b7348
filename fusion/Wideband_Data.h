#pragma once
// Opaque byte packets of a source's own format with one 32-bit header value, carried through
// recordings and forwarding without being interpreted.
// Packed form: header value (4), packet count (4), then per packet its length (2) and its bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fusion/ISensorData.h"

struct WidebandPacket {
    // The largest packet the 16-bit length of the packed form can describe.
    static constexpr size_t maxLength = 65535;
    std::vector<unsigned char> data;
    uint16_t length() const { return static_cast<uint16_t>(data.size()); }
};

class Wideband_Data : public ISensorData {
public:
    Type getType() const override { return WIDEBAND; }
    // Every wideband record packs into one program-wide buffer: the bytes stay valid only until
    // the next serialize of any wideband record, so use them before serializing another.
    const void* serialize(int* length) override;
    // Replaces header value and packets; packets running past the given length are dropped and
    // reported, the complete ones before them stay.
    void deserialize(const void* data, int length) override;
    void print() override;

    // Appends a copy of a packet; false (nothing added) when it is longer than 65535 bytes.
    bool addPacket(const void* bytes, size_t length);

    uint32_t headerValue = 0;
    // Producers may fill this directly; a packet over 65535 bytes is left out of the packed form.
    std::vector<WidebandPacket> packets;
};
