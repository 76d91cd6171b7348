/*
 * Builds outgoing GDL 90 frames and computes their check sequence from a table made at compile
 * time. createLevilGDL90GPRMBMessage lays out its message and passes it to createGDL90Message,
 * which adds the check sequence, the escapes and the two flags. The check sequence is taken over
 * the unstuffed bytes, so stuffing has to come after it, and a receiver has to unstuff before it
 * checks.
 */
#include "sensors/GDL90Helpers.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<uint16_t, 256> makeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        // Entry 1 starts as 0x0100, reaches 0x8000 after seven shifts and becomes 0x1021 on the
        // eighth, when the bit shifted out brings in the polynomial.
        for (int bit = 0; bit < 8; ++bit) crc = ((crc << 1) ^ ((crc & 0x8000u) ? 0x1021u : 0u)) & 0xFFFFu;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

// Built by the compiler, so it exists before any parser runs and never changes.
constexpr std::array<uint16_t, 256> kCrc16Table = makeCrc16Table();

bool needsStuffing(unsigned char b) {
    return b == kGDL90Flag || b == kGDL90Escape;
}

void putStuffed(std::vector<unsigned char>& out, unsigned char b) {
    if (needsStuffing(b)) {
        out.push_back(kGDL90Escape);
        out.push_back(static_cast<unsigned char>(b ^ kGDL90EscapeXor));
    } else {
        out.push_back(b);
    }
}

}  // namespace

const uint16_t* gdl90Crc16Table() {
    return kCrc16Table.data();
}

uint16_t computeGDL90CRC(const unsigned char* data, unsigned length) {
    unsigned crc = 0;
    // The data byte enters at the low end and not through the table index, so this form gives
    // other results than the common variant that does the latter. The mask keeps crc >> 8 below
    // 256.
    for (unsigned i = 0; i < length; ++i) crc = (kCrc16Table[crc >> 8] ^ (crc << 8) ^ data[i]) & 0xFFFFu;
    return static_cast<uint16_t>(crc);
}

std::vector<unsigned char> createGDL90Message(const unsigned char* message, unsigned length) {
    const uint16_t crc = computeGDL90CRC(message, length);
    const unsigned char crcLow = static_cast<unsigned char>(crc & 0xFF);
    const unsigned char crcHigh = static_cast<unsigned char>(crc >> 8);

    // The message {0x7E} has the check sequence 0x007E: 5 plain bytes plus two escapes give the 7
    // bytes 7E 7D 5E 7D 5E 00 7E.
    std::size_t size = 1 + std::size_t(length) + 2 + 1;
    for (unsigned i = 0; i < length; ++i) size += needsStuffing(message[i]) ? 1 : 0;
    size += (needsStuffing(crcLow) ? 1 : 0) + (needsStuffing(crcHigh) ? 1 : 0);

    std::vector<unsigned char> frame;
    frame.reserve(size);
    frame.push_back(kGDL90Flag);
    for (unsigned i = 0; i < length; ++i) putStuffed(frame, message[i]);
    putStuffed(frame, crcLow);
    putStuffed(frame, crcHigh);
    frame.push_back(kGDL90Flag);
    return frame;
}

std::vector<unsigned char> createLevilGDL90GPRMBMessage(unsigned value, const std::string& sentence) {
    const std::size_t sentenceLength = sentence.size() < 255 ? sentence.size() : 255;
    // Bits of value above the lowest 24 are dropped: 0x01020304 is sent as 02 03 04.
    std::vector<unsigned char> message = {0x4C,
                                          0x45,
                                          0x0B,
                                          0x09,
                                          static_cast<unsigned char>((value >> 16) & 0xFF),
                                          static_cast<unsigned char>((value >> 8) & 0xFF),
                                          static_cast<unsigned char>(value & 0xFF),
                                          static_cast<unsigned char>(sentenceLength)};
    message.insert(message.end(), sentence.begin(), sentence.begin() + static_cast<std::ptrdiff_t>(sentenceLength));
    return createGDL90Message(message.data(), static_cast<unsigned>(message.size()));
}
