#include "common/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads at an offset: byte order and sign of every width, against values written out by hand
// (and the IEEE 754 bit patterns of 1.0f and -2.5).
TEST(ByteReader, ReadsEveryWidthInBothByteOrders) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<double(ByteReader&)> read;
        double expected;
    };
    const Case cases[] = {
        {"u8", {0xFF}, [](ByteReader& r) { return r.byte(0); }, 255},
        {"s8", {0xFF}, [](ByteReader& r) { return r.le<int8_t>(0); }, -1},
        {"u16 le", {0x01, 0x02}, [](ByteReader& r) { return r.le<uint16_t>(0); }, 0x0201},
        {"u16 be", {0x01, 0x02}, [](ByteReader& r) { return r.be<uint16_t>(0); }, 0x0102},
        {"s16 le", {0xFE, 0xFF}, [](ByteReader& r) { return r.le<int16_t>(0); }, -2},
        {"s16 be", {0x80, 0x00}, [](ByteReader& r) { return r.be<int16_t>(0); }, -32768},
        {"u16 be, high bit", {0x80, 0x00}, [](ByteReader& r) { return r.be<uint16_t>(0); }, 32768},
        {"u24 le", {0x01, 0x02, 0x03}, [](ByteReader& r) { return double(r.unsignedLE(0, 3)); }, 0x030201},
        {"u24 be", {0x01, 0x02, 0x03}, [](ByteReader& r) { return double(r.unsignedBE(0, 3)); }, 0x010203},
        {"s24 be, lowest", {0x80, 0x00, 0x00}, [](ByteReader& r) { return double(r.signedBE(0, 3)); }, -8388608},
        {"s24 be, highest", {0x7F, 0xFF, 0xFF}, [](ByteReader& r) { return double(r.signedBE(0, 3)); }, 8388607},
        {"s24 le, -1", {0xFF, 0xFF, 0xFF}, [](ByteReader& r) { return double(r.signedLE(0, 3)); }, -1},
        {"u32 le", {0x01, 0x02, 0x03, 0x04}, [](ByteReader& r) { return r.le<uint32_t>(0); }, 0x04030201},
        {"u32 be", {0x01, 0x02, 0x03, 0x04}, [](ByteReader& r) { return r.be<uint32_t>(0); }, 0x01020304},
        {"s32 le, lowest", {0x00, 0x00, 0x00, 0x80}, [](ByteReader& r) { return r.le<int32_t>(0); }, -2147483648.0},
        {"u32 le, highest", {0xFF, 0xFF, 0xFF, 0xFF}, [](ByteReader& r) { return r.le<uint32_t>(0); }, 4294967295.0},
        {"s64 be, -1", Bytes(8, 0xFF), [](ByteReader& r) { return double(r.be<int64_t>(0)); }, -1},
        {"u64 be", {0, 0, 0, 1, 0, 0, 0, 2}, [](ByteReader& r) { return double(r.be<uint64_t>(0)); }, 4294967298.0},
        {"u64 le", {2, 0, 0, 0, 1, 0, 0, 0}, [](ByteReader& r) { return double(r.le<uint64_t>(0)); }, 4294967298.0},
        {"float le", {0x00, 0x00, 0x80, 0x3F}, [](ByteReader& r) { return r.le<float>(0); }, 1.0},
        {"float be", {0x3F, 0x80, 0x00, 0x00}, [](ByteReader& r) { return r.be<float>(0); }, 1.0},
        {"double le", {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, [](ByteReader& r) { return r.le<double>(0); }, -2.5},
        {"double be", {0xC0, 0x04, 0, 0, 0, 0, 0, 0}, [](ByteReader& r) { return r.be<double>(0); }, -2.5},
        {"at an offset", {0xAA, 0xBB, 0x01, 0x02}, [](ByteReader& r) { return r.be<uint16_t>(2); }, 0x0102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.read(reader), c.expected);
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(reader.position(), 0u);
    }
}

// A field fits when all of its bytes lie in the span; one byte short, or an offset so large that
// offset + width would wrap, fails and reads as zero.
TEST(ByteReader, ReadsAtAnOffsetOnlyInsideTheSpan) {
    const Bytes bytes = {1, 2, 3, 4};
    constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();
    struct Case {
        std::size_t at;
        std::size_t width;
        bool fits;
    };
    const Case cases[] = {{0, 4, true},  {3, 1, true},      {4, 0, true},      {1, 4, false},        {4, 1, false},
                          {5, 0, false}, {kHuge, 2, false}, {2, kHuge, false}, {kHuge, kHuge, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " + " + std::to_string(c.width));
        ByteReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(reader.fits(c.at, c.width), c.fits);
        const std::string text = reader.text(c.at, c.width);
        EXPECT_EQ(reader.failed(), !c.fits);
        EXPECT_EQ(text, c.fits ? std::string(reinterpret_cast<const char*>(bytes.data()) + c.at, c.width) : "");
    }

    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.le<uint32_t>(1), 0u);  // three of the four bytes are there
    EXPECT_TRUE(reader.failed());
    // Each read at an offset is checked on its own: a field that fits still reads.
    EXPECT_EQ(reader.le<uint16_t>(2), 0x0403);
    EXPECT_EQ(reader.unsignedBE(0, 9), 0u);  // wider than any number
}

// A cursor read past the end reads nothing: the target keeps its bytes, the cursor stays, and
// every later cursor read fails too, even one that would fit.
TEST(ByteReader, ACursorReadPastTheEndFailsWithoutReading) {
    const Bytes bytes = {0x10, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 'c', 0x7F};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.readLE<uint32_t>(), 0x10u);
    EXPECT_EQ(reader.readText(4), std::string("ab\0c", 4));
    EXPECT_EQ(reader.position(), 8u);
    EXPECT_EQ(reader.remaining(), 1u);
    EXPECT_FALSE(reader.failed());

    unsigned char target[2] = {0xEE, 0xEE};
    EXPECT_FALSE(reader.readBytes(target, 2));
    EXPECT_EQ(target[0], 0xEE);
    EXPECT_EQ(target[1], 0xEE);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.position(), 8u);

    EXPECT_EQ(reader.readByte(), 0);  // the one byte left is not read after the failure
    EXPECT_EQ(reader.readText(0), "");
    EXPECT_FALSE(reader.skip(0));
    EXPECT_EQ(reader.position(), 8u);
    EXPECT_EQ(reader.byte(8), 0x7F);  // reads at an offset go on
}

TEST(ByteReader, ReadsInTurnUpToTheEnd) {
    const Bytes bytes = {0x00, 0x2A, 0xFF, 0xFF, 0xFF, 0xFE, 0x01};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.readBE<uint16_t>(), 42);
    EXPECT_EQ(reader.readBE<int32_t>(), -2);
    EXPECT_TRUE(reader.skip(1));
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_TRUE(reader.readBytes(nullptr, 0));
    EXPECT_FALSE(reader.failed());
}

TEST(ByteReader, NoDataIsAnEmptySpan) {
    ByteReader reader(nullptr, 16);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_EQ(reader.readLE<uint16_t>(), 0);
    EXPECT_EQ(reader.byte(0), 0);
    EXPECT_TRUE(reader.failed());
}

}  // namespace
