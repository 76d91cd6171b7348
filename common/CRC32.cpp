#include "common/CRC32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crcTable = makeTable();

}  // namespace

std::uint32_t updateCRC32(unsigned char byte, std::uint32_t crc) {
    return (crc >> 8) ^ crcTable[(crc ^ byte) & 0xFFu];
}

std::uint32_t crc32buf(const void* data, std::size_t length) {
    if (length == 0) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ crcTable[(crc ^ p[i]) & 0xFFu];
    return ~crc;
}
