#include "common/CRC32.h"

namespace {

// The data is read as five interleaved lanes of 8-byte words (a "braid"): word i belongs to lane
// i % 5, and each lane keeps its own register, so five table chains run side by side instead of
// one chain of dependent look-ups per byte. A lane's register, after its word, is advanced over the
// 32 bytes of the other four lanes' words; the braid tables fold that advance into the look-up.
// The last five words join the lanes into one register again.
constexpr std::size_t kLanes = 5;  // the loop below names its five lanes
constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kBlockBytes = kLanes * kWordBytes;

struct Tables {
    // byte[n]: the register n advanced by one byte (the classic byte-wise table).
    std::uint32_t byte[256];
    // braid[k][n]: byte k of a word, xored into the register as n, advanced to the lane's next word
    // (the word's remaining bytes and the other lanes' words: kBlockBytes - k bytes in all).
    std::uint32_t braid[kWordBytes][256];
};

constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.byte[n] = c;
    }
    for (std::size_t k = 0; k < kWordBytes; ++k) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (std::size_t s = 0; s < kBlockBytes - k; ++s) c = (c >> 8) ^ t.byte[c & 0xFFu];
            t.braid[k][n] = c;
        }
    }
    return t;
}

constexpr Tables tables = makeTables();

// Little-endian 64-bit load; compilers turn it into one move on little-endian machines.
inline std::uint64_t load64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kWordBytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

// A word xored into the register, advanced over its own eight bytes.
inline std::uint32_t crcWord(std::uint64_t w) {
    for (std::size_t k = 0; k < kWordBytes; ++k) w = (w >> 8) ^ tables.byte[w & 0xFFu];
    return static_cast<std::uint32_t>(w);
}

}  // namespace

std::uint32_t updateCRC32(unsigned char byte, std::uint32_t crc) {
    return (crc >> 8) ^ tables.byte[(crc ^ byte) & 0xFFu];
}

std::uint32_t crc32buf(const void* data, std::size_t length) {
    if (length == 0) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    if (length >= 2 * kBlockBytes) {
        const std::size_t blocks = length / kBlockBytes;
        // The lanes are written out one by one: kept in registers, five independent chains.
        std::uint64_t c0 = crc, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        for (std::size_t b = 1; b < blocks; ++b, p += kBlockBytes) {
            const std::uint64_t w0 = c0 ^ load64(p), w1 = c1 ^ load64(p + 8), w2 = c2 ^ load64(p + 16),
                                w3 = c3 ^ load64(p + 24), w4 = c4 ^ load64(p + 32);
            c0 = c1 = c2 = c3 = c4 = 0;
            for (std::size_t k = 0; k < kWordBytes; ++k) {
                const auto& t = tables.braid[k];
                c0 ^= t[(w0 >> (8 * k)) & 0xFFu];
                c1 ^= t[(w1 >> (8 * k)) & 0xFFu];
                c2 ^= t[(w2 >> (8 * k)) & 0xFFu];
                c3 ^= t[(w3 >> (8 * k)) & 0xFFu];
                c4 ^= t[(w4 >> (8 * k)) & 0xFFu];
            }
        }
        const std::uint64_t lane[kLanes] = {c0, c1, c2, c3, c4};
        std::uint32_t joined = 0;
        for (std::size_t j = 0; j < kLanes; ++j) joined = crcWord(lane[j] ^ load64(p + j * kWordBytes) ^ joined);
        p += kBlockBytes;
        length -= blocks * kBlockBytes;
        crc = joined;
    }
    for (; length > 0; --length, ++p) crc = (crc >> 8) ^ tables.byte[(crc ^ *p) & 0xFFu];
    return ~crc;
}
