// The "SDat" datagram reader on hand-built datagrams: good, cut off, corrupted and lying ones.
#include "sensors/SDatReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sensors/ISensorDataFactory.h"
#include "fusion/RecordBytes.h"
#include "fusion/SensorData.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPForwarder.h"

namespace sdat_reader_test {

namespace {

using Bytes = std::vector<uint8_t>;

void putLE(Bytes& b, int32_t v) {
    // The shift works on the unsigned value, so negative numbers come out in two's complement: -2
    // gives FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
}

// A record with a correct checksum unless told otherwise; lengthField overrides the length.
Bytes record(int32_t type, const Bytes& payload, uint8_t warning = 0, uint8_t sequence = 0, int64_t lengthField = -1) {
    // The header takes 15 bytes: magic at 0, type at 4, length at 8, checksum at 12, warning at
    // 13, sequence at 14. The payload follows at 15.
    Bytes r = {'S', 'D', 'a', 't'};
    putLE(r, type);
    // -1 stands for "use the payload's size", so it cannot be forged as a length itself; the
    // negative length case uses -2.
    putLE(r, lengthField >= INT32_MIN && lengthField != -1 ? static_cast<int32_t>(lengthField)
                                                           : static_cast<int32_t>(payload.size()));
    r.push_back(0);
    r.push_back(warning);
    r.push_back(sequence);
    r.insert(r.end(), payload.begin(), payload.end());
    // Summed last, over the forged fields too, so a record with a false type or length still has a
    // matching checksum and is dropped for the forged field alone.
    unsigned sum = 0;
    for (size_t i = 0; i < r.size(); ++i)
        if (i != 12) sum += r[i];
    r[12] = static_cast<uint8_t>(sum % 256);
    return r;
}

// An 8-byte double and a 4-byte stamp in the host's byte order, 12 bytes in all. With the header
// the record is 27 bytes long.
Bytes altitudeForm(double metres, uint32_t stamp) {
    Bytes b(12);
    std::memcpy(b.data(), &metres, 8);
    std::memcpy(b.data() + 8, &stamp, 4);
    return b;
}

Bytes speedForm(double knots) {
    Bytes b(12, 0);
    std::memcpy(b.data(), &knots, 8);
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Only altitude and ground speed get a factory, which leaves the other types free to show what
// happens to a record nobody can build. The manager stands before the reader that is given its
// address. The problem reports are kept outside the fixture, so they are reset for each test.
struct SDatReaderTest : ::testing::Test {
    SDatReaderTest() {
        resetRecordProblemReports();
        manager.addSensorDataFactory(ISensorData::ALTITUDE, new SensorDataFactory<Altitude_Data>("Altitude"));
        manager.addSensorDataFactory(ISensorData::GROUND_SPEED, new SensorDataFactory<GroundSpeed_Data>("GroundSpeed"));
    }
    // Hands on the reader's own reference, so look at the items before reading the next datagram.
    const std::vector<SDatReader::Item>& read(const Bytes& d) {
        return reader.read(d.data(), static_cast<int>(d.size()));
    }
    // The cast is unchecked and the pointer is followed at once, so an altitude record must have
    // been read before this is called.
    double altitude() { return static_cast<Altitude_Data*>(reader.getRecord(ISensorData::ALTITUDE))->altitude; }

    SensorManager manager{nullptr};
    SDatReader reader{&manager};
};

}  // namespace

// The worked example of the format: type 5, no payload, warning 2, sequence 7 sums to 122.
TEST(SDatCheckSum, WorkedExampleAndEdges) {
    // The magic adds up to 83 + 68 + 97 + 116 = 364. With 5, 2 and 7 that is 378, and 378 - 256 =
    // 122.
    const Bytes example = {'S', 'D', 'a', 't', 5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 7};
    EXPECT_EQ(calcCheckSum(example.data(), 15, 12), 122);
    Bytes withSum = example;
    withSum[12] = 122;
    EXPECT_EQ(calcCheckSum(withSum.data(), 15, 12), 122);  // the stored byte is left out
    // Index -1 leaves no byte out, so the stored 122 is added once more: 244.
    EXPECT_EQ(calcCheckSum(withSum.data(), 15, -1), (122 + 122) % 256);
    const Bytes ones(300, 1);
    // 300 ones without the one left out give 299, which is 43 after the cut to a byte.
    EXPECT_EQ(calcCheckSum(ones.data(), 300, 0), 299 % 256);
    EXPECT_EQ(calcCheckSum(ones.data(), 0, -1), 0);
    // A negative count sums nothing, just like zero.
    EXPECT_EQ(calcCheckSum(ones.data(), -5, -1), 0);
}

TEST_F(SDatReaderTest, WorkedExampleRecordIsAccepted) {
    Bytes example = {'S', 'D', 'a', 't', 5, 0, 0, 0, 0, 0, 0, 0, 122, 2, 7};
    const auto& items = read(example);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, ISensorData::ALTITUDE);
    EXPECT_EQ(items[0].warning, ISensor::WRONG);
    EXPECT_EQ(items[0].sequence, 7);
    // One off the right sum is enough to lose the record. The count of 1 also shows that the
    // accepted read before it dropped nothing.
    example[12] = 121;
    EXPECT_TRUE(read(example).empty());
    EXPECT_EQ(reader.getDroppedCount(), 1u);
}

TEST_F(SDatReaderTest, GoodDatagramGivesItsRecordsInOrder) {
    // The junk ends in "SD" and the real magic follows directly, so the scan has to give up the
    // half match and still find the record at byte 3.
    const Bytes d = join({Bytes{0xAA, 'S', 'D'},  // junk, half a magic
                          record(ISensorData::GROUND_SPEED, speedForm(88.5), 1, 200),
                          record(ISensorData::ALTITUDE, altitudeForm(1500.25, 9), 0, 201), Bytes{'x', 'y'}});
    const auto& items = read(d);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, ISensorData::GROUND_SPEED);
    EXPECT_EQ(items[0].warning, ISensor::MAYBE_WRONG);
    EXPECT_EQ(items[0].sequence, 200);
    EXPECT_EQ(static_cast<GroundSpeed_Data*>(items[0].record)->groundSpeed, 88.5);
    EXPECT_EQ(items[1].type, ISensorData::ALTITUDE);
    // The item points at the reader's own record for the type, not at a copy.
    EXPECT_EQ(items[1].record, reader.getRecord(ISensorData::ALTITUDE));
    EXPECT_EQ(altitude(), 1500.25);
    EXPECT_EQ(static_cast<Altitude_Data*>(items[1].record)->timeStamp, 9u);
    // Stray bytes before and after the records do not count as dropped records.
    EXPECT_EQ(reader.getDroppedCount(), 0u);
}

TEST_F(SDatReaderTest, BadRecordsAreDroppedAndTheGoodOnesAroundThemKept) {
    const Bytes good1 = record(ISensorData::ALTITUDE, altitudeForm(100, 1));
    const Bytes good2 = record(ISensorData::GROUND_SPEED, speedForm(50));
    Bytes corrupted = record(ISensorData::ALTITUDE, altitudeForm(999, 2));
    // Byte 20 is the sixth byte of the payload. Changing one bit after the checksum was stored
    // moves the sum by 16.
    corrupted[20] ^= 0x10;
    Bytes badWarning = record(ISensorData::GROUND_SPEED, speedForm(60), 7);

    struct Case {
        const char* name;
        Bytes datagram;
        size_t items;
        unsigned dropped;
    };
    // In the cases where a whole good record follows the bad one, it must still be found, so a
    // false length may not carry the scan past it. INT32_MAX is the length that would overflow if
    // it were simply added to a position. A bare magic counts as one dropped record, an empty
    // datagram as none.
    const Case cases[] = {
        {"checksum wrong", join({good1, corrupted, good2}), 2, 1},
        {"header cut off", join({good1, Bytes(good2.begin(), good2.begin() + 10)}), 1, 1},
        {"payload cut off", join({good1, Bytes(good2.begin(), good2.end() - 1)}), 1, 1},
        {"length claims more than is left", join({record(5, altitudeForm(1, 1), 0, 0, INT32_MAX), good2}), 1, 1},
        {"negative length", join({record(5, altitudeForm(1, 1), 0, 0, -2), good2}), 1, 1},
        {"type above the last", join({record(23, {}), good2}), 1, 1},
        {"negative type", join({record(-1, {}), good2}), 1, 1},
        {"no record factory for the type", join({record(ISensorData::HEADING, Bytes(12, 0)), good2}), 1, 1},
        {"empty datagram", {}, 0, 0},
        {"only the magic", Bytes{'S', 'D', 'a', 't'}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SensorManager manager(nullptr);
        manager.addSensorDataFactory(ISensorData::ALTITUDE, new SensorDataFactory<Altitude_Data>("Altitude"));
        // Each case has a manager and a reader of its own, so the dropped count starts from zero
        // every time.
        manager.addSensorDataFactory(ISensorData::GROUND_SPEED, new SensorDataFactory<GroundSpeed_Data>("GroundSpeed"));
        SDatReader fresh(&manager);
        EXPECT_EQ(fresh.read(c.datagram.data(), static_cast<int>(c.datagram.size())).size(), c.items);
        EXPECT_EQ(fresh.getDroppedCount(), c.dropped);
    }
    // An unknown warning byte is taken as the worst.
    const auto& items = read(badWarning);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].warning, ISensor::WRONG);
}

TEST_F(SDatReaderTest, ShortPayloadLeavesTheRecordUnchanged) {
    read(record(ISensorData::ALTITUDE, altitudeForm(321, 1)));
    ASSERT_EQ(altitude(), 321);
    // A well-framed record whose form is too short for its class: the class refuses it.
    read(record(ISensorData::ALTITUDE, Bytes(5, 0xFF)));
    // The frame and the form are checked separately: 5 bytes pass as a frame but are too few for
    // the 12-byte form. Had any of the FF bytes been copied, 321 would have changed.
    EXPECT_EQ(altitude(), 321);
}

TEST_F(SDatReaderTest, RefusedRecordsKeepTheirEarlierData) {
    // Sets the sequence the filter compares with. The difference is taken as a signed byte, so 9 -
    // 10 = -1 is late, while 11 would give 1 and pass. The 27 passed as the size is 15 header
    // bytes and 12 of payload.
    read(record(ISensorData::ALTITUDE, altitudeForm(700, 1), 0, 10));
    // The caller drops the late record (sequence 9 after 10) before its payload is read.
    const auto& items = reader.read(record(ISensorData::ALTITUDE, altitudeForm(650, 2), 0, 9).data(), 27,
                                    [](const SDatFrame& f) { return static_cast<int8_t>(f.sequence - 10) > 0; });
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(altitude(), 700);
    // A record the caller refuses is not a damaged one, so it is not counted as dropped.
    EXPECT_EQ(reader.getDroppedCount(), 0u);
}

TEST_F(SDatReaderTest, RepeatedTypeKeepsOneItemWithTheLaterData) {
    const auto& items = read(
        join({record(ISensorData::ALTITUDE, altitudeForm(1, 1), 0, 3), record(ISensorData::GROUND_SPEED, speedForm(2)),
              record(ISensorData::ALTITUDE, altitudeForm(3, 1), 2, 4)}));
    ASSERT_EQ(items.size(), 2u);
    // The item keeps the place of the first altitude record but carries the sequence, warning and
    // data of the second.
    EXPECT_EQ(items[0].type, ISensorData::ALTITUDE);
    EXPECT_EQ(items[0].sequence, 4);
    EXPECT_EQ(items[0].warning, ISensor::WRONG);
    EXPECT_EQ(altitude(), 3);
}

TEST(SDatScan, MagicInsideAPayloadIsNotARecord) {
    // The payload carries a complete record of its own; the scan continues behind the outer one.
    const Bytes inner = record(ISensorData::GROUND_SPEED, speedForm(5));
    // The outer record is 15 + 27 = 42 bytes long. Its length field carries the scan over the
    // inner magic, which would otherwise be reported as a second record.
    const Bytes outer = record(ISensorData::RAW, inner);
    int calls = 0;
    EXPECT_EQ(scanSDatDatagram(outer.data(), static_cast<int>(outer.size()),
                               [&](const SDatFrame& f) {
                                   ++calls;
                                   EXPECT_EQ(f.type, ISensorData::RAW);
                                   EXPECT_EQ(f.length, static_cast<int>(inner.size()));
                               }),
              1);
    EXPECT_EQ(calls, 1);
    // Null data gives 0 records even with a positive size, and the empty callback is not called.
    EXPECT_EQ(scanSDatDatagram(nullptr, 10, nullptr), 0);
}

}  // namespace sdat_reader_test
