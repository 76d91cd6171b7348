// The ports of the network receivers and of the UDP forwarder, as the program meets them: a
// stored port that is no port 1 to 65535 is refused when the settings load (never cut to 16
// bits), and a port that cannot be opened is told to the pilot. Both are said where the pilot
// looks: in a message and in the sensor details.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/WifiControl.h"
#include "NetTestKit.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "sensors/FlightGearSensorFactory.h"
#include "sensors/GDL90SensorFactory.h"
#include "fusion/ISensor.h"
#include "sensors/ISensorForwarder.h"
#include "sensors/SensorManager.h"
#include "sensors/UDPForwarder.h"
#include "sensors/UDPSensorFactory.h"
#include "sensors/XPlaneSensorFactory.h"
#include "TempDir.h"

namespace {

// The sensor kinds' places in the program's registry.
constexpr int kUdpSensor = 2;
constexpr int kFlightGear = 4;
constexpr int kXPlane = 5;
constexpr int kGdl90 = 6;
constexpr int kUdpForwarder = 1;

using Keys = std::map<std::string, std::string>;

// One start of the application serves both tests: each loads its own sensor setups and unloads
// them at its end.
class ReceiverPorts : public testing::Test {
protected:
    static void SetUpTestSuite() { dir = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() {
        app.stop();
        dir.reset();
    }

    void SetUp() override {
        if (!app.context) {
            seedQuietAppFolder(*dir);
            app.device = createQuietNullDevice(1280, 720);
            ASSERT_NE(app.device, nullptr);
            app.start(*dir);
        }
        context = app.context.get();
        sensors = context->sensorManager;
        ASSERT_NE(sensors, nullptr);
        // The UDP sensor offers a network set-up first; the pilot dismisses it with the back key.
        context->wifiControl->onDialogPass = [](int pass) {
            if (pass > 0) return;
            irr::SEvent key{};
            key.EventType = irr::EET_KEY_INPUT_EVENT;
            key.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
            key.KeyInput.PressedDown = false;
            app.device->postEventFromUser(key);
        };
    }

    // A new sensor setup: sensor 1 of the kind (none when kind < 0) and, with forwarderKeys, one
    // UDP forwarder.
    void load(int kind, const Keys& keys, const Keys& forwarderKeys = {}) {
        sensors->unload();
        IniFile config;
        config.set("", "SensorCount", kind < 0 ? "1" : "2");
        if (kind >= 0) config.set("S1", "FactoryIndex", std::to_string(kind));
        for (const auto& [key, value] : keys) config.set("S1", key, value);
        if (!forwarderKeys.empty()) {
            config.set("", "ForwarderCount", "1");
            config.set("F0", "ForwarderFactory", std::to_string(kUdpForwarder));
            for (const auto& [key, value] : forwarderKeys) config.set("F0", key, value);
        }
        sensors->loadSensorSettingsFromIni(&config, false);
    }
    bool messageSays(const std::string& sentence) {
        for (const std::wstring& text : PanelManagerProbe::messageTexts(*context->panelManager))
            if (text.find(convertUtf8ToWString(sentence)) != std::wstring::npos) return true;
        return false;
    }

    void TearDown() override {
        if (app.context) app.context->wifiControl->onDialogPass = nullptr;
    }

    inline static std::unique_ptr<TempDir> dir;
    inline static NullDeviceApp app;
    Context* context = nullptr;
    SensorManager* sensors = nullptr;
};

std::string refusal(const std::string& key, const std::string& stored, int used) {
    return "The stored " + key + " \"" + stored + "\" is not a port from 1 to 65535; port " + std::to_string(used) +
           " is used instead.";
}

TEST_F(ReceiverPorts, AStoredPortOutsideTheRangeIsRefusedAndSaid) {
    const std::string free = std::to_string(freePort());
    struct Case {
        const char* name;
        int kind;
        Keys keys;
        Keys forwarderKeys;
        std::vector<std::string> said;
        std::function<int()> portInUse;  // as the factory took it
    };
    auto factory = [this](int kind) { return sensors->getSensorFactory(static_cast<unsigned>(kind)); };
    const Case cases[] = {
        {"UDP sensor", kUdpSensor, {{"bindPort", "88888"}}, {}, {refusal("bindPort", "88888", 1991)},
         [&] { return dynamic_cast<UDPSensorFactory*>(factory(kUdpSensor))->getBindPort(); }},
        {"UDP sensor, port 0", kUdpSensor, {{"bindPort", "0"}}, {}, {refusal("bindPort", "0", 1991)},
         [&] { return dynamic_cast<UDPSensorFactory*>(factory(kUdpSensor))->getBindPort(); }},
        {"GDL 90", kGdl90, {{"port", "70000"}}, {}, {refusal("port", "70000", 4000)},
         [&] { return int(dynamic_cast<GDL90SensorFactory*>(factory(kGdl90))->getSource().port); }},
        {"Talos",
         kGdl90,
         {{"flavor", "Talos"}, {"port", free}, {"talosUdpPort", "65536"}, {"talosTcpPort", "-1"}},
         {},
         {refusal("talosUdpPort", "65536", 5001), refusal("talosTcpPort", "-1", 8081)},
         [&] { return int(dynamic_cast<GDL90SensorFactory*>(factory(kGdl90))->getSource().talosUdpPort); }},
        {"FlightGear", kFlightGear, {{"port", "88888"}}, {}, {refusal("port", "88888", 6789)},
         [&] { return dynamic_cast<FlightGearSensorFactory*>(factory(kFlightGear))->getPort(); }},
        {"X-Plane", kXPlane, {{"port", "100000"}}, {}, {refusal("port", "100000", 49000)},
         [&] { return dynamic_cast<XPlaneSensorFactory*>(factory(kXPlane))->getPort(); }},
        {"UDP forwarder",
         -1,
         {},
         {{"Broadcast", "0"}, {"TargetAddress", "127.0.0.1"}, {"TargetPort", "88888"}},
         {refusal("TargetPort", "88888", 1991)},
         [&] {
             return dynamic_cast<UDPForwarderFactory*>(sensors->getForwarderFactory(kUdpForwarder))->getTargetPort();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.kind, c.keys, c.forwarderKeys);
        // Not 88888 - 65536 = 23352 or any other cut value: the kind's default.
        const int used = c.portInUse();
        EXPECT_TRUE(used == 1991 || used == 4000 || used == 5001 || used == 6789 || used == 49000) << used;
        ISensor* sensor = c.kind < 0 ? nullptr : sensors->getSensorInterface(1);
        for (const std::string& sentence : c.said) {
            EXPECT_TRUE(messageSays(sentence)) << sentence;
            if (sensor) {
                EXPECT_NE(sensor->getSensorDetails().find(sentence), std::string::npos) << sensor->getSensorDetails();
            }
        }
    }
    // The messages go with the setup that raised them.
    sensors->unload();
    EXPECT_FALSE(messageSays("is not a port from 1 to 65535"));
}

TEST_F(ReceiverPorts, AReceiverThatCannotOpenItsPortSaysSo) {
    // Ports held by sockets that share with nobody.
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(udp, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::bind(tcp, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(tcp, 1), 0);
    const std::string held = std::to_string(localPort(udp));
    const std::string heldTcp = std::to_string(localPort(tcp));

    struct Case {
        const char* name;
        int kind;
        Keys keys;
        std::string said;
    };
    const std::string unusable = " could not be opened (another program may hold it)";
    const Case cases[] = {
        {"UDP sensor", kUdpSensor, {{"bindPort", held}}, "UDP port " + held + unusable},
        {"GDL 90", kGdl90, {{"port", held}}, "UDP port " + held + unusable},
        {"Talos", kGdl90,
         {{"flavor", "Talos"}, {"port", std::to_string(freePort())}, {"talosUdpPort", std::to_string(freePort())},
          {"talosTcpPort", heldTcp}},
         "TCP port " + heldTcp + unusable},
        {"FlightGear", kFlightGear, {{"port", held}}, "UDP port " + held + unusable},
        {"X-Plane", kXPlane, {{"port", held}}, "UDP port " + held + unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.kind, c.keys);
        sensors->Update();  // the UDP sensor opens its socket in its first frame
        ISensor* sensor = sensors->getSensorInterface(1);
        ASSERT_NE(sensor, nullptr);
        EXPECT_TRUE(messageSays(c.said)) << c.said;
        EXPECT_NE(sensor->getSensorDetails().find(c.said), std::string::npos) << sensor->getSensorDetails();
    }
    sensors->unload();
    ::close(udp);
    ::close(tcp);
}

}  // namespace
