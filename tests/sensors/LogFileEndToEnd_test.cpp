// A recording replayed from the settings alone: a replay sensor section, the default-sensor keys
// pointing at it, and the sensor manager's frame update.
#include <gtest/gtest.h>

#include <string>

#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "sensors/LogFileSensor.h"
#include "LogFileTestKit.h"
#include "sensors/SensorFactories.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

TEST(LogFileEndToEnd, SettingsAloneReplayARecordingThroughTheManager) {
    ManualClock clock(3000000000ull);
    ScopedClock scope(clock);
    TempDir app;
    RecordingBytes recording;
    recording.recorderHeader();
    for (uint32_t i = 0; i < 50; ++i) recording.attitude(100 * i, 0).altitude(100 * i, 500.0 + i);
    const std::string path = app.write("Logs/flight.dat", recording.bytes);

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
    manager.addSensorFactory(new LogFileSensorFactory(nullptr, &manager, app.path() + "/Logs/"));
    IniFile ini(configPath);
    testing::internal::CaptureStdout();
    manager.loadSensorSettingsFromIni(&ini, false);
    const std::string out = testing::internal::GetCapturedStdout();

    ISensor* replay = manager.getDefaultSensor(ISensorData::ALTITUDE);
    ASSERT_NE(replay, nullptr);
    ASSERT_EQ(replay->getName(), "LogFile: " + path) << out;
    EXPECT_EQ(manager.getDefaultSensor(ISensorData::ATTITUDE), replay);
    EXPECT_EQ(manager.getPrimarySeekableSensor(), replay) << out;
    EXPECT_EQ(replay->getWarning(ISensorData::ALTITUDE), ISensor::MAYBE_WRONG);

    double last = 0.0;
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

}  // namespace
