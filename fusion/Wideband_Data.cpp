/*
 * Keeps a list of wideband packets with a 32-bit header value and converts both to and from a
 * little-endian form: header, packet count, then a 2-byte length and the bytes of each packet.
 * Writing measures the packets first and fills a buffer shared by all records second. Reading
 * keeps the packets that came before a cut one and reports the rest as dropped.
 */
#include "fusion/Wideband_Data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "fusion/RecordBytes.h"

namespace {
// The one serialize buffer of all wideband records; its capacity only grows.
std::vector<unsigned char>& sharedBuffer() {
    // Because it is shared, the pointer from serialize holds only until the next serialize of any
    // wideband record; the bytes must be used or copied before that.
    static std::vector<unsigned char> serialized;
    return serialized;
}

void putLittleEndian(unsigned char* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t getLittleEndian(const unsigned char* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}
}  // namespace

// Refuses a packet over the maximum length and a null pointer with a nonzero length. A length of 0
// is accepted and adds an empty packet, even with null.
bool Wideband_Data::addPacket(const void* bytes, size_t length) {
    if (length > WidebandPacket::maxLength || (!bytes && length > 0)) return false;
    WidebandPacket packet;
    const unsigned char* first = static_cast<const unsigned char*>(bytes);
    if (length > 0) packet.data.assign(first, first + length);
    packets.push_back(std::move(packet));
    return true;
}

const void* Wideband_Data::serialize(int* length) {
    // A packet its 16-bit length cannot describe would break every packet after it: leave it out
    // and count only what is written.
    size_t total = 8;
    uint32_t count = 0;
    for (const WidebandPacket& packet : packets) {
        // The same test must stand in the writing loop below, or total and count would not match
        // what is written. Packets of 3 and 0 bytes give 8 + 5 + 2 = 15.
        if (packet.data.size() > WidebandPacket::maxLength) continue;
        total += 2 + packet.data.size();
        ++count;
    }
    if (count != packets.size())
        reportRecordProblem("Wideband Data",
                            "Wideband Data: packet over 65535 bytes left out of the serialized form\n");

    std::vector<unsigned char>& out = sharedBuffer();
    // clear keeps the capacity, so a form no larger than an earlier one needs no new allocation.
    out.clear();
    out.resize(total);
    putLittleEndian(out.data(), headerValue, 4);
    putLittleEndian(out.data() + 4, count, 4);
    size_t offset = 8;
    for (const WidebandPacket& packet : packets) {
        if (packet.data.size() > WidebandPacket::maxLength) continue;
        putLittleEndian(out.data() + offset, static_cast<uint32_t>(packet.data.size()), 2);
        offset += 2;
        if (!packet.data.empty()) std::memcpy(out.data() + offset, packet.data.data(), packet.data.size());
        offset += packet.data.size();
    }
    if (length) *length = static_cast<int>(total);
    return out.data();
}

void Wideband_Data::deserialize(const void* data, int length) {
    packets.clear();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t total = (data && length > 0) ? static_cast<size_t>(length) : 0;
    if (total < 8) {
        // A form of 4 to 7 bytes still updates the header value, although it yields no packets.
        if (total >= 4) headerValue = getLittleEndian(bytes, 4);
        reportRecordProblem("Wideband Data", "Wideband Data: serialized form of " + std::to_string(total) +
                                                 " bytes is shorter than its 8-byte head, ignored\n");
        return;
    }
    headerValue = getLittleEndian(bytes, 4);
    const uint32_t count = getLittleEndian(bytes + 4, 4);
    size_t offset = 8;
    // Each packet takes at least its 2 length bytes, which bounds the count by the bytes left;
    // a larger count is never trusted for an allocation.
    packets.reserve(std::min<size_t>(count, (total - offset) / 2));
    // A count of 1000 in a 20-byte form reserves only (20 - 8) / 2 = 6 entries, and the checks
    // below end the loop early. Bytes after the last announced packet are ignored.
    for (uint32_t i = 0; i < count; ++i) {
        // offset never passes total, because each step forward is checked first; the unsigned
        // subtraction therefore cannot wrap.
        if (total - offset < 2) {
            reportRecordProblem("Wideband Data", "Wideband Data: " + std::to_string(count) + " packets announced, " +
                                                     std::to_string(i) + " present; the rest dropped\n");
            return;
        }
        const size_t packetLength = getLittleEndian(bytes + offset, 2);
        // The 2 length bytes are known to be present here, so subtracting them cannot wrap either.
        // A packet that ends exactly at total is accepted.
        if (total - offset - 2 < packetLength) {
            reportRecordProblem("Wideband Data", "Wideband Data: packet " + std::to_string(i) +
                                                     " runs past the end of the form; it and the rest dropped\n");
            return;
        }
        offset += 2;
        WidebandPacket packet;
        packet.data.assign(bytes + offset, bytes + offset + packetLength);
        packets.push_back(std::move(packet));
        offset += packetLength;
    }
}

void Wideband_Data::print() {
    std::printf("Wideband Data package: count: %u\n", static_cast<unsigned>(packets.size()));
}
