#include "sensors/LogFileSensor.h"

#include <IFileList.h>
#include <IFileSystem.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "LogFileTestKit.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

class ReplayTest : public testing::Test {
protected:
    ReplayTest() { registerSensorDataFactories(&manager); }

    // A replay sensor on the bytes, its messages swallowed.
    std::unique_ptr<LogFileSensor> open(const std::string& name, const std::string& bytes) {
        const std::string path = dir.write(name, bytes);
        testing::internal::CaptureStdout();
        auto sensor = std::make_unique<LogFileSensor>(nullptr, path, &manager, ISensor::MAYBE_WRONG);
        testing::internal::GetCapturedStdout();
        return sensor;
    }
    // One frame of the given length.
    bool frame(LogFileSensor& sensor, uint64_t ms) {
        clock.advanceMilliSecs(ms);
        return sensor.Update();
    }
    double altitude(LogFileSensor& sensor) {
        auto* a = dynamic_cast<Altitude_Data*>(sensor.getData(ISensorData::ALTITUDE));
        return a ? a->altitude : -1.0;
    }

    // Altitude records every 100 ms from time 1000, value = 10 × record number.
    static RecordingBytes ramp(int count) {
        RecordingBytes file;
        file.recorderHeader();
        for (int i = 0; i < count; ++i) file.altitude(1000 + 100 * static_cast<uint32_t>(i), 10.0 * i);
        return file;
    }

    ManualClock clock{7000000000ull};
    ScopedClock scope{clock};
    SensorManager manager{nullptr, "/nonexistent/"};
    TempDir dir;
};

TEST_F(ReplayTest, RecordedFlightComesBackWithTypesValuesAndTimeStamps) {
    ScriptedSensor source;
    auto* alt = source.add<Altitude_Data>(ISensorData::ALTITUDE);
    auto* att = source.add<Attitude_Data>(ISensorData::ATTITUDE);
    auto* hdg = source.add<Heading_Data>(ISensorData::HEADING);
    const std::string path = dir / "flight.dat";
    const uint32_t start = static_cast<uint32_t>(getMilliSecs());
    testing::internal::CaptureStdout();
    {
        LogFileForwarder recorder(
            path,
            {{ISensorData::ALTITUDE, &source}, {ISensorData::ATTITUDE, &source}, {ISensorData::HEADING, &source}});
        for (int i = 0; i < 5; ++i) {
            clock.advanceMilliSecs(50);
            alt->altitude = 100.0 + i;
            alt->timeStamp = static_cast<uint32_t>(getMilliSecs());
            hdg->heading = 10.0 * i;
            att->orientation = Matrix3x3();
            source.markAll(true);
            source.updated[ISensorData::HEADING] = i % 2 == 0;  // heading only every other frame
            recorder.forward(&source);
        }
    }
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    LogFileSensor replay(nullptr, path, &manager, ISensor::GOOD);
    const std::string opened = testing::internal::GetCapturedStdout();
    // Indexed when the recorder closed it: the indexer is not asked again, so a healthy start
    // prints no error.
    EXPECT_EQ(opened.find("Error"), std::string::npos) << opened;
    EXPECT_EQ(replay.getName(), "LogFile: " + path);
    EXPECT_EQ(replay.getSupportedDataTypes().size(), 23u);
    EXPECT_EQ(replay.getRecordCount(), 13);        // 5 attitude, 5 altitude, 3 heading
    EXPECT_EQ(replay.getRecordingLength(), 200u);  // nothing was updated at the recorder's start
    EXPECT_EQ(manager.getPrimarySeekableSensor(), &replay);
    EXPECT_EQ(replay.getWarning(ISensorData::GPS), ISensor::WRONG) << "none recorded";
    EXPECT_EQ(altitude(replay), 100.0);  // the first group is read at opening

    // Play through in short frames: every delivered group carries the values and the time stamp
    // recorded together, in recording order.
    std::vector<double> altitudes{100.0};
    manager.setPlaybackLoop(false);
    for (int i = 0; i < 30; ++i) {
        if (!frame(replay, 10)) continue;
        EXPECT_EQ(replay.getWarning(ISensorData::ALTITUDE), ISensor::GOOD) << "the level the replay is set to";
        EXPECT_TRUE(replay.lastTimeUpdated(ISensorData::ALTITUDE));
        EXPECT_TRUE(replay.lastTimeUpdated(ISensorData::ATTITUDE));
        const auto* a = dynamic_cast<Altitude_Data*>(replay.getData(ISensorData::ALTITUDE));
        ASSERT_NE(a, nullptr);
        const int k = static_cast<int>(a->altitude - 100.0);
        EXPECT_EQ(a->timeStamp, start + 50u * static_cast<uint32_t>(k + 1));
        EXPECT_EQ(replay.lastTimeUpdated(ISensorData::HEADING), k % 2 == 0);
        if (replay.lastTimeUpdated(ISensorData::HEADING)) {
            EXPECT_EQ(dynamic_cast<Heading_Data*>(replay.getData(ISensorData::HEADING))->heading, 10.0 * k);
        }
        EXPECT_GT(a->altitude, altitudes.back());
        altitudes.push_back(a->altitude);
    }
    EXPECT_GE(altitudes.size(), 3u);
    EXPECT_GE(altitudes.back(), 103.0);
}

TEST_F(ReplayTest, PauseKeepsTheDataAndResumesWhereItStood) {
    auto replay = open("ramp.dat", ramp(20).bytes);
    frame(*replay, 300);
    EXPECT_EQ(altitude(*replay), 30.0);
    manager.setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(frame(*replay, 100));  // 10 s of real time
    EXPECT_EQ(altitude(*replay), 30.0);
    EXPECT_TRUE(replay->isDataTypeSupported(ISensorData::ALTITUDE));
    EXPECT_EQ(replay->getPlayPositionMs(), 300u);
    manager.setPlaybackState(SensorManager::PLAYBACK_PLAYING);
    EXPECT_TRUE(frame(*replay, 200));
    EXPECT_EQ(altitude(*replay), 50.0);
}

// A replay never falls silent: paused, slowed down or looping, the types of the recording stay
// current; the types it lacks never are.
TEST_F(ReplayTest, RecordedTypesStayCurrentWhilePausedSlowedOrLooping) {
    // Altitude only, one record a second for 10 s.
    RecordingBytes file;
    file.recorderHeader();
    for (uint32_t i = 0; i < 10; ++i) file.altitude(1000 + 1000 * i, 10.0 * i);
    auto replay = open("sparse.dat", file.bytes);
    EXPECT_TRUE(replay->hasCurrentData(ISensorData::ALTITUDE));
    EXPECT_FALSE(replay->hasCurrentData(ISensorData::HEADING)) << "not in the recording";
    struct Phase {
        const char* name;
        SensorManager::PLAYBACK_STATE state;
        float speed;
        int seconds;
    };
    const Phase phases[] = {{"paused", SensorManager::PLAYBACK_PAUSED, 1.0f, 20},
                            {"slowed to a tenth", SensorManager::PLAYBACK_PLAYING, 0.1f, 30},
                            {"looping at full speed", SensorManager::PLAYBACK_PLAYING, 1.0f, 25}};
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        manager.setPlaybackState(p.state);
        manager.setPlaybackSpeed(p.speed);
        for (int i = 0; i < 10 * p.seconds; ++i) {
            frame(*replay, 100);
            ASSERT_TRUE(replay->hasCurrentData(ISensorData::ALTITUDE)) << "after " << i * 100 << " ms";
        }
    }
}

TEST_F(ReplayTest, StopRewindsOnceAndResetsTheAttitude) {
    RecordingBytes file;
    file.recorderHeader().attitude(0, 0).altitude(0, 1).altitude(100, 2).altitude(200, 3).altitude(300, 4);
    auto replay = open("stop.dat", file.bytes);
    frame(*replay, 250);
    EXPECT_GE(altitude(*replay), 3.0);
    manager.setPlaybackState(SensorManager::PLAYBACK_STOPPED);
    EXPECT_TRUE(frame(*replay, 10));
    EXPECT_EQ(altitude(*replay), 1.0);
    EXPECT_EQ(dynamic_cast<Attitude_Data*>(replay->getData(ISensorData::ATTITUDE))->resetRequest,
              Attitude_Data::RESET_TO_UNIT_MATRICES);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(frame(*replay, 500));
    EXPECT_NE(replay->getData(ISensorData::ALTITUDE), nullptr);
}

TEST_F(ReplayTest, EndOfRecordingLoopsOrHolds) {
    struct Case {
        bool loop;
        float fraction;
        uint32_t expected;
    };
    // Length 1900 ms.
    const Case cases[] = {{true, 2.5f, 950},  {false, 2.5f, 1900}, {true, 0.5f, 950},
                          {true, 2.0f, 1900}, {true, -1.0f, 0},    {true, 1.0f, 1900}};
    for (const Case& c : cases) {
        manager.setPlaybackLoop(c.loop);
        auto replay = open("end.dat", ramp(20).bytes);
        replay->setPlayPosition(c.fraction);
        EXPECT_EQ(replay->getPlayPositionMs(), c.expected) << c.fraction << " loop " << c.loop;
    }
    // Played past the end without looping: the last group stays the data.
    manager.setPlaybackLoop(false);
    auto replay = open("end.dat", ramp(20).bytes);
    EXPECT_TRUE(frame(*replay, 5000));
    EXPECT_EQ(altitude(*replay), 190.0);
    EXPECT_FLOAT_EQ(replay->getPlayPosition(), 1.0f);
    EXPECT_FALSE(frame(*replay, 100));
    // Looping: 2.1 s into a 1.9 s recording is 0.2 s in, and the attitude (none here) is fine.
    manager.setPlaybackLoop(true);
    auto looping = open("loop.dat", ramp(20).bytes);
    EXPECT_TRUE(frame(*looping, 2100));
    EXPECT_EQ(looping->getPlayPositionMs(), 200u);
}

TEST_F(ReplayTest, SeekFindsTheRecordAtThePosition) {
    auto replay = open("seek.dat", ramp(1000).bytes);  // 99.9 s
    for (float fraction : {0.5f, 0.123f, 0.9f, 0.0f}) {
        replay->setPlayPosition(fraction);
        frame(*replay, 0);
        const double expected = std::round(99900.0 * fraction / 100.0) * 10.0;
        EXPECT_NEAR(altitude(*replay), expected, 10.0) << fraction;
    }
}

TEST_F(ReplayTest, DoubleSpeedSkipsRecordsButNotResets) {
    RecordingBytes file;
    file.recorderHeader();
    for (uint32_t t = 0; t <= 200; t += 10) {
        if (t == 50)
            file.attitude(t, 2);
        else
            file.altitude(t, t);
    }
    manager.setPlaybackSpeed(2.0f);
    auto replay = open("speed.dat", file.bytes);
    EXPECT_TRUE(frame(*replay, 36));
    // 72 ms lies past the reset at 50 ms: replay jumps there instead.
    EXPECT_TRUE(replay->lastTimeUpdated(ISensorData::ATTITUDE));
    EXPECT_EQ(dynamic_cast<Attitude_Data*>(replay->getData(ISensorData::ATTITUDE))->resetRequest, 2);
    EXPECT_EQ(replay->getPlayPositionMs(), 50u);
    EXPECT_TRUE(frame(*replay, 36));
    EXPECT_EQ(replay->getPlayPositionMs(), 122u);
    EXPECT_FALSE(replay->lastTimeUpdated(ISensorData::ATTITUDE));
    EXPECT_NEAR(altitude(*replay), 120.0, 10.0);
}

TEST_F(ReplayTest, SlowFramesKeepARarelyRecordedTypeCurrent) {
    // The attitude every 20 ms and the altitude once a second, in groups of their own: frames of
    // 70 ms step over most groups, yet the altitude stays present and follows the recording.
    RecordingBytes file;
    file.recorderHeader();
    for (uint32_t t = 0; t <= 12000; t += 20) {
        file.attitude(t, 0);
        if (t % 1000 == 0) file.altitude(t + 10, t / 1000);
    }
    auto replay = open("rare.dat", file.bytes);
    int updates = 0;
    for (int i = 0; i < 150; ++i) {
        frame(*replay, 70);
        const uint32_t position = replay->getPlayPositionMs();
        ASSERT_TRUE(replay->isDataTypeSupported(ISensorData::ALTITUDE)) << "at " << position << " ms";
        // The latest altitude recorded at or before the play position (the frame's group may
        // end a little past it).
        const double latest = std::floor((position + 20 - 10) / 1000.0);
        EXPECT_NEAR(altitude(*replay), latest, 1.0) << "at " << position << " ms";
        if (replay->lastTimeUpdated(ISensorData::ALTITUDE)) ++updates;
    }
    EXPECT_GE(updates, 9);  // one for each second played
}

TEST_F(ReplayTest, OneTimeRecordingIsOneGroupAndNeverHangs) {
    RecordingBytes file;
    file.recorderHeader().altitude(500, 1).attitude(500, 0).altitude(500, 2);
    auto replay = open("same.dat", file.bytes);
    EXPECT_EQ(altitude(*replay), 2.0);  // the whole group at opening
    EXPECT_EQ(replay->getPlayPosition(), 0.0f);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(frame(*replay, 1000));
    replay->setPlayPosition(0.7f);
    EXPECT_EQ(replay->getPlayPositionMs(), 0u);
}

TEST_F(ReplayTest, TypesVanishFiveSecondsAfterTheirLastRecord) {
    RecordingBytes file;
    file.recorderHeader().attitude(0, 0).altitude(0, 1);
    for (uint32_t t = 1000; t <= 20000; t += 1000) file.attitude(t, 0);
    auto replay = open("vanish.dat", file.bytes);
    for (int i = 0; i < 5; ++i) frame(*replay, 1000);
    EXPECT_TRUE(replay->isDataTypeSupported(ISensorData::ALTITUDE));
    frame(*replay, 1000);
    EXPECT_FALSE(replay->isDataTypeSupported(ISensorData::ALTITUDE));
    EXPECT_EQ(replay->getData(ISensorData::ALTITUDE), nullptr);
    EXPECT_NE(replay->getData(ISensorData::ATTITUDE), nullptr);
    EXPECT_EQ(replay->getData(ISensorData::TYPE_COUNT), nullptr);
}

TEST_F(ReplayTest, DamagedRecordingsAreReadSafely) {
    // Each file: what it holds, how many records the replay lists and the altitude it ends on
    // after a few frames (-1: none delivered).
    struct Case {
        const char* name;
        std::string bytes;
        int records;
        double lastAltitude;
    };
    const double kAnyAltitude = -2.0;
    std::vector<Case> cases;
    {
        RecordingBytes f = ramp(3);
        f.u32(1300).i32(5).i32(12).u32(7);  // cut short: its payload would run into the index
        cases.push_back({"cut", f.bytes, 4, 20.0});
    }
    {
        RecordingBytes f = ramp(3);
        f.u32(1300).i32(77).i32(0);  // unknown type
        cases.push_back({"unknown type", f.bytes, 4, 20.0});
    }
    {
        RecordingBytes f = ramp(3);
        f.u32(1300).i32(5).i32(-5);
        cases.push_back({"negative length", f.bytes, 4, 20.0});
    }
    {
        RecordingBytes f;
        f.header(1, 0, {9, 9, 40}).altitude(0, 1).altitude(100, 2);  // altitude not listed
        cases.push_back({"type not listed", f.bytes, 2, -1.0});
    }
    {
        // A stored index claiming more records than the file holds: listed again in memory.
        RecordingBytes f = ramp(3);
        const uint32_t indexAt = static_cast<uint32_t>(f.size());
        f.i32(1000000).u32(0).u32(104).i32(0);
        f.bytes.replace(4, 4, RecordingBytes().u32(indexAt).bytes);
        cases.push_back({"inflated index", f.bytes, 3, 20.0});
    }
    {
        // An index pointing past the end of the file.
        RecordingBytes f = ramp(3);
        f.bytes.replace(4, 4, RecordingBytes().u32(0x7fffffff).bytes);
        cases.push_back({"index beyond end", f.bytes, 3, 20.0});
    }
    cases.push_back({"empty file", "", 0, -1.0});
    cases.push_back({"short header", "\x01\x00\x00", 0, -1.0});
    {
        RecordingBytes f;
        f.header(1, 0, {5}).altitude(0, 1);
        f.bytes.replace(8, 4, RecordingBytes().i32(0x40000000).bytes);  // type count far too big
        cases.push_back({"huge type count", f.bytes, 0, -1.0});
    }
    {
        // Times running backwards put a reset record beyond the recording's length.
        RecordingBytes f;
        f.recorderHeader().altitude(1000, 1).attitude(9000, 2).altitude(2000, 2).altitude(1500, 3);
        cases.push_back({"times backwards", f.bytes, 4, kAnyAltitude});
    }
    for (const Case& c : cases) {
        auto replay = open("damaged.dat", c.bytes);
        EXPECT_EQ(replay->getRecordCount(), c.records) << c.name;
        for (int i = 0; i < 10; ++i) {
            frame(*replay, 100);
            EXPECT_LE(replay->getPlayPositionMs(), replay->getRecordingLength()) << c.name;
        }
        if (c.lastAltitude != kAnyAltitude) {
            EXPECT_EQ(altitude(*replay), c.lastAltitude) << c.name;
        }
    }
}

// The index is written without waiting for the disk, so an interruption can leave it cut short,
// zeroed or garbled, and a recording can grow past it. Any such index is refused, and the replay
// lists the records again instead of trusting it.
TEST_F(ReplayTest, DamagedStoredIndexIsRefusedAndTheRecordsListedAgain) {
    RecordingBytes records = ramp(6);
    records.attitude(1600, 1).altitude(1700, 60).attitude(1800, 0).attitude(1900, 2).altitude(2000, 70);
    const std::string path = dir.write("indexed.dat", records.bytes);
    testing::internal::CaptureStdout();
    calculateLogIndex(path);
    testing::internal::GetCapturedStdout();
    const std::string indexed = TempDir::read(path);
    const size_t indexAt = records.size();
    ASSERT_EQ(readU32(indexed, 4), indexAt);

    auto stored = [&](const std::string& bytes, LogFileIndex& index) {
        const std::string file = dir.write("probe.dat", bytes);
        std::FILE* in = std::fopen(file.c_str(), "rb");
        const bool ok = in && readLogIndex(in, bytes.size(), readU32(bytes, 4), logfile::kRecorderHeaderSize, index);
        if (in) std::fclose(in);
        return ok;
    };
    LogFileIndex good;
    ASSERT_TRUE(stored(indexed, good));
    ASSERT_EQ(good.times.size(), 11u);
    EXPECT_EQ(good.resets, (std::vector<int32_t>{6, 9}));

    // Every single flipped bit pattern of the index, at every byte, is noticed.
    for (size_t at = indexAt; at < indexed.size(); ++at) {
        for (const char flip : {'\x01', '\x80'}) {
            std::string garbled = indexed;
            garbled[at] = static_cast<char>(garbled[at] ^ flip);
            LogFileIndex index;
            EXPECT_FALSE(stored(garbled, index)) << "byte " << at - indexAt << " flipped by " << int(flip);
            EXPECT_TRUE(index.times.empty());
        }
    }

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const size_t keep : {size_t(0), size_t(3), size_t(8), size_t(50), indexed.size() - indexAt - 4,
                              indexed.size() - indexAt - 1})
        cases.push_back({"cut to " + std::to_string(keep), indexed.substr(0, indexAt + keep)});
    std::string zeroed = indexed;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(indexAt), zeroed.end(), '\0');
    cases.push_back({"zeroed", zeroed});
    cases.push_back({"grown past", indexed + RecordingBytes().altitude(2100, 80).bytes});
    std::string otherTimes = indexed;
    otherTimes[good.positions[3]] ^= 0x10;  // a record's time: the index belongs to another recording
    cases.push_back({"other recording", otherTimes});
    std::string flipped = indexed;
    flipped[indexAt + 4 + 8 * 5 + 4] ^= 0x01;  // a position
    cases.push_back({"flipped position", flipped});
    for (const Case& c : cases) {
        LogFileIndex index;
        EXPECT_FALSE(stored(c.bytes, index)) << c.name;
        auto replay = open("damaged-index.dat", c.bytes);
        // Listed again, up to where the index was meant to start.
        EXPECT_EQ(replay->getRecordCount(), 11) << c.name;
        EXPECT_EQ(replay->getRecordingLength(), 1000u) << c.name;
    }
}

// The index reached the disk and the header's update did not: the recording reads as "not
// indexed" with its index behind the records. Opening it indexes it again to exactly the index
// it had, and the replay delivers exactly what the indexed recording does, none of the index's
// bytes read as records.
TEST_F(ReplayTest, LostHeaderUpdateIsIndexedAgainToTheSameIndex) {
    RecordingBytes records = ramp(6);
    records.attitude(1600, 1).altitude(1700, 60).attitude(1800, 0).attitude(1900, 2).altitude(2000, 70);
    const std::string path = dir.write("indexed.dat", records.bytes);
    testing::internal::CaptureStdout();
    calculateLogIndex(path);
    testing::internal::GetCapturedStdout();
    const std::string indexed = TempDir::read(path);
    ASSERT_EQ(readU32(indexed, 4), records.size());
    std::string lost = indexed;
    lost.replace(4, 4, RecordingBytes().u32(0).bytes);

    auto playThrough = [&](LogFileSensor& replay) {
        std::vector<std::pair<uint32_t, double>> delivered{{replay.getPlayPositionMs(), altitude(replay)}};
        for (int i = 0; i < 14; ++i)
            if (frame(replay, 100)) delivered.emplace_back(replay.getPlayPositionMs(), altitude(replay));
        return delivered;
    };
    manager.setPlaybackLoop(false);
    auto original = open("original.dat", indexed);
    const auto expected = playThrough(*original);
    ASSERT_GE(expected.size(), 5u);

    auto replay = open("lost.dat", lost);
    EXPECT_TRUE(TempDir::read(dir / "lost.dat") == indexed) << "indexed to another file";
    EXPECT_EQ(replay->getRecordCount(), 11);
    EXPECT_EQ(replay->getRecordingLength(), 1000u);
    EXPECT_EQ(playThrough(*replay), expected);
}

TEST_F(ReplayTest, MissingRecordingOffersEverythingAndDeliversNothing) {
    testing::internal::CaptureStdout();
    LogFileSensor replay(nullptr, dir / "none.dat", &manager, ISensor::WRONG);
    testing::internal::GetCapturedStdout();
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_FALSE(replay.hasCurrentData(static_cast<ISensorData::Type>(t))) << t;
    EXPECT_EQ(replay.getSupportedDataTypes().size(), 23u);
    EXPECT_EQ(replay.getPlayPosition(), 0.0f);
    replay.setPlayPosition(0.5f);
    frame(replay, 6000);
    EXPECT_FALSE(replay.Update());
    EXPECT_EQ(replay.getData(ISensorData::ALTITUDE), nullptr);
    EXPECT_EQ(replay.getCalibLabelOverride(), std::wstring(L"Playback"));
    EXPECT_FALSE(replay.isUsableForAutomaticLogging());
}

TEST(LogFileSensorFactory, FileNamesStayInsideTheRecordingsFolder) {
    LogFileSensorFactory factory(nullptr);  // no context: the folder is the working folder
    IniFile ini;
    const std::pair<std::string, std::string> cases[] = {{"flight.dat", "flight.dat"},
                                                         {"../etc/passwd", ""},
                                                         {"/etc/passwd", ""},
                                                         {"a\\b.dat", ""},
                                                         {"..", ""},
                                                         {"", ""},
                                                         {"..x.dat", "..x.dat"}};
    for (const auto& c : cases) {
        ini.set("S1", "fileName", c.first);
        testing::internal::CaptureStdout();
        factory.loadSetupFromIni(&ini, "S1");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(factory.getPath(), c.second) << c.first;
    }
    const std::pair<std::string, ISensor::WarningLevel> levels[] = {
        {"GOOD", ISensor::GOOD}, {"MAYBE_WRONG", ISensor::MAYBE_WRONG}, {"good", ISensor::WRONG}, {"", ISensor::WRONG}};
    for (const auto& l : levels) {
        ini.set("S1", "level", l.first);
        testing::internal::CaptureStdout();
        factory.loadSetupFromIni(&ini, "S1");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(factory.getLevel(), l.second) << l.first;
        EXPECT_NE(out.find("ERROR: File"), std::string::npos);
    }
    EXPECT_EQ(factory.getName(), "LogFile");
    EXPECT_EQ(factory.getSupportedDataTypes().size(), 23u);
}

TEST(LogFileSensorFactory, FormListsRecordingsEscaped) {
    EXPECT_EQ(LogFileSensorFactory::makeFormSpec({"a.dat", "b;c.DAT"}, "/x,y/Logs/"),
              L"fileName,Choose LogFile: ,a.dat\\;b\\;c.DAT,ONE_OF;"
              L"level,Warning level indication: ,WRONG\\;MAYBE_WRONG\\;GOOD,ONE_OF;"
              L"folder,Folder: ,/x\\,y/Logs/,NOT_EDITABLE;");
}

TEST(LogFileSensorFactory, OnlyFilesEndingInDatAreRecordings) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::io::IFileList* list = device->getFileSystem()->createEmptyFileList("/logs/", false, false);
    const struct {
        const char* name;
        bool folder;
        bool recording;
    } cases[] = {{"flight.dat", false, true}, {"FLIGHT.DaT", false, true}, {"folder.dat", true, false},
                 {"dat", false, false},       {".dat", false, true},       {"flight.data", false, false}};
    for (const auto& c : cases) list->addItem(c.name, 0, 0, c.folder);
    list->sort();
    for (unsigned i = 0; i < list->getFileCount(); ++i) {
        const std::string name = list->getFileName(i).c_str();
        for (const auto& c : cases) {
            if (name == c.name) {
                EXPECT_EQ(isLogFile(list, i), c.recording) << c.name;
            }
        }
    }
    EXPECT_FALSE(isLogFile(list, 999));
    list->drop();
    device->drop();
}

// The recording chooser in the program: confirming takes the listed recording, cancelling and a
// screen change under the form leave the settings alone.
TEST(LogFileSensorFactoryInTheProgram, FormConfirmedCancelledOrGivenUpOnAScreenChange) {
    HookedClock clock{1000ull * 1000 * 1000};
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    std::filesystem::create_directories(context.getPath("Logs/"));
    std::ofstream(context.getPath("Logs/") + "trip.dat") << "";
    LogFileSensorFactory factory(&context);

    enum Answer { CONFIRM, CANCEL, SCREEN_CHANGE };  // the screen change last: it stays pending
    for (const Answer answer : {CONFIRM, CANCEL, SCREEN_CHANGE}) {
        SCOPED_TRACE(answer);
        IniFile ini;
        bool answered = false;
        clock.onSleep = [&] {
            if (answered) return;
            if (answer == SCREEN_CHANGE) {
                app.device->getVideoDriver()->OnResize(irr::core::dimension2du(1000, 700));
                answered = true;
            } else {
                answered = clickButton(context, answer == CONFIRM ? "confirmation" : "cancellation");
            }
        };
        EXPECT_EQ(factory.setup(&ini, "S1"), answer == CONFIRM);
        clock.onSleep = nullptr;
        EXPECT_TRUE(answered);
        EXPECT_EQ(ini.get("S1", "fileName"), answer == CONFIRM ? "trip.dat" : "");
    }
}

}  // namespace
