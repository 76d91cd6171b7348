#include "sensors/FusionProtocol.h"

#include <cstdio>
#include <iostream>

#include "common/misc.h"

namespace {

const unsigned char kStart[4] = {'P', 'R', 'E', 'A'};
const unsigned char kEnd[4] = {'P', 'O', 'S', 'T'};

// First position at or after from where the four bytes stand, or -1.
long findMarker(const unsigned char* data, size_t length, size_t from, const unsigned char* marker) {
    if (length < 4) return -1;
    for (size_t i = from; i + 4 <= length; ++i) {
        // memchr finds candidates for the first byte fast.
        const void* hit = std::memchr(data + i, marker[0], length - 3 - i);
        if (!hit) return -1;
        i = static_cast<size_t>(static_cast<const unsigned char*>(hit) - data);
        if (std::memcmp(data + i, marker, 4) == 0) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

unsigned char calcSFChecksum(const unsigned char* packet, unsigned length) {
    if (length < 10) {
        std::printf("Error: No valid SF packet.\n");
        return 0;
    }
    unsigned sum = 0;
    for (unsigned i = 4; i <= length - 6; ++i) sum += packet[i];
    return static_cast<unsigned char>(sum & 0xFF);
}

unsigned char calcSFChecksum(irr::core::array<unsigned char>& packet) {
    return calcSFChecksum(packet.const_pointer(), packet.size());
}

std::vector<unsigned char> buildSFPacket(unsigned char type, const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> packet(kStart, kStart + 4);
    packet.push_back(type);
    packet.insert(packet.end(), payload.begin(), payload.end());
    packet.push_back(0);
    packet.insert(packet.end(), kEnd, kEnd + 4);
    packet[packet.size() - 5] = calcSFChecksum(packet.data(), static_cast<unsigned>(packet.size()));
    return packet;
}

void FusionProtocolParser::consume(size_t count) {
    start += count;
    if (start >= buffer.size()) {
        buffer.clear();
        start = 0;
    }
}

void FusionProtocolParser::parse(const unsigned char* data, unsigned length) {
    if (bufferedBytes() + length > kMaxBuffered) {
        // The dropped bytes held the frame start being completed: look for a new one, or the next
        // whole packet would be read as the tail of the lost one and fail its checksum.
        buffer.clear();
        start = 0;
        searchState = 0;
    }
    if (start > 0 && start * 2 > buffer.size()) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(start));
        start = 0;
    }
    if (length) buffer.insert(buffer.end(), data, data + length);
    extract();
}

void FusionProtocolParser::extract() {
    for (;;) {
        const unsigned char* bytes = buffer.data() + start;
        const size_t size = buffer.size() - start;
        if (searchState == 0) {
            const long at = findMarker(bytes, size, 0, kStart);
            if (at < 0) {
                // A frame start split over two datagrams: keep up to three trailing bytes that
                // begin "PREA" so the packet is found once the rest arrives.
                size_t keep = 0;
                for (size_t k = std::min<size_t>(3, size); k > 0; --k)
                    if (std::memcmp(bytes + size - k, kStart, k) == 0) {
                        keep = k;
                        break;
                    }
                consume(size - keep);
                return;
            }
            consume(static_cast<size_t>(at));
            searchState = 1;
            continue;
        }
        if (size <= 7) return;
        const long end = findMarker(bytes, size, 4, kEnd);
        if (end < 0) return;
        const size_t packetLength = static_cast<size_t>(end) + 4;
        const unsigned char computed = calcSFChecksum(bytes, static_cast<unsigned>(packetLength));
        const unsigned char received = bytes[packetLength - 5];
        if (computed == received) {
            packetList.emplace_back(bytes, bytes + packetLength);
        } else {
            std::printf("Wrong checksum: calculated: %i received: %i\n", computed, received);
            std::fflush(stdout);
            hex_dump(std::cout, bytes, packetLength, true);
            std::cout << "\n" << std::flush;
        }
        consume(packetLength);
        searchState = 0;
    }
}
