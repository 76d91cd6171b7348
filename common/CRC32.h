#pragma once
// The CRC-32 of IEEE 802.3, as zlib and PNG compute it (reflected polynomial 0xEDB88320,
// initial value all ones, final complement).
#include <cstddef>
#include <cstdint>

// CRC-32 of length bytes; 0 for an empty buffer.
std::uint32_t crc32buf(const void* data, std::size_t length);

// One table step for one byte, without the initial value and the final complement, for
// callers that run the CRC over a stream byte by byte.
std::uint32_t updateCRC32(unsigned char byte, std::uint32_t crc);
