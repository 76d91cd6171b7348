#include "common/CRC32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

TEST(Crc32, CheckValueAndEmpty) {
    // The published check value of CRC-32/ISO-HDLC.
    EXPECT_EQ(crc32buf("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32buf("", 0), 0u);
    EXPECT_EQ(crc32buf(nullptr, 0), 0u);
    EXPECT_EQ(crc32buf("a", 1), 0xE8B7BE43u);
}

// Lengths on both sides of the word-lane path's threshold (80 bytes) and its 40-byte blocks, from
// word-aligned and unaligned starts.
TEST(Crc32, AgreesWithZlib) {
    std::mt19937 rng(12345);
    for (size_t len : {1u, 2u, 3u, 7u, 8u, 79u, 80u, 81u, 119u, 120u, 255u, 256u, 4096u, 100003u}) {
        for (size_t offset : {0u, 3u}) {
            std::vector<unsigned char> buffer(len + offset);
            for (auto& b : buffer) b = static_cast<unsigned char>(rng());
            const unsigned char* data = buffer.data() + offset;
            SCOPED_TRACE(testing::Message() << len << " bytes from offset " << offset);
            EXPECT_EQ(crc32buf(data, len), static_cast<uint32_t>(::crc32(0L, data, static_cast<uInt>(len))));
        }
    }
}

// updateCRC32 steps a running register; with the initial value and final complement added by
// the caller it gives zlib's CRC of the whole, whatever the pieces zlib was fed in.
TEST(Crc32, StepwiseAgreesWithZlibInPieces) {
    std::mt19937 rng(99);
    std::vector<unsigned char> data(10000);
    for (auto& b : data) b = static_cast<unsigned char>(rng());

    uint32_t reg = 0xFFFFFFFFu;
    for (unsigned char b : data) reg = updateCRC32(b, reg);

    uLong z = ::crc32(0L, Z_NULL, 0);
    size_t at = 0;
    for (size_t piece : {1u, 17u, 1000u, 3u, 4096u}) {
        z = ::crc32(z, data.data() + at, static_cast<uInt>(piece));
        at += piece;
    }
    z = ::crc32(z, data.data() + at, static_cast<uInt>(data.size() - at));

    EXPECT_EQ(~reg, static_cast<uint32_t>(z));
    EXPECT_EQ(crc32buf(data.data(), data.size()), static_cast<uint32_t>(z));
}
