/*
 * Pins down the byte forms of the UAT uplink and engine records: exact layouts, round trips, and
 * what a record holds after input that is cut short or inconsistent. The tests build a record,
 * turn it into bytes through one shared helper, and compare those bytes or feed altered copies to
 * a second record. Console text is captured as well, in some tests to compare it and in others
 * only to keep it out of the test output. The fixture resets the problem reports before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fusion/Engine_Data.h"
#include "fusion/RecordBytes.h"
#include "fusion/UATUplink_Data.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Returns a copy of the bytes, so an earlier form can still be compared after the same record is
// serialized again.
template <typename R>
Bytes serialized(R& record) {
    int length = -1;
    const auto* bytes = static_cast<const unsigned char*>(record.serialize(&length));
    return Bytes(bytes, bytes + length);
}

// A length of 0 works too: the zero-size array still gives a non-null pointer, and the fill writes
// nothing.
void addPackage(UATUplink_Data& record, uint32_t length, unsigned char fill) {
    UATUplinkPackage package;
    package.length = length;
    package.data.reset(new unsigned char[length]);
    std::memset(package.data.get(), fill, length);
    record.packages.push_back(std::move(package));
}

class OtherRecords : public ::testing::Test {
protected:
    void SetUp() override { resetRecordProblemReports(); }
};
}  // namespace

TEST_F(OtherRecords, UatEmptyRecord) {
    UATUplink_Data record;
    EXPECT_EQ(record.getType(), ISensorData::UAT_UPLINK);
    // With no packages the form is just the four-byte count.
    EXPECT_EQ(serialized(record), Bytes(4, 0));
    testing::internal::CaptureStdout();
    record.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UAT Package Count: 0\n");
}

// A form takes 4 bytes for the count plus 4 + 432 per package: 876 bytes for 2 packages, 1312 for
// 3 and 2184 for 5. The first prints nothing, the second grows the buffer to 2048, and the third
// would not fit in 2048, so it gets its exact size.
TEST_F(OtherRecords, UatBufferGrowsOnceByDoubling) {
    struct Case {
        int packages;
        int size;
        std::string firstOutput;
    };
    const std::vector<Case> cases = {
        {2, 876, ""},
        {3, 1312, "realloc bufLen: 2048\n"},
        {5, 2184, "realloc bufLen: 2184\n"},  // more than twice: exactly what is needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packages);
        UATUplink_Data record;
        for (int i = 0; i < c.packages; ++i) addPackage(record, 432, static_cast<unsigned char>(i + 1));
        testing::internal::CaptureStdout();
        Bytes form = serialized(record);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.firstOutput);
        ASSERT_EQ(static_cast<int>(form.size()), c.size);
        // Count and length are little-endian: 432 is 0x1B0, hence B0 01 00 00. The first payload
        // starts at byte 8.
        EXPECT_EQ(Bytes(form.begin(), form.begin() + 8),
                  (Bytes{static_cast<unsigned char>(c.packages), 0, 0, 0, 0xB0, 0x01, 0, 0}));
        EXPECT_EQ(form[8], 1);
        EXPECT_EQ(form.back(), c.packages);
        // The buffer grown by the first call is kept, so the same record serializes again without
        // a message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(serialized(record), form);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(OtherRecords, UatRoundTripAndPrint) {
    UATUplink_Data out;
    addPackage(out, 432, 0x5A);
    addPackage(out, 0, 0);
    addPackage(out, 7, 0xC3);
    const Bytes form = serialized(out);
    ASSERT_EQ(form.size(), 4u + 436 + 4 + 11);

    UATUplink_Data in;
    // The package already present shows that deserializing replaces the list instead of appending
    // to it.
    addPackage(in, 3, 1);
    in.deserialize(form.data(), static_cast<int>(form.size()));
    ASSERT_EQ(in.packages.size(), 3u);
    EXPECT_EQ(in.packages[0].length, 432u);
    EXPECT_EQ(in.packages[0].data[431], 0x5A);
    EXPECT_EQ(in.packages[1].length, 0u);
    EXPECT_EQ(in.packages[2].length, 7u);
    EXPECT_EQ(in.packages[2].data[0], 0xC3);
    EXPECT_EQ(serialized(in), form);
    testing::internal::CaptureStdout();
    in.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UAT Package Count: 3\nUAT Package 0 has length 432\nUAT Package 1 has length 0\n"
              "UAT Package 2 has length 7\n");
    in.deletePackages();
    EXPECT_TRUE(in.packages.empty());
}

// Reading is all or nothing: if the second package is cut, the intact first one is dropped too.
// The first package ends at byte 13, so a length of 15 leaves two of the four bytes of the second
// length field, and 22 leaves five of its six payload bytes.
TEST_F(OtherRecords, UatMalformedFormsLeaveTheRecordEmpty) {
    UATUplink_Data source;
    addPackage(source, 5, 0x11);
    addPackage(source, 6, 0x22);
    const Bytes good = serialized(source);  // 4 + 9 + 10 = 23 bytes
    ASSERT_EQ(good.size(), 23u);
    struct Case {
        const char* what;
        Bytes form;
        int length;
        size_t packages;
    };
    Bytes trailing = good;
    trailing.insert(trailing.end(), {9, 9});
    Bytes countZero = {0, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5};
    const std::vector<Case> cases = {
        {"whole form", good, 23, 2},
        {"bytes behind ignored", trailing, 25, 2},
        {"last payload one byte short", good, 22, 0},
        {"second length cut", good, 15, 0},
        {"count 0 whatever follows", countZero, 13, 0},
        {"count cut", good, 3, 0},
        {"count beyond the bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 8, 0},
        {"payload length beyond the bytes", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 9, 0},
        {"negative length", good, -23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UATUplink_Data record;
        // Without a package to begin with, an expected count of 0 would also pass if deserializing
        // returned early and cleared nothing.
        addPackage(record, 3, 1);
        testing::internal::CaptureStdout();
        record.deserialize(c.form.data(), c.length);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(record.packages.size(), c.packages);
    }
}

TEST_F(OtherRecords, EngineNewRecordGoldenForm) {
    Engine_Data record;
    EXPECT_EQ(record.getType(), ISensorData::ENGINE);
    // The 63 bytes are 1 for the version, 22 values of 2 bytes, and two counter blocks of 9 bytes
    // starting at 45 and 54.
    Bytes expected(63, 0);
    expected[0] = 0x01;
    expected[54] = 0x01;  // counter block 1 repeats its index
    EXPECT_EQ(serialized(record), expected);
    testing::internal::CaptureStdout();
    record.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Engine Data package\n");
}

TEST_F(OtherRecords, EngineRoundTripAtTheDocumentedOffsets) {
    Engine_Data out;
    // Gives each value its own number, from -900 to 1200, so a shifted offset shows up.
    for (int i = 0; i < Engine_Data::valueCount; ++i) out.values[i] = static_cast<int16_t>(100 * i - 900);
    out.values[0] = -1;
    out.counters[0] = {0, 0x01020304, 0xA0B0C0D0};
    out.counters[1] = {1, 0xFFFFFFFF, 12345};
    const Bytes form = serialized(out);
    ASSERT_EQ(form.size(), 63u);
    EXPECT_EQ(form[1], 0xFF);
    EXPECT_EQ(form[2], 0xFF);
    EXPECT_EQ(form[1 + 2 * 21], static_cast<unsigned char>(1200 & 0xFF));
    EXPECT_EQ(form[45], 0);
    // Within a block the index byte comes first, then the first value and the pulse count, both
    // little-endian.
    EXPECT_EQ(Bytes(form.begin() + 46, form.begin() + 54), (Bytes{4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}));
    EXPECT_EQ(form[54], 1);
    EXPECT_EQ(Bytes(form.begin() + 59, form.end()), (Bytes{0x39, 0x30, 0, 0}));

    Bytes longer = form;
    longer.push_back(0x77);  // a 64th byte is ignored
    Engine_Data in;
    in.deserialize(longer.data(), static_cast<int>(longer.size()));
    EXPECT_EQ(in.values[0], -1);
    EXPECT_EQ(static_cast<uint16_t>(in.values[0]), 65535);  // as an analog indication reads it
    EXPECT_EQ(in.values[21], 1200);
    EXPECT_EQ(in.counters[0].firstValue, 0x01020304u);
    EXPECT_EQ(in.counters[0].pulseCount, 0xA0B0C0D0u);
    EXPECT_EQ(in.counters[1].counterNumber, 1);
    EXPECT_EQ(in.counters[1].pulseCount, 12345u);
    // The extra byte leaves no trace: the record serializes to the 63-byte form again.
    EXPECT_EQ(serialized(in), form);
}

TEST_F(OtherRecords, EngineShortFormAndOtherVersion) {
    Engine_Data source;
    source.values[3] = 777;
    const Bytes form = serialized(source);

    Engine_Data record;
    // Differs from the 777 in the form, so a value that was wrongly taken over would be seen.
    record.values[3] = 5;
    testing::internal::CaptureStdout();
    // One byte too few, or a null pointer with the full length, leaves both values and version
    // untouched.
    record.deserialize(form.data(), 62);
    record.deserialize(nullptr, 63);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(record.values[3], 5);
    EXPECT_EQ(record.version, 1);

    // From a form of another version only the version number is taken; the value stays 5 although
    // the form carries 777. Serializing then writes the stored version, not a fixed 1.
    Bytes version2 = form;
    version2[0] = 2;
    record.deserialize(version2.data(), 63);
    EXPECT_EQ(record.version, 2);
    EXPECT_EQ(record.values[3], 5);
    EXPECT_EQ(serialized(record)[0], 0x02);

    Bytes version0 = form;
    version0[0] = 0;  // "no data": the last values stay, the version tells consumers
    record.deserialize(version0.data(), 63);
    EXPECT_EQ(record.version, 0);
    EXPECT_EQ(record.values[3], 5);
}
