#include "sensors/LogFileForwarder.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdio>
#include <random>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/IniFile.h"
#include "GuiTreeSearch.h"
#include "LogFileTestKit.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

// The rule alone: records what it would send.
class CapturingForwarder : public SensorForwarderBase {
public:
    CapturingForwarder(const TypeMapping& mapping, int period, uint32_t initialStamp)
        : SensorForwarderBase(mapping, period, initialStamp) {}
    std::string getName() override { return "capture"; }
    std::vector<std::pair<ISensor*, ISensorData::Type>> sent;

protected:
    void emitRecord(ISensor* sensor, ISensorData::Type type, const void*, int) override {
        sent.emplace_back(sensor, type);
    }
};

class ForwardingRuleTest : public testing::Test {
protected:
    ForwardingRuleTest() {
        a.add<Altitude_Data>(ISensorData::ALTITUDE);
        a.add<Heading_Data>(ISensorData::HEADING);
        a.add<Attitude_Data>(ISensorData::ATTITUDE);
        b.add<Altitude_Data>(ISensorData::VERTICAL_SPEED);  // any record will do for the rule
        a.markAll(true);
        b.markAll(true);
    }
    ManualClock clock{1000000000ull};
    ScopedClock scope{clock};
    ScriptedSensor a, b;
};

TEST_F(ForwardingRuleTest, TypesGoInAscendingOrderAndOnlyWhenUpdatedAndPresent) {
    // Mapping built out of order and with a type the sensor has no record for.
    CapturingForwarder f({{ISensorData::HEADING, &a},
                          {ISensorData::ATTITUDE, &a},
                          {ISensorData::ALTITUDE, &a},
                          {ISensorData::GPS, &a},
                          {ISensorData::VERTICAL_SPEED, &b}},
                         20, 0);
    EXPECT_EQ(f.getForwardedTypes(&a), (std::vector<ISensorData::Type>{ISensorData::GPS, ISensorData::ATTITUDE,
                                                                       ISensorData::HEADING, ISensorData::ALTITUDE}));
    a.updated[ISensorData::HEADING] = false;
    f.forward(&a);
    EXPECT_EQ(f.sent, (std::vector<std::pair<ISensor*, ISensorData::Type>>{{&a, ISensorData::ATTITUDE},
                                                                           {&a, ISensorData::ALTITUDE}}));
}

TEST_F(ForwardingRuleTest, PeriodHoldsBackEachSensorSeparately) {
    CapturingForwarder f({{ISensorData::ALTITUDE, &a}, {ISensorData::VERTICAL_SPEED, &b}}, 20, 0);
    f.forward(&a);
    f.forward(&b);  // the same frame: both go
    EXPECT_EQ(f.sent.size(), 2u);
    clock.advanceMilliSecs(20);  // not greater than the period
    f.forward(&a);
    EXPECT_EQ(f.sent.size(), 2u);
    clock.advanceMilliSecs(1);
    f.forward(&a);
    EXPECT_EQ(f.sent.size(), 3u);
    // b's own stamp is still 21 ms old, a's was just renewed.
    f.forward(&b);
    f.forward(&a);
    ASSERT_EQ(f.sent.size(), 4u);
    EXPECT_EQ(f.sent.back().first, &b);
}

TEST_F(ForwardingRuleTest, PausedSendsNothingAndKeepsTheStamps) {
    CapturingForwarder f({{ISensorData::ALTITUDE, &a}}, 20, 0);
    f.setPause(true);
    f.forward(&a);
    EXPECT_TRUE(f.sent.empty());
    f.setPause(false);
    f.forward(&a);  // the paused call did not consume the period
    EXPECT_EQ(f.sent.size(), 1u);
}

TEST_F(ForwardingRuleTest, UnknownAndNullSensorsSendNothing) {
    CapturingForwarder f({{ISensorData::ALTITUDE, &a}, {ISensorData::HEADING, nullptr}}, 20, 0);
    EXPECT_EQ(f.getKnownSensors(), std::vector<ISensor*>{&a});
    f.forward(&b);
    clock.advanceMilliSecs(100);
    f.forward(&b);
    f.forward(nullptr);
    EXPECT_TRUE(f.sent.empty());
    EXPECT_TRUE(f.getForwardedTypes(&b).empty());
}

TEST_F(ForwardingRuleTest, StampsFromProgramStartHoldBackTheFirstPeriod) {
    // The UDP forwarder's stamps start at 0: a sensor reporting within the first period after
    // the program start waits.
    ManualClock early(10000);  // 10 ms after start
    ScopedClock earlyScope(early);
    CapturingForwarder f({{ISensorData::ALTITUDE, &a}}, 37, 0);
    f.forward(&a);
    EXPECT_TRUE(f.sent.empty());
    early.advanceMilliSecs(28);
    f.forward(&a);
    EXPECT_EQ(f.sent.size(), 1u);
}

// ---- The recording file ----

class RecorderTest : public testing::Test {
protected:
    ManualClock clock{5000000000ull};  // 5000 s after start
    ScopedClock scope{clock};
    TempDir dir;
};

TEST_F(RecorderTest, RecorderWithoutDataLeavesTheEmptyRecording) {
    const std::string path = dir / "empty.dat";
    testing::internal::CaptureStdout();
    { LogFileForwarder recorder(path, {}); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing Logfile index...Complete\n");
    const std::string bytes = TempDir::read(path);
    ASSERT_EQ(bytes.size(), 112u);  // 104 header bytes, record count, reset count
    EXPECT_EQ(readU32(bytes, 0), 1u);
    EXPECT_EQ(readU32(bytes, 4), 104u);
    EXPECT_EQ(readU32(bytes, 8), 23u);
    for (uint32_t t = 0; t < 23; ++t) EXPECT_EQ(readU32(bytes, 12 + 4 * t), t);
    EXPECT_EQ(readU32(bytes, 104), 0u);
    EXPECT_EQ(readU32(bytes, 108), 0u);
}

TEST_F(RecorderTest, RecorderWritesEveryMappedSensorAtOnceThenByPeriod) {
    ScriptedSensor sensor;
    sensor.add<Altitude_Data>(ISensorData::ALTITUDE)->altitude = 1234.5;
    sensor.add<Attitude_Data>(ISensorData::ATTITUDE)->resetRequest = 3;
    sensor.markAll(true);
    const std::string path = dir / "flight.dat";
    const uint32_t start = static_cast<uint32_t>(getMilliSecs());
    {
        LogFileForwarder recorder(path, {{ISensorData::ATTITUDE, &sensor}, {ISensorData::ALTITUDE, &sensor}});
        EXPECT_EQ(recorder.getName(), "Flight Recording: " + path);
        EXPECT_TRUE(recorder.isRecording());
        recorder.forward(&sensor);  // same instant: held back
        clock.advanceMilliSecs(21);
        sensor.updated[ISensorData::ATTITUDE] = false;
        recorder.forward(&sensor);
        testing::internal::CaptureStdout();
    }
    testing::internal::GetCapturedStdout();
    const std::string bytes = TempDir::read(path);
    // Attitude (80) and altitude (12) at the start, then the altitude alone.
    const size_t rec1 = 104, rec2 = rec1 + 12 + 80, rec3 = rec2 + 12 + 12, end = rec3 + 12 + 12;
    ASSERT_EQ(readU32(bytes, 4), end);
    EXPECT_EQ(readU32(bytes, rec1), start);
    EXPECT_EQ(readU32(bytes, rec1 + 4), 1u);
    EXPECT_EQ(readU32(bytes, rec1 + 8), 80u);
    EXPECT_EQ(readU32(bytes, rec2 + 4), 5u);
    EXPECT_EQ(readU32(bytes, rec3), start + 21);
    // Index: 3 entries (relative time, position), then the attitude record with its reset.
    EXPECT_EQ(readU32(bytes, end), 3u);
    const uint32_t expected[] = {0, 104, 0, static_cast<uint32_t>(rec2), 21, static_cast<uint32_t>(rec3)};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(readU32(bytes, end + 4 + 4 * i), expected[i]) << i;
    EXPECT_EQ(readU32(bytes, end + 28), 1u);
    EXPECT_EQ(readU32(bytes, end + 32), 0u);
    EXPECT_EQ(bytes.size(), end + 36);
}

TEST_F(RecorderTest, RecorderThatCannotCreateItsFileSaysSo) {
    const std::string path = dir / "missing-folder/flight.dat";
    testing::internal::CaptureStdout();
    {
        LogFileForwarder recorder(path, {});
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_NE(recorder.getName().find("cannot be created"), std::string::npos);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: Unable to open LogFile: " + path + "\n"), std::string::npos);
}

TEST_F(RecorderTest, IndexingTwiceAndUnknownVersionsLeaveTheFileAlone) {
    struct Case {
        std::string name;
        RecordingBytes bytes;
        std::string message;
    };
    std::vector<Case> cases(3);
    cases[0] = {"indexed.dat", {}, "Error: Index already calculated.\n"};
    cases[0].bytes.header(1, 28, {5}).altitude(7, 1.0).i32(0).i32(0);
    cases[1] = {"v2.dat", {}, "Error: LogFileVersion 2 not supported.\n"};
    cases[1].bytes.header(2, 0, {5}).altitude(7, 1.0);
    cases[2] = {"negative-types.dat", {}, "damaged header"};
    cases[2].bytes.header(1, 0, {}).altitude(7, 1.0);
    cases[2].bytes.bytes[8] = '\xff';  // type count -255
    cases[2].bytes.bytes[9] = cases[2].bytes.bytes[10] = cases[2].bytes.bytes[11] = '\xff';
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.bytes.bytes);
        testing::internal::CaptureStdout();
        calculateLogIndex(path);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos) << c.name;
        EXPECT_EQ(TempDir::read(path), c.bytes.bytes) << c.name;
    }
    testing::internal::CaptureStdout();
    calculateLogIndex(dir / "nothing.dat");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Unable to open LogFile: " + (dir / "nothing.dat") + "\n");
}

// A recording of several megabytes, records of every length (attitude records with and without a
// reset request among them, and a few longer than a block), read and indexed in blocks (ahead of
// the walk, by the reading thread): record
// headers and attitude payloads fall across block ends at every offset. The index written to the file and the one built in
// memory list exactly the records the recording was made of.
TEST_F(RecorderTest, LongRecordingIndexListsEveryRecord) {
    std::mt19937 rng(20240607);
    RecordingBytes file;
    file.header(1, 0, {0, 1, 5});
    std::vector<uint32_t> times, positions;
    std::vector<uint32_t> resets;
    uint32_t time = 0xFFFF0000u;  // crosses the counter's wrap on the way
    while (file.size() < (6u << 20)) {
        positions.push_back(static_cast<uint32_t>(file.size()));
        time += rng() % 50;
        times.push_back(time);
        if (rng() % 8 == 0) {
            const int32_t reset = static_cast<int32_t>(rng() % 5) - 1;  // -1 to 3; above 0 asks for one
            if (reset > 0) resets.push_back(static_cast<uint32_t>(positions.size() - 1));
            Attitude_Data a;
            a.resetRequest = reset;
            int length = 0;
            const void* form = a.serialize(&length);
            const std::string extra(rng() % 3 == 0 ? rng() % 40 : 0, '\x7f');
            file.u32(time).i32(ISensorData::ATTITUDE).i32(length + static_cast<int32_t>(extra.size()));
            file.raw(form, static_cast<size_t>(length)).raw(extra.data(), extra.size());
        } else {
            // Now and then a payload longer than the indexer's reads, which it steps over.
            const std::string payload(positions.size() % 20000 == 0 ? (1u << 20) + 100000 + rng() % 500000 : rng() % 41, '\x3c');
            file.u32(time).i32(static_cast<int32_t>(rng() % 2 ? ISensorData::ALTITUDE : ISensorData::GPS));
            file.i32(static_cast<int32_t>(payload.size())).raw(payload.data(), payload.size());
        }
    }
    const uint32_t first = times.front();
    for (uint32_t& t : times) t -= first;  // relative, modulo 2^32
    const std::string path = dir.write("long.dat", file.bytes);

    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    LogFileIndex scanned;
    scanLogRecords(in, 24, file.size(), scanned);
    std::fclose(in);
    EXPECT_EQ(scanned.times, times);
    EXPECT_EQ(scanned.positions, positions);
    EXPECT_EQ(std::vector<uint32_t>(scanned.resets.begin(), scanned.resets.end()), resets);

    testing::internal::CaptureStdout();
    calculateLogIndex(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    RecordingBytes expected;
    expected.bytes = file.bytes;
    expected.bytes.replace(4, 4, RecordingBytes().u32(static_cast<uint32_t>(file.size())).bytes);
    expected.u32(static_cast<uint32_t>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) expected.u32(times[i]).u32(positions[i]);
    expected.u32(static_cast<uint32_t>(resets.size()));
    for (uint32_t r : resets) expected.u32(r);
    EXPECT_TRUE(TempDir::read(path) == expected.bytes) << "the indexed file differs";

    // And it reads back as it was written.
    in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    LogFileIndex stored;
    EXPECT_TRUE(readLogIndex(in, expected.size(), static_cast<uint32_t>(file.size()), 24, stored));
    std::fclose(in);
    EXPECT_EQ(stored.times, times);
    EXPECT_EQ(stored.positions, positions);
    EXPECT_EQ(std::vector<uint32_t>(stored.resets.begin(), stored.resets.end()), resets);

    // The header's update lost after the index reached the disk: the file reads as "not indexed"
    // with the index behind the records. Listing them stops there, and indexing again points the
    // header at it. A leftover that differs where readLogIndex does not look (a time a third of
    // the way in, away from the entries it samples; a reset left out) is not that index: its
    // bytes stay records and the index follows them.
    std::string lost = expected.bytes;
    lost.replace(4, 4, RecordingBytes().u32(0).bytes);
    const size_t middle = file.size() + 4 + 8 * (times.size() / 3);
    std::string otherTime = lost;
    otherTime[middle] = static_cast<char>(otherTime[middle] ^ 0x01);
    ASSERT_GE(resets.size(), 3u);
    RecordingBytes fewerResets;
    fewerResets.bytes = lost.substr(0, file.size() + 4 + 8 * times.size());
    fewerResets.u32(static_cast<uint32_t>(resets.size() - 1));
    for (size_t r = 0; r < resets.size(); ++r)
        if (r != resets.size() / 2) fewerResets.u32(resets[r]);
    struct Leftover {
        const char* name;
        std::string bytes;
        bool taken;
    };
    for (const Leftover& leftover : {Leftover{"as written", lost, true}, Leftover{"a time garbled", otherTime, false},
                                     Leftover{"a reset left out", fewerResets.bytes, false}}) {
        const std::string again = dir.write("again.dat", leftover.bytes);
        const size_t recordsEnd = leftover.taken ? file.size() : leftover.bytes.size();
        in = std::fopen(again.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(scanLogRecords(in, 24, leftover.bytes.size(), scanned), recordsEnd) << leftover.name;
        std::fclose(in);
        ASSERT_GE(scanned.times.size(), times.size()) << leftover.name;
        EXPECT_EQ(scanned.times.size() > times.size(), !leftover.taken) << leftover.name;
        scanned.times.resize(times.size());
        scanned.positions.resize(times.size());
        EXPECT_EQ(scanned.times, times) << leftover.name;
        EXPECT_EQ(scanned.positions, positions) << leftover.name;
        testing::internal::CaptureStdout();
        calculateLogIndex(again);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << leftover.name;
        const std::string indexed = TempDir::read(again);
        if (leftover.taken) {
            EXPECT_TRUE(indexed == expected.bytes) << leftover.name << ": the indexed file differs";
        } else {
            EXPECT_EQ(readU32(indexed, 4), recordsEnd) << leftover.name;
            EXPECT_TRUE(indexed.compare(8, recordsEnd - 8, leftover.bytes, 8, recordsEnd - 8) == 0)
                << leftover.name << ": a byte of the recording changed";
        }
    }
}

TEST_F(RecorderTest, IndexKeepsIncreasingAcrossTheCounterWrap) {
    RecordingBytes file;
    file.header(1, 0, {5}).altitude(0xFFFFFF00u, 1).altitude(0xFFFFFFFFu, 2).altitude(0x10u, 3);
    const std::string path = dir.write("wrap.dat", file.bytes);
    testing::internal::CaptureStdout();
    calculateLogIndex(path);
    testing::internal::GetCapturedStdout();
    const std::string bytes = TempDir::read(path);
    const size_t index = readU32(bytes, 4);
    ASSERT_EQ(index, file.size());
    EXPECT_EQ(readU32(bytes, index), 3u);
    EXPECT_EQ(readU32(bytes, index + 4), 0u);
    EXPECT_EQ(readU32(bytes, index + 12), 0xFFu);
    EXPECT_EQ(readU32(bytes, index + 20), 0x110u);
}

TEST_F(RecorderTest, DamagedRecordsEndTheIndexWithoutLoopingOrAllocating) {
    // Each file ends in a damaged record after two good ones; the index lists the good ones and
    // the damaged one whose header is complete.
    struct Case {
        const char* name;
        std::string tail;
        uint32_t listed;
    };
    RecordingBytes negative, huge, attitudeHuge, partialHeader, cutPayload;
    negative.u32(30).i32(5).i32(-24);             // would step back onto the previous record
    huge.u32(30).i32(5).i32(0x7fffffff);          // far beyond the file
    attitudeHuge.u32(30).i32(1).i32(0x7ffffff0);  // would be read as an attitude payload
    partialHeader.u32(30).i32(5);                 // header cut short: not a record
    cutPayload.u32(30).i32(5).i32(12).u32(1);     // payload cut short
    const std::vector<Case> cases = {{"negative", negative.bytes, 3},
                                     {"huge", huge.bytes, 3},
                                     {"attitude", attitudeHuge.bytes, 3},
                                     {"partial", partialHeader.bytes, 2},
                                     {"cut", cutPayload.bytes, 3}};
    for (const Case& c : cases) {
        RecordingBytes file;
        file.header(1, 0, {1, 5}).altitude(10, 1).altitude(20, 2);
        const size_t size = file.size() + c.tail.size();
        const std::string path = dir.write(std::string(c.name) + ".dat", file.bytes + c.tail);
        testing::internal::CaptureStdout();
        calculateLogIndex(path);
        testing::internal::GetCapturedStdout();
        const std::string bytes = TempDir::read(path);
        ASSERT_EQ(readU32(bytes, 4), size) << c.name;
        EXPECT_EQ(readU32(bytes, size), c.listed) << c.name;
        EXPECT_EQ(readU32(bytes, size + 4 + 8 * c.listed), 0u) << c.name;  // no resets
        EXPECT_EQ(bytes.size(), size + 8 + 8 * c.listed) << c.name;
    }
}

// A record that starts with the number of records before it is where a leftover index would
// start; it is cut off only when the bytes to the end of the file are exactly such an index, one
// readLogIndex would take. Three altitude records, then each tail; the first row is the
// leftover index itself.
TEST_F(RecorderTest, LastRecordThatOnlyLooksLikeAnIndexIsKept) {
    RecordingBytes records;
    records.header(1, 0, {1, 5}).altitude(10, 1).altitude(20, 2).altitude(30, 3);
    const uint32_t recordsStart = 20;
    const uint32_t size = static_cast<uint32_t>(records.size());
    const uint32_t step = (size - recordsStart) / 3;
    // The index of the three records, with a record's time and a position changed by the caller.
    auto indexOf = [&](uint32_t time1, uint32_t position2) {
        RecordingBytes index;
        index.u32(3).u32(0).u32(recordsStart).u32(time1).u32(recordsStart + step).u32(20).u32(position2).u32(0);
        return index.bytes;
    };
    struct Case {
        const char* name;
        std::string tail;
        bool cut;
    };
    RecordingBytes sizeFits;  // count 3, and a reset count of 0 just where it ends the file
    sizeFits.u32(3).i32(ISensorData::ALTITUDE).i32(20).raw(std::string(20, '\0').data(), 20);
    const std::vector<Case> cases = {
        {"the index of the records", indexOf(10, recordsStart + 2 * step), true},
        {"an altitude record at time 3", RecordingBytes().altitude(3, 4).bytes, false},
        {"sized like an index, positions out of order", sizeFits.bytes, false},
        {"an index with another time", indexOf(11, recordsStart + 2 * step), false},
        {"an index with a position off the records", indexOf(10, recordsStart + 2 * step + 4), false},
    };
    for (const Case& c : cases) {
        const std::string bytes = records.bytes + c.tail;
        const std::string path = dir.write("near.dat", bytes);
        std::FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        LogFileIndex scanned;
        EXPECT_EQ(scanLogRecords(in, recordsStart, bytes.size(), scanned), c.cut ? size : bytes.size()) << c.name;
        std::fclose(in);
        const uint32_t listed = c.cut ? 3 : 4;
        EXPECT_EQ(scanned.times.size(), listed) << c.name;

        testing::internal::CaptureStdout();
        calculateLogIndex(path);
        testing::internal::GetCapturedStdout();
        const std::string indexed = TempDir::read(path);
        const uint32_t indexAt = c.cut ? size : static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(readU32(indexed, 4), indexAt) << c.name;
        EXPECT_EQ(readU32(indexed, indexAt), listed) << c.name;
        EXPECT_EQ(indexed.size(), indexAt + 8 + 8 * listed) << c.name;
        EXPECT_EQ(indexed.substr(8, indexAt - 8), bytes.substr(8, indexAt - 8)) << c.name;
        if (c.cut) {
            EXPECT_EQ(indexed.substr(indexAt), c.tail);
        }
    }
}

// Trailing bytes that read as an index of the records before them: the recording's tail after
// an indexing whose header update was lost. They are taken as the index only when they are byte
// for byte the index of those records, so no byte changes but the header's offset; otherwise
// they stay records (or a record header cut short) and the index is appended behind them. The
// first rows are the fuzzing finds: 8 zero bytes behind a header without types, the same behind
// 20 types, one record and its index.
TEST_F(RecorderTest, TrailingBytesAreTakenAsTheIndexOnlyWhenTheyAreItExactly) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t indexOffset;  // where the header points after indexing
        uint32_t listed;       // records in that index
    };
    RecordingBytes bare, twentyTypes, lostHeader, otherTime, afterRecord, withReset, resetLeftOut;
    bare.header(1, 0, {}).u32(0).u32(0);
    twentyTypes.header(1, 0, {0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).u32(0).u32(0);
    const char payload[4] = {};
    lostHeader.header(1, 0, {}).u32(1000).i32(ISensorData::ATTITUDE).i32(4).raw(payload, 4);
    otherTime = afterRecord = lostHeader;
    lostHeader.u32(1).u32(0).u32(12).u32(0);
    otherTime.u32(1).u32(1).u32(12).u32(0);  // the record's time, off by one
    afterRecord.u32(0).u32(0);               // the index of no records, behind one
    // An attitude record asking for a reset, with its index, and with the reset left out.
    withReset.header(1, 0, {1}).attitude(500, 2);
    resetLeftOut = withReset;
    withReset.u32(1).u32(0).u32(16).u32(1).u32(0);
    resetLeftOut.u32(1).u32(0).u32(16).u32(0);  // no reset listed
    const uint32_t withResetEnd = 16 + 12 + Attitude_Data::kSerializedLength;
    const std::vector<Case> cases = {
        {"8 zero bytes behind the header", bare.bytes, 12, 0},
        {"8 zero bytes behind 20 types", twentyTypes.bytes, 92, 0},
        {"one record and its index", lostHeader.bytes, 28, 1},
        {"an attitude record and its index with the reset", withReset.bytes, withResetEnd, 1},
        // Not the index: the first read as a record cut short, the second as a record header
        // cut short, the third as a record.
        {"one record and an index with another time", otherTime.bytes, 44, 2},
        {"one record and the index of none", afterRecord.bytes, 36, 1},
        {"an attitude record and its index without the reset", resetLeftOut.bytes,
         static_cast<uint32_t>(resetLeftOut.size()), 2},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("tail.dat", c.bytes);
        testing::internal::CaptureStdout();
        calculateLogIndex(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        const std::string indexed = TempDir::read(path);
        ASSERT_EQ(readU32(indexed, 4), c.indexOffset) << c.name;
        EXPECT_EQ(readU32(indexed, c.indexOffset), c.listed) << c.name;
        // Every byte of the input is still there, unchanged but for the header's offset.
        ASSERT_GE(indexed.size(), c.bytes.size()) << c.name;
        EXPECT_EQ(indexed.substr(0, 4), c.bytes.substr(0, 4)) << c.name;
        EXPECT_EQ(indexed.substr(8, c.bytes.size() - 8), c.bytes.substr(8)) << c.name;
        if (c.indexOffset < c.bytes.size()) EXPECT_EQ(indexed.size(), c.bytes.size()) << c.name;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        LogFileIndex index;
        EXPECT_TRUE(readLogIndex(in, indexed.size(), c.indexOffset, 12 + 4 * readU32(c.bytes, 8), index)) << c.name;
        std::fclose(in);
        EXPECT_EQ(index.positions.size(), c.listed) << c.name;
    }
}

TEST(LogFileName, ForbiddenBytesBecomeUnderscores) {
    const std::pair<std::string, std::string> cases[] = {
        {"Flight-1_ok", "Flight-1_ok"},
        {"a b/c", "a_b_c"},
        {"\xc3\xa4x", "__x"},  // a two-byte letter gives two
        {"../..", "_____"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeLogFileName(c.first), c.second) << c.first;
    // No context: the recordings folder is the working folder.
    LogFileForwarderFactory factory(nullptr);
    EXPECT_EQ(factory.makeRecordingPath(""), ".dat");
    EXPECT_EQ(factory.makeRecordingPath("My flight/\xc3\xa4"), "My_flight___.dat");
    EXPECT_EQ(factory.getName(), "Flight Recording");
    // A recording lasts for the run: never stored in or restored from the settings.
    IniFile ini;
    EXPECT_FALSE(factory.saveSetupToIni(&ini, "F0"));
    EXPECT_FALSE(factory.loadSetupFromIni(&ini, "F0"));
    EXPECT_EQ(ini.get("F0", "ForwarderFactory"), "");
}

// The recording's name dialog in the program: Enter in the box and Ok take the typed name (the
// file is made at once), Cancel and a screen change give up without a recording.
TEST(LogFileForwarderSetup, NameDialogAnsweredByEnterOkCancelOrAScreenChange) {
    using namespace irr;
    HookedClock clock{1000ull * 1000 * 1000};
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    LogFileForwarderFactory factory(&context);
    gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    // The dialog's edit box, known by the text it starts with.
    const auto nameBox = [root]() -> gui::IGUIElement* {
        std::vector<gui::IGUIElement*> all;
        collect(root, all);
        for (gui::IGUIElement* e : all)
            if (e->getType() == gui::EGUIET_EDIT_BOX && std::wstring(e->getText()) == L"Logfile") return e;
        return nullptr;
    };

    enum Answer { ENTER, OK, CANCEL, SCREEN_CHANGE };  // the screen change last: it stays pending
    const struct {
        Answer answer;
        const wchar_t* typed;
        const char* file;  // null: no recording
    } cases[] = {{ENTER, L"first", "first.dat"}, {OK, L"my flight", "my_flight.dat"}, {CANCEL, L"third", nullptr},
                 {SCREEN_CHANGE, L"fourth", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        bool answered = false;
        clock.onSleep = [&] {
            gui::IGUIElement* box = answered ? nullptr : nameBox();
            if (box == nullptr) return;
            answered = true;
            box->setText(c.typed);
            if (c.answer == SCREEN_CHANGE) {
                app.device->getVideoDriver()->OnResize(core::dimension2du(1000, 700));
                return;
            }
            SEvent event{};
            event.EventType = EET_GUI_EVENT;
            event.GUIEvent.EventType = c.answer == ENTER ? gui::EGET_EDITBOX_ENTER : gui::EGET_BUTTON_CLICKED;
            event.GUIEvent.Caller =
                c.answer == ENTER ? box : box->getParent()->getElementFromId(c.answer == OK ? 1001 : 1002);
            app.device->postEventFromUser(event);
        };
        EXPECT_EQ(factory.setup(), c.file != nullptr);
        clock.onSleep = nullptr;
        EXPECT_TRUE(answered);
        EXPECT_EQ(nameBox(), nullptr) << "the dialog is gone";
        if (c.file == nullptr) continue;
        EXPECT_EQ(factory.getRecordingPath(), context.getPath("Logs/") + c.file);
        EXPECT_TRUE(std::filesystem::exists(factory.getRecordingPath()));
    }
}

}  // namespace
