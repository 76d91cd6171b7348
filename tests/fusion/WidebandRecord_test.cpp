/*
 * Pins down the byte form of a Wideband_Data record: a four-byte header value, a four-byte packet
 * count, then a two-byte length and the data for each packet, with the numbers little-endian.
 * Records go through serialize and deserialize and are compared as bytes or field by field. A
 * malformed form must keep the packets that were read whole and print a report. The serialize
 * buffer is shared between records, so bytes that must outlast the next call are copied out first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusion/RecordBytes.h"
#include "fusion/Wideband_Data.h"

namespace {
using Bytes = std::vector<unsigned char>;

// The result is a copy, so it stays valid when another record is serialized into the same buffer.
Bytes serialized(Wideband_Data& record) {
    int length = -1;
    const auto* bytes = static_cast<const unsigned char*>(record.serialize(&length));
    return Bytes(bytes, bytes + length);
}

class WidebandRecord : public ::testing::Test {
protected:
    void SetUp() override { resetRecordProblemReports(); }
};
}  // namespace

TEST_F(WidebandRecord, GoldenForms) {
    Wideband_Data empty;
    EXPECT_EQ(empty.getType(), ISensorData::WIDEBAND);
    EXPECT_EQ(serialized(empty), Bytes(8, 0));
    testing::internal::CaptureStdout();
    empty.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Wideband Data package: count: 0\n");

    Wideband_Data record;
    record.headerValue = 1;
    const unsigned char three[] = {0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(record.addPacket(three, 3));
    ASSERT_TRUE(record.addPacket(nullptr, 0));
    // Header 1, count 2, then length 3 with its three bytes, then length 0 with nothing after it:
    // a null packet of length zero is a real packet and is counted.
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0xAA, 0xBB, 0xCC, 0x00, 0x00};
    EXPECT_EQ(serialized(record), expected);

    Wideband_Data bigHeader;
    bigHeader.headerValue = 0x12345678;
    // 258 bytes make a length of 0x0102, written low byte first as 02 01; a length below 256 would
    // leave the high byte zero and test less.
    bigHeader.packets.push_back({Bytes(0x0102, 0x5A)});
    const Bytes big = serialized(bigHeader);
    ASSERT_EQ(big.size(), 8u + 2 + 0x0102);
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 10), (Bytes{0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0, 0x02, 0x01}));
}

TEST_F(WidebandRecord, RoundTrip) {
    Wideband_Data out;
    out.headerValue = 0xDEADBEEF;
    out.addPacket("hello", 5);
    out.addPacket("", 0);
    const Bytes longest(WidebandPacket::maxLength, 0x33);
    ASSERT_TRUE(out.addPacket(longest.data(), longest.size()));
    const Bytes form = serialized(out);
    ASSERT_EQ(form.size(), 8u + 7 + 2 + 2 + 65535);

    Wideband_Data in;
    // This packet must be gone afterwards, since deserialize replaces the list and does not append
    // to it.
    in.addPacket("old", 3);
    in.deserialize(form.data(), static_cast<int>(form.size()));
    EXPECT_EQ(in.headerValue, 0xDEADBEEFu);
    ASSERT_EQ(in.packets.size(), 3u);
    EXPECT_EQ(in.packets[0].data, (Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(in.packets[1].data.empty());
    EXPECT_EQ(in.packets[2].data, longest);
    EXPECT_EQ(serialized(in), form);
}

TEST_F(WidebandRecord, AllRecordsShareOneSerializeBuffer) {
    Wideband_Data a, b;
    a.headerValue = 0x11;
    b.headerValue = 0x22;
    int lengthA = 0, lengthB = 0;
    const auto* bytesA = static_cast<const unsigned char*>(a.serialize(&lengthA));
    EXPECT_EQ(bytesA[0], 0x11);
    const auto* bytesB = static_cast<const unsigned char*>(b.serialize(&lengthB));
    EXPECT_EQ(bytesB, bytesA);
    EXPECT_EQ(bytesA[0], 0x22);  // the first record's bytes are gone
}

TEST_F(WidebandRecord, MalformedForms) {
    struct Case {
        const char* what;
        Bytes form;
        uint32_t header;
        std::vector<size_t> packetLengths;
        bool reported;
    };
    // The header value is taken even when the count behind it is cut. In the "second packet cut"
    // case the first packet uses 1, 0, 0xAB; then a length of 3 meets two remaining bytes, so one
    // packet of length 1 is kept and the loss is reported.
    const std::vector<Case> cases = {
        {"count 0, bytes behind ignored", {7, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9}, 7, {}, false},
        {"head cut", {7, 0, 0, 0, 1, 0}, 7, {}, true},
        {"count beyond the bytes", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1, {}, true},
        {"second packet cut", {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0xAB, 3, 0, 0xCD, 0xEF}, 1, {1}, true},
        {"length bytes cut", {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0xAB, 3}, 1, {1}, true},
        {"packet length beyond the form", {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 2}, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecordProblemReports();
        Wideband_Data record;
        record.addPacket("x", 1);
        testing::internal::CaptureStdout();
        record.deserialize(c.form.data(), static_cast<int>(c.form.size()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(record.headerValue, c.header);
        std::vector<size_t> lengths;
        for (const WidebandPacket& p : record.packets) lengths.push_back(p.data.size());
        EXPECT_EQ(lengths, c.packetLengths);
        EXPECT_EQ(!out.empty(), c.reported) << out;
    }
    // The given length bounds the read, whatever lies behind it.
    const Bytes form = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0xAB, 0xCD};
    Wideband_Data record;
    testing::internal::CaptureStdout();
    // The form has 12 bytes and its packet needs the last two; with 11 given, one data byte
    // remains and the packet is dropped.
    record.deserialize(form.data(), 11);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(record.packets.empty());
    record.deserialize(nullptr, 100);
    EXPECT_TRUE(record.packets.empty());
}

TEST_F(WidebandRecord, PacketsTooLongForTheFormAreRefused) {
    Wideband_Data record;
    // 65536 bytes, one more than a two-byte length can express.
    const Bytes tooLong(WidebandPacket::maxLength + 1, 1);
    EXPECT_FALSE(record.addPacket(tooLong.data(), tooLong.size()));
    EXPECT_TRUE(record.packets.empty());
    // Put there directly: left out, and the count says so, so the form stays readable.
    record.packets.push_back({tooLong});
    record.addPacket("ab", 2);
    testing::internal::CaptureStdout();
    const Bytes form = serialized(record);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(form, (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 'a', 'b'}));
}
