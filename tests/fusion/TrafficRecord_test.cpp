/*
 * Checks the packed byte form of a traffic record in both directions against blocks encoded by
 * hand. The form is one version byte followed by 53 bytes per target, in ascending address order.
 * Records are filled through their address-keyed map, serialized and compared byte by byte, or
 * read from bytes and compared field by field. Further cases cover cut forms, values that do not
 * fit, reuse of the output buffer and the printed text. Error reports go to standard output and
 * have state of their own, which is reset before each test so that captured output can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fusion/RecordBytes.h"
#include "fusion/Traffic_Data.h"

namespace {
using Bytes = std::vector<unsigned char>;

// A part written in braces becomes a vector of those values, so {0x03} adds the single version
// byte 3 and not three zero bytes.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Hand-encoded blocks: doubles and floats as their IEEE 754 bit patterns, least significant byte first.
// 0x00ABCDEF at 8.5 E, 47.25 N, 2500.9 ft (packed 2500), 120 kt, -500 fpm, squawk 7000, class 1,
// track 90, "D-EFGH".
const Bytes kBlockA = {0xEF, 0xCD, 0xAB, 0x00,                          // address
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x40,  // longitude 8.5
                       0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x47, 0x40,  // latitude 47.25
                       0xC4, 0x09, 0x00, 0x00,                          // altitude 2500
                       0x78, 0x00, 0x00, 0x00,                          // velocity 120
                       0x0C, 0xFE, 0xFF, 0xFF,                          // climb rate -500
                       0x58, 0x1B, 0x00, 0x00,                          // squawk 7000
                       0x01, 0x00, 0x00, 0x00,                          // capability 1
                       0x00, 0x00, 0xB4, 0x42,                          // track 90.0f
                       'D',  '-',  'E',  'F',  'G',  'H',  0x00, 0x00, 0x00};
// Address 0x10 with every other field not available.
const Bytes kBlockB = {0x10, 0x00, 0x00, 0x00,                          // address
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x76, 0xC0,  // longitude -360
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x76, 0xC0,  // latitude -360
                       0x60, 0x79, 0xFE, 0xFF,                          // altitude -100000
                       0x60, 0x79, 0xFE, 0xFF,                          // velocity -100000
                       0x60, 0x79, 0xFE, 0xFF,                          // climb rate -100000
                       0x00, 0x00, 0x00, 0x00,                          // squawk 0
                       0xA0, 0x86, 0x01, 0x00,                          // capability 100000
                       0x00, 0x00, 0xB4, 0xC3,                          // track -360.0f
                       0,    0,    0,    0,    0,    0,    0,    0,    0};

TrafficElement targetA() {
    TrafficElement e;
    e.icaoAddress = 0xABCDEF;
    e.longitude = 8.5;
    e.latitude = 47.25;
    // Kept with a fraction on purpose of the packing tests: the block holds a 32-bit integer, so
    // 2500.9 comes back as 2500.
    e.altitude = 2500.9;
    e.velocity = 120;
    e.climbRate = -500;
    e.squawk = 7000;
    e.capabilityIndex = 1;
    e.groundtrack = 90.0f;
    e.name = "D-EFGH";
    return e;
}

// Copies the bytes out, because the returned pointer leads to a buffer that the record keeps and
// fills again on the next serialize.
Bytes serialized(Traffic_Data& record) {
    int length = -1;
    const auto* bytes = static_cast<const unsigned char*>(record.serialize(&length));
    return Bytes(bytes, bytes + length);
}

class TrafficRecord : public ::testing::Test {
protected:
    void SetUp() override { resetRecordProblemReports(); }
};
}  // namespace

TEST_F(TrafficRecord, PacksVersionAndBlocksInAscendingAddressOrder) {
    // The fields add up to 4 + 8 + 8 + 6 * 4 + 9 = 53 bytes, with the name starting at offset 44.
    // The other tests compute their offsets from this size.
    ASSERT_EQ(kBlockA.size(), 53u);
    ASSERT_EQ(kBlockB.size(), 53u);
    struct Case {
        const char* what;
        unsigned char version;
        std::vector<TrafficElement> inserted;
        Bytes expected;
    };
    // Only the address is set, so comparing with the second block also pins the default value of
    // every other packed field.
    TrafficElement b;
    b.icaoAddress = 0x10;
    const std::vector<Case> cases = {
        {"no targets", 0, {}, {0x00}},
        {"one target", 0, {targetA()}, concat({{0x00}, kBlockA})},
        // Inserted high address first: the form still starts with the lower one.
        {"two targets", 3, {targetA(), b}, concat({{0x03}, kBlockB, kBlockA})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Traffic_Data record;
        record.version = c.version;
        for (const TrafficElement& e : c.inserted) record.traffic[e.icaoAddress] = e;
        const Bytes bytes = serialized(record);
        // Two targets give 1 + 2 * 53 = 107 bytes.
        EXPECT_EQ(bytes.size(), 1 + 53 * c.inserted.size());
        EXPECT_EQ(bytes, c.expected);
        EXPECT_EQ(record.getType(), ISensorData::TRAFFIC);
    }
}

TEST_F(TrafficRecord, ReadsGoldenFormAndReproducesIt) {
    const Bytes form = concat({{0x07}, kBlockB, kBlockA});
    Traffic_Data record;
    record.deserialize(form.data(), static_cast<int>(form.size()));
    EXPECT_EQ(record.version, 7);
    ASSERT_EQ(record.traffic.size(), 2u);
    const TrafficElement& a = record.traffic.at(0xABCDEF);
    EXPECT_EQ(a.icaoAddress, 0xABCDEFu);
    EXPECT_EQ(a.longitude, 8.5);
    EXPECT_EQ(a.latitude, 47.25);
    // The block holds the whole number, so this is exactly 2500 and not the 2500.9 of targetA.
    EXPECT_EQ(a.altitude, 2500.0);
    EXPECT_EQ(a.velocity, 120);
    EXPECT_EQ(a.climbRate, -500);
    EXPECT_EQ(a.squawk, 7000);
    EXPECT_EQ(a.capabilityIndex, 1);
    EXPECT_EQ(a.groundtrack, 90.0f);
    EXPECT_EQ(a.name, "D-EFGH");
    EXPECT_TRUE(a.hasPosition());
    const TrafficElement& b = record.traffic.at(0x10);
    EXPECT_FALSE(b.hasPosition());
    EXPECT_EQ(b.altitude, -100000.0);
    EXPECT_EQ(b.velocity, TrafficElement::invalidInt);
    EXPECT_EQ(b.capabilityIndex, 100000);
    EXPECT_EQ(b.name, "");

    // Into a record that already held other targets: they are all replaced.
    Traffic_Data copy;
    // An address that is not in the form; if reading merged instead of replacing, the bytes
    // compared below would contain a third block.
    copy.traffic[0x999].name = "OLD";
    copy.deserialize(form.data(), static_cast<int>(form.size()));
    EXPECT_EQ(serialized(copy), form);
}

TEST_F(TrafficRecord, NameAndAltitudePacking) {
    struct Case {
        std::string name;
        double altitude;
        std::string nameBack;
        double altitudeBack;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"D-EFGH", 2500.9, "D-EFGH", 2500.0},
        {"ABCDEFGHIJKL", -35.7, "ABCDEFGHI", -35.0},  // cut to 9 bytes; toward zero
        {"N100AB", 0.0, "N100AB", 0.0},               // the digit zero is no terminator
        {"123456789", 1e12, "123456789", -100000.0},  // beyond 32 bits: not available
        {"", nan, "", -100000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Traffic_Data out;
        TrafficElement e = targetA();
        e.name = c.name;
        e.altitude = c.altitude;
        out.traffic[e.icaoAddress] = e;
        int length = 0;
        // The bytes belong to out, which therefore has to stay alive and unserialized until in has
        // read them.
        const auto* bytes = static_cast<const unsigned char*>(out.serialize(&length));
        // Always 1 + 53, whatever the name's length: the name field is nine bytes wide. A
        // nine-character name fills it with no terminating zero, so the reader must stop at the
        // field's end.
        ASSERT_EQ(length, 54);
        Traffic_Data in;
        in.deserialize(bytes, length);
        ASSERT_EQ(in.traffic.count(e.icaoAddress), 1u);
        EXPECT_EQ(in.traffic.at(e.icaoAddress).name, c.nameBack);
        EXPECT_EQ(in.traffic.at(e.icaoAddress).altitude, c.altitudeBack);
    }
}

TEST_F(TrafficRecord, ShortAndOddForms) {
    struct Case {
        const char* what;
        Bytes form;
        // Since -1 is taken as the marker, the negative length case uses -3.
        int length;  // -1: the form's size
        unsigned char version;
        size_t targets;
        bool reported;
    };
    // 1 + 53 + 20 = 74 bytes: one whole block is kept, and the 20 left over are reported and
    // dropped.
    Bytes cut = concat({{0x02}, kBlockA, Bytes(kBlockB.begin(), kBlockB.begin() + 20)});
    Bytes twice = concat({{0x00}, kBlockA, kBlockA});
    twice[1 + 53 + 44] = 'X';  // the later block of the same address carries another name
    const std::vector<Case> cases = {
        {"version only", {0x05}, -1, 5, 0, false},
        {"empty", {}, 0, 9, 0, false},
        {"negative length", {0x05}, -3, 9, 0, false},
        {"1 + 53 + 20 bytes", cut, -1, 2, 1, true},
        {"length shorter than the bytes", cut, 1 + 52, 2, 0, true},
        {"same address twice", twice, -1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same message, so the report state is cleared for each one and not
        // just once per test.
        resetRecordProblemReports();
        Traffic_Data record;
        // Version 9 and the target at 0x42 are there to be overwritten. With no bytes to read the
        // version stays 9, yet the old target is still removed, so the expected count is 0.
        record.version = 9;
        record.traffic[0x42] = targetA();
        testing::internal::CaptureStdout();
        // The empty form is passed as a null pointer, so a length of 0 must be enough to keep the
        // reader from touching the data.
        record.deserialize(c.form.empty() ? nullptr : c.form.data(),
                           c.length == -1 ? static_cast<int>(c.form.size()) : c.length);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(record.version, c.version);
        EXPECT_EQ(record.traffic.size(), c.targets);
        EXPECT_EQ(out, c.reported ? "Error: Wrong traffic format.\n" : "");
    }
    Traffic_Data record;
    record.deserialize(twice.data(), static_cast<int>(twice.size()));
    // Both blocks have the same address, so the map keeps one target, and the later block wins.
    EXPECT_EQ(record.traffic.at(0xABCDEF).name, "X-EFGH");
}

TEST_F(TrafficRecord, ElementRefusesShortBlockUnchanged) {
    TrafficElement e = targetA();
    testing::internal::CaptureStdout();
    // The call returns the length it was given both here and for the whole block below, so the
    // result does not tell success from refusal; the unchanged fields and the message do.
    EXPECT_EQ(e.deserialize(0, kBlockB.data(), 52), 52);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Wrong traffic format.\n");
    EXPECT_EQ(e.icaoAddress, 0xABCDEFu);
    EXPECT_EQ(e.name, "D-EFGH");
    EXPECT_EQ(e.deserialize(0, kBlockB.data(), 53), 53);
    EXPECT_EQ(e.icaoAddress, 0x10u);
}

TEST_F(TrafficRecord, HasPosition) {
    struct Case {
        double longitude, latitude;
        bool expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One coordinate at -360 is enough to mean no position. The comparison has a tolerance: 5e-9
    // away still counts as -360, while 1e-6 away is already a position. Zero for both is a valid
    // place.
    const std::vector<Case> cases = {
        {-360.0, 47.0, false}, {8.0, -360.0, false},        {-360.0 + 5e-9, 47.0, false}, {0.0, 0.0, true},
        {-180.0, -90.0, true}, {-360.0 + 1e-6, 47.0, true}, {nan, 47.0, false},  // a broken number is no position
                                                                                 // either
    };
    for (const Case& c : cases) {
        TrafficElement e;
        e.longitude = c.longitude;
        e.latitude = c.latitude;
        EXPECT_EQ(e.hasPosition(), c.expected) << c.longitude << ", " << c.latitude;
    }
}

TEST_F(TrafficRecord, BufferGrowsAndIsReused) {
    Traffic_Data record;
    for (uint32_t a = 1; a <= 40; ++a) record.traffic[a].icaoAddress = a;  // 1 + 40 * 53 = 2121 bytes
    int length = 0;
    // The pointer is kept to show that later calls return the same buffer, both for the same
    // content and after the record shrinks.
    const void* first = record.serialize(&length);
    ASSERT_EQ(length, 2121);
    const auto* bytes = static_cast<const unsigned char*>(first);
    // Offset 1 + 39 * 53 = 2068 is the low address byte of the fortieth block.
    EXPECT_EQ(bytes[1 + 39 * 53], 40);  // the last block is the highest address
    int again = 0;
    EXPECT_EQ(record.serialize(&again), first);
    EXPECT_EQ(again, 2121);
    // Removes the targets only; the version byte is still written, hence a length of 1.
    record.deleteTraffic();
    EXPECT_EQ(record.serialize(&again), first);
    EXPECT_EQ(again, 1);
}

TEST_F(TrafficRecord, PrintsVersionAndOneLinePerTarget) {
    Traffic_Data record;
    record.version = 2;
    record.traffic[0xABCDEF] = targetA();
    testing::internal::CaptureStdout();
    record.print();
    // The address is printed in decimal, 0xABCDEF being 11259375, and the altitude comes from the
    // element itself, so it keeps the fraction that packing would drop.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Traffic data version: 2\n"
              "-> name: D-EFGH, icaoAddress: 11259375, longitude: 8.500000, latitude: 47.250000, altitude: "
              "2500.900000, velocity: 120, climbRate: -500, squawk: 7000, capabilityIndex: 1\n");
}
