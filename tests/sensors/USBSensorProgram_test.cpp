// The program with the USB sensor as its only sensor (factory 9), on the null device, against the
// fake unit: without a unit every value is WRONG and the frames go on; once the unit is plugged in
// and sends a GNSS fix and a FLARM target, the target is in the traffic record of the program's
// default traffic sensor, where the map reads it. Time is held still and moved by the test; the
// fusion thread sleeps in real time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "FakeUsbUnit.h"
#include "HeldClock.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/Traffic_Data.h"
#include "sensors/SensorManager.h"
#include "sensors/USBSensor.h"
#include "sensors/USBSensorPrivate.h"

namespace usb_sensor_program_test {

using fakeusbunit::FakeUsbUnit;

std::string sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + "*" + sum + "\r\n";
}

TEST(USBSensorProgram, WrongWithoutTheUnitThenFlarmTrafficReachesTheDefaultTrafficSensor) {
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    SensorManager* sensors = context.sensorManager;
    ASSERT_NE(sensors, nullptr);
    auto* factory = dynamic_cast<USBSensorFactory*>(sensors->getSensorFactory(9));
    ASSERT_NE(factory, nullptr);

    HeldClock clock(static_cast<uint64_t>(getSecs() * 1e9));
    ScopedClock scoped(clock);
    FakeUsbUnit unit;
    unit.device->present = false;  // nothing plugged in
    USBSensorDevices devices;
    devices.usb = unit.device;
    devices.makeRadios = [] { return fakeusbunit::noDongles(); };
    factory->setDevices(devices);

    IniFile config;
    config.set("", "SensorCount", "2");  // the null sensor counts
    config.set("S1", "FactoryIndex", "9");
    config.set("", "D" + std::to_string(ISensorData::TRAFFIC), "1");
    config.set("", "D" + std::to_string(ISensorData::ENGINE), "1");
    sensors->unload();
    sensors->loadSensorSettingsFromIni(&config, false);
    ISensor* sensor = sensors->getDefaultSensor(ISensorData::TRAFFIC);
    ASSERT_NE(sensor, nullptr);
    ASSERT_EQ(sensor->getName(), "DAR Idazoru / Mirvak 2");
    USBSensorPrivate* link = static_cast<USBSensor*>(sensor)->getLink();
    EXPECT_EQ(sensors->getActiveRadioManager(), link->getRadioManager());

    // Frames run until the state holds or the limit passes (real time; the program's clock is held).
    auto frameUntil = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + waitlimits::kAnswer;
        while (std::chrono::steady_clock::now() < limit) {
            sensors->Update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };

    testing::internal::CaptureStdout();
    clock.advanceSecs(1.6);
    ASSERT_TRUE(frameUntil([&] { return !link->getConnectivity(); }));
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(sensor->getWarning(static_cast<ISensorData::Type>(t)), ISensor::WRONG) << t;

    // Plugged in: the link reconnects within a second and the unit talks.
    {
        std::lock_guard<std::mutex> guard(link->dataMutex);
        unit.device->present = true;
    }
    clock.advanceSecs(1.1);
    auto talk = [&] {
        std::lock_guard<std::mutex> guard(link->dataMutex);
        unit.pump();
        unit.keepAlive();
        unit.call(1, fakeusbunit::text(
                         sentence("GPGGA,120000.00,4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,") +
                         sentence("PFLAA,0,1000,0,150,1,4B1234,0,,30,1,1")));
    };
    const bool seen = frameUntil([&] {
        talk();
        auto* traffic = static_cast<Traffic_Data*>(sensor->getData(ISensorData::TRAFFIC));
        const auto it = traffic->traffic.find(0x4B1234u);
        return link->getConnectivity() && it != traffic->traffic.end() && it->second.hasPosition();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(seen) << out.substr(0, 2000);
    auto* traffic = static_cast<Traffic_Data*>(sensor->getData(ISensorData::TRAFFIC));
    const TrafficElement& target = traffic->traffic.at(0x4B1234u);
    // 1000 m north of 47.25 N 11.35 E, 150 m above the fix's 600 m.
    EXPECT_NEAR(target.latitude, 47.25 + 1000.0 / 111195.0, 0.001);
    EXPECT_NEAR(target.longitude, 11.35, 0.001);
    EXPECT_NEAR(target.altitude, 750.0 / 0.3048, 1.0);
    EXPECT_EQ(target.capabilityIndex, 1000);
    EXPECT_NE(unit.callIds().size(), 0u);  // it was asked who it is after plugging in

    sensors->unload();
    EXPECT_EQ(sensors->getActiveRadioManager(), nullptr);
}

}  // namespace usb_sensor_program_test
