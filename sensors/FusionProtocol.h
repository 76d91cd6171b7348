#pragma once
// The WiFi sensor unit's packets: "PREA", a type byte, the payload, a checksum byte (the sum of
// type and payload modulo 256) and "POST". The unit's datagrams carry any number of packets or
// parts of packets; the parser joins them and hands out whole packets with a good checksum.
#include <irrlicht.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The checksum of a whole packet of the given length (type and payload); a packet shorter than
// 10 bytes says "Error: No valid SF packet." and gives 0.
unsigned char calcSFChecksum(const unsigned char* packet, unsigned length);
unsigned char calcSFChecksum(irr::core::array<unsigned char>& packet);

// A whole packet of the type around the payload, with its checksum.
std::vector<unsigned char> buildSFPacket(unsigned char type, const std::vector<unsigned char>& payload);

// Appends the little-endian bytes of a number.
template <typename T>
void appendLE(std::vector<unsigned char>& out, T value) {
    // Resized and copied: GCC 12 takes a range insert into an empty vector for an overflow.
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}
// Reads a little-endian number at offset; the caller has checked the length.
template <typename T>
T readLE(const unsigned char* data, unsigned offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

class FusionProtocolParser {
public:
    // Appends the bytes and moves every whole packet with a good checksum to packetList.
    void parse(const unsigned char* data, unsigned length);

    // Whole packets in arrival order; the reader empties it.
    std::vector<std::vector<unsigned char>> packetList;

    // Bytes kept for the next datagram (tests).
    size_t bufferedBytes() const { return buffer.size() - start; }

    static constexpr size_t kMaxBuffered = 2u * 1024u * 1024u;

private:
    void extract();
    void consume(size_t count);

    int searchState = 0;
    std::vector<unsigned char> buffer;
    size_t start = 0;  // bytes before this are consumed
};
