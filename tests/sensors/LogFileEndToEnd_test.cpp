// A recording replayed from the settings alone: a replay sensor section, the default-sensor keys
// pointing at it, and the sensor manager's frame update.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/Context.h"
#include "sensors/ISensorDataFactory.h"
#include "panels/PanelManager.h"
#include "QuietAppFolder.h"
#include "common/utf8.h"
#include "common/IniFile.h"
#include "sensors/LogFileSensor.h"
#include "LogFileTestKit.h"
#include "sensors/SensorFactories.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

// The replay is judged by the altitude it reports: each record holds its own value, so the number
// read after a known time tells which record was current.
TEST(LogFileEndToEnd, SettingsAloneReplayARecordingThroughTheManager) {
    // The clock counts microseconds, so this is 3000 s after the program start, while the records
    // are stamped from 0. The altitudes below come out right only if the replay counts from its
    // own start.
    ManualClock clock(3000000000ull);
    ScopedClock scope(clock);
    TempDir app;
    RecordingBytes recording;
    recording.recorderHeader();
    // One attitude and one altitude record every 100 ms, up to 4.9 s, with the altitude rising by
    // 1 each time: the record at 2500 ms holds 525. The 2.5 s played below end well before the
    // last one.
    for (uint32_t i = 0; i < 50; ++i) recording.attitude(100 * i, 0).altitude(100 * i, 500.0 + i);
    const std::string path = app.write("Logs/flight.dat", recording.bytes);

    // The count includes the null sensor, so 2 means that S1 is the only real one, and a D key of
    // 1 makes it the default for its type.
    std::string config =
        "SensorCount = 2\n"
        "ForwarderCount = 0\n";
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) config += "D" + std::to_string(t) + " = 1\n";
    config +=
        "\n[S1]\n"
        "FactoryIndex = 1\n"
        "fileName = flight.dat\n"
        "level = MAYBE_WRONG\n";
    const std::string configPath = app.write("data/config.ini", config);

    SensorManager manager(nullptr, app / "no-battery/");
    registerSensorDataFactories(&manager);
    manager.addSensorFactory(new FlightStateIMUFactory(nullptr));
    // The settings choose a factory by number, and FactoryIndex 1 has to reach this one; the
    // sensor's name checked below shows whether it did.
    manager.addSensorFactory(new LogFileSensorFactory(nullptr, &manager, app.path() + "/Logs/"));
    IniFile ini(configPath);
    testing::internal::CaptureStdout();
    manager.loadSensorSettingsFromIni(&ini, false);
    const std::string out = testing::internal::GetCapturedStdout();

    ISensor* replay = manager.getDefaultSensor(ISensorData::ALTITUDE);
    ASSERT_NE(replay, nullptr);
    ASSERT_EQ(replay->getName(), "LogFile: " + path) << out;
    EXPECT_EQ(manager.getDefaultSensor(ISensorData::ATTITUDE), replay);
    // No key in the settings names a seekable sensor, so the manager has to find the replay by
    // itself.
    EXPECT_EQ(manager.getPrimarySeekableSensor(), replay) << out;
    EXPECT_EQ(replay->getWarning(ISensorData::ALTITUDE), ISensor::MAYBE_WRONG);

    double last = 0.0;
    // Frames of 250 ms fall between records 100 ms apart, so a frame may show a record slightly
    // older than the clock. The altitude may stand still but must not step back.
    for (int frame = 0; frame < 10; ++frame) {
        clock.advanceMilliSecs(250);
        manager.Update();
        auto* altitude = dynamic_cast<Altitude_Data*>(replay->getData(ISensorData::ALTITUDE));
        ASSERT_NE(altitude, nullptr);
        EXPECT_GE(altitude->altitude, last);
        last = altitude->altitude;
    }
    // 2.5 s into the recording: the record of about 2.5 s.
    EXPECT_NEAR(last, 525.0, 1.0);
    manager.unload();
}

// A replay whose recording is gone or holds nothing says so: in a message that stays (not one
// posted again every frame) and in the sensor details; a working replay says nothing.
TEST(LogFileInTheProgram, ARecordingThatCannotBeReplayedIsSaidInAMessageAndTheDetails) {
    ManualClock clock(5000000000ull);
    ScopedClock scope(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    SensorManager* sensors = context.sensorManager;
    ASSERT_NE(sensors, nullptr);
    const std::string logs = context.getPath("Logs/");

    RecordingBytes working;
    working.recorderHeader();
    for (uint32_t i = 0; i < 20; ++i) working.attitude(100 * i, 0).altitude(100 * i, 500.0 + i);
    struct Case {
        const char* name;
        std::string fileName;
        std::function<void(const std::string& path)> make;
        std::string said;  // empty: nothing to say
    };
    // The inner function keeps its own copy of the bytes, because it runs long after the argument
    // is gone. The temporary stream closes at the end of the statement, so the file is complete
    // before a sensor opens it.
    auto writeBytes = [](std::string bytes) {
        return [bytes](const std::string& path) { std::ofstream(path, std::ios::binary) << bytes; };
    };
    // On Linux a folder can be opened for reading and fails only at the first read, and opening a
    // pipe for reading waits for a writer. Those two rows therefore need the kind of file to be
    // noticed early; a plain blocking open would hang on the pipe.
    const Case cases[] = {
        {"working", "flight.dat", writeBytes(working.bytes), ""},
        {"deleted", "flight.dat", [](const std::string&) {},
         "The recording " + logs + "flight.dat cannot be opened (No such file or directory)."},
        {"empty", "flight.dat", writeBytes(""), "The recording " + logs + "flight.dat holds no flight data."},
        {"not a recording", "flight.dat", writeBytes(std::string(300, 'x')),
         "The recording " + logs + "flight.dat holds no flight data."},
        {"a folder", "flight.dat", [](const std::string& path) { std::filesystem::create_directory(path); },
         "The recording " + logs + "flight.dat cannot be opened (Is a directory)."},
        {"a pipe", "flight.dat", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
         "The recording " + logs + "flight.dat cannot be opened (No such device)."},
        {"none chosen", "", [](const std::string&) {}, "No recording is chosen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left a file, a folder or a pipe here, which would make creating
        // the next one fail. The "deleted" row relies on this line alone.
        std::filesystem::remove_all(logs + "flight.dat");
        // With no file name the path is the recordings folder itself, so that row's function must
        // not touch it.
        c.make(logs + c.fileName);
        IniFile config;
        config.set("", "SensorCount", "2");
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) config.set("", "D" + std::to_string(t), "1");
        config.set("S1", "FactoryIndex", "1");
        config.set("S1", "fileName", c.fileName);
        sensors->unload();
        testing::internal::CaptureStdout();
        sensors->loadSensorSettingsFromIni(&config, false);
        testing::internal::GetCapturedStdout();
        // A replay without a usable recording still becomes the default sensor; its problem is
        // reported through it.
        auto* replay = dynamic_cast<LogFileSensor*>(sensors->getDefaultSensor(ISensorData::ALTITUDE));
        ASSERT_NE(replay, nullptr);

        sensors->Update();
        // The message is looked up by its owner's address, which tells this replay's message from
        // those of others.
        const PanelManager::MessageContent* message =
            context.panelManager->getMessage(const_cast<void*>(replay->getProblems().messageOwner()));
        std::string details;
        ASSERT_TRUE(sensors->OnWarningLampClick(details));
        if (c.said.empty()) {
            EXPECT_EQ(message, nullptr);
            // The recording's path, then straight on to what it supplies: no stray "-" line.
            EXPECT_NE(details.find("\nSensor: LogFile: " + logs + "flight.dat\nAttitude: "), std::string::npos)
                << details;
            continue;
        }
        ASSERT_NE(message, nullptr);
        // The prefix belongs to the message only; the details are searched for the bare sentence.
        EXPECT_EQ(message->text, L"Replay: " + convertUtf8ToWString(c.said));
        EXPECT_EQ(message->colour, PanelManager::RED);
        EXPECT_EQ(message->duration, -1);
        EXPECT_NE(details.find(c.said), std::string::npos) << details;
        // Said once: later frames leave the message as it was.
        const unsigned start = message->start;
        // The clock has to move before the next frame: a message posted again in the same instant
        // would carry the same start and go unnoticed.
        clock.advanceMilliSecs(500);
        context.sensorManager->Update();
        ASSERT_NE(context.panelManager->getMessage(const_cast<void*>(replay->getProblems().messageOwner())), nullptr);
        EXPECT_EQ(message->start, start);
    }
    // A new sensor setup takes the message with the sensor that raised it.
    const void* owner = dynamic_cast<LogFileSensor*>(sensors->getDefaultSensor(ISensorData::ALTITUDE))
                            ->getProblems()
                            .messageOwner();
    // The owner was read beforehand because the sensor goes with the unload; from here on the
    // address is only a key. The last row must be one that raises a message, or the check below
    // would pass with nothing to remove.
    sensors->unload();
    EXPECT_EQ(context.panelManager->getMessage(const_cast<void*>(owner)), nullptr);
}

}  // namespace
