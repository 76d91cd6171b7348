// The GDL 90 sensor's connections and message intake: frames arrive as real loopback datagrams
// (or a loopback TCP stream for the Talos device) and the traffic and uplink records, the latest-
// message store, the connection state and the autopilot output are read back under a manual clock.
// Every socket is bound to port 0 and its port read back.
#include "sensors/GDL90Sensor.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "sensors/GDL90Helpers.h"
#include "sensors/GDL90Parser.h"
#include "sensors/GDL90SensorFactory.h"
#include "GDL90Stream.h"
#include "GuiTreeSearch.h"
#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "ModalFormClicks.h"
#include "NetTestKit.h"
#include "PtyPair.h"
#include "SkipOrFailInCi.h"
#include "panels/PanelManager.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "fusion/Traffic_Data.h"
#include "fusion/UATUplink_Data.h"
#include "common/timing.h"

namespace gdl90_sensor_test {

using gdl90stream::Bytes;

namespace {

// Metres per foot. The messages carry altitude in metres and vertical speed in metres per second,
// while the traffic record holds feet and feet per minute, so the tests convert on the way in:
// 1000 ft/min is 1000 * 0.3048 / 60 = 5.08 m/s.
constexpr double kFeet = 0.3048;

// A sensor whose every port is chosen by the system; Levil output goes to loopback.
GDL90Sensor::Source loopbackSource() {
    GDL90Sensor::Source source;
    source.port = 0;
    source.talosUdpPort = 0;
    source.talosTcpPort = 0;
    source.levilAddress = "127.0.0.1";
    source.levilPort = 9;  // tests that read the output point it at their own socket
    return source;
}

// A heartbeat holds no traffic or uplink data, so tests use it where just the arrival of a valid
// frame matters: it makes Update return true and the sensor count as connected.
Bytes heartbeat() {
    return gdl90stream::Heartbeat{}.frame();
}

// A receiving IPv4 UDP socket on loopback.
struct LoopbackReceiver {
    // The address is zeroed, so sin_port is 0 and bind picks a free port. If the socket or the
    // bind fails, port keeps its initial 0, which is why a test has to check port before using it.
    LoopbackReceiver() : handle(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (handle >= 0 && ::bind(handle, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) port = localPort(handle);
        // Bounds recv to one second, so a datagram that never comes shows up as an empty result
        // instead of a hanging test.
        timeval wait{1, 0};
        if (handle >= 0) ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~LoopbackReceiver() {
        if (handle >= 0) ::close(handle);
    }
    // Reads one datagram. A time-out or an error gives an empty vector, so callers can use empty()
    // as the end of the data. A datagram longer than 2048 bytes would be cut to that size.
    Bytes receive() const {
        Bytes b(2048);
        const ssize_t n = ::recv(handle, b.data(), b.size(), 0);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    int handle;
    uint16_t port = 0;
};

// A TCP client connected to a loopback port.
struct TcpClient {
    // The connect completes through the listening socket's backlog, before anyone calls accept.
    // This lets client and sensor share one thread: the test connects first and the sensor accepts
    // in its next Update.
    explicit TcpClient(int port) : handle(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = handle >= 0 && ::connect(handle, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~TcpClient() {
        if (handle >= 0) ::close(handle);
    }
    bool send(const Bytes& b) const {
        // MSG_NOSIGNAL turns a write to a connection closed by the other side into a plain error.
        // Without it SIGPIPE would end the whole test process, and one test does write on a
        // connection that the sensor has replaced.
        return ::send(handle, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }
    int handle;
    bool connected = false;
};

// Builds a parsed report with a position, skipping the wire format. Fields not set here keep the
// message's defaults. Address type and address together form the key in the traffic map:
// (addressType << 24) | address.
std::unique_ptr<TrafficGDL90Message> trafficReport(int addressType, uint32_t address) {
    auto m = std::make_unique<TrafficGDL90Message>();
    m->addressType = addressType;
    m->address = address;
    m->posAvail = true;
    m->pos.longitude = 11.5;
    m->pos.latitude = 48.25;
    return m;
}

std::unique_ptr<TalosAttitudeMessage> talosAttitude(double timeStamp, double rollDeg) {
    auto m = std::make_unique<TalosAttitudeMessage>();
    m->valid = true;
    m->timeStamp = timeStamp;
    // The message holds roll in radians, so degrees are divided by 180/pi; the tests multiply by
    // the same number when they read it back.
    m->roll = static_cast<float>(rollDeg / 57.29577950560105);
    return m;
}

std::unique_ptr<TalosCompassMessage> talosCompass(double timeStamp, double heading) {
    auto m = std::make_unique<TalosCompassMessage>();
    m->valid = true;
    m->timeStamp = timeStamp;
    // Unlike the attitude's roll, headings stay in degrees. Both heading fields get the same
    // value, so a test can expect the same smoothed result from each.
    m->heading = static_cast<float>(heading);
    m->trueHeading = static_cast<float>(heading);
    return m;
}

// Sensors on a sensor manager of their own, without a GUI.
class GDL90SensorTest : public ::testing::Test {
protected:
    // The members' order matters: the manual clock is installed before the manager, the factory
    // and the sensor exist, and on destruction the sensor goes first and the clock last. The data
    // factories are registered here, before a test can make its sensor.
    GDL90SensorTest() : scoped(clock), factory(nullptr) { registerSensorDataFactories(&manager); }

    // The null first argument is the application context, so the sensor runs without toasts or
    // message boxes. The helpers below dereference the sensor made here, so a test has to call
    // this before using them.
    GDL90Sensor& make(GDL90Sensor::Flavor flavor, GDL90Sensor::Source source = loopbackSource()) {
        sensor = std::make_unique<GDL90Sensor>(nullptr, source, &factory, &manager, flavor);
        return *sensor;
    }
    // Sends the frames as one datagram to slot 0 and runs one Update.
    bool deliver(const Bytes& datagram, int slot = 0) {
        // The sender lives just for this call. A single Update is enough because a loopback
        // datagram is already in the receiver's queue when send returns. Slot 1 is the second UDP
        // port, which the Talos flavor test uses.
        gdl90stream::LoopbackSender sender(sensor->getLocalUdpPort(slot));
        EXPECT_TRUE(sender.send(datagram));
        return sensor->Update();
    }
    // Hands a message straight to the sensor, past socket and parser, with the manual clock's
    // present time as its time of arrival. The release gives up ownership, so the test must not
    // touch the message afterwards.
    void give(std::unique_ptr<IGDL90Message> m) { sensor->processReceivedGDL90Message(m.release(), getSecs()); }
    // Refers to the sensor's live record, not a copy, so what a test sees through it changes with
    // the next message or Update.
    Traffic_Data& traffic() { return *static_cast<Traffic_Data*>(sensor->getData(ISensorData::TRAFFIC)); }
    UATUplink_Data& uplinks() { return *static_cast<UATUplink_Data*>(sensor->getData(ISensorData::UAT_UPLINK)); }

    ManualClock clock{1000ull * 1000 * 1000};  // 1000 s
    ScopedClock scoped;
    SensorManager manager{nullptr};
    GDL90SensorFactory factory;
    std::unique_ptr<GDL90Sensor> sensor;
};

TEST_F(GDL90SensorTest, TrafficReportOverLoopbackFillsTheTrafficElement) {
    make(GDL90Sensor::Generic);
    ASSERT_NE(sensor->getLocalUdpPort(0), 0);
    EXPECT_EQ(sensor->getWarning(ISensorData::TRAFFIC), ISensor::WRONG) << "nothing arrived yet";

    gdl90stream::Traffic t;
    // The values are chosen to survive the format's coarse steps: 4500 ft is a multiple of 25 ft
    // and -640 ft/min is ten steps of 64, so both can be compared exactly further down.
    t.addressType = 1;
    t.address = 0xABCDEF;
    t.latitude = -33.5;
    t.longitude = -70.25;
    t.pressureAltitudeFt = 4500.0;
    t.nic = 8;
    t.nacp = 14;
    t.groundSpeedKt = 120.0;
    t.verticalSpeedFpm = -640.0;
    t.trackDeg = 90.0;
    t.callSign = "N123AB";
    // Two frames in one datagram: the sensor has to go on parsing after the heartbeat's closing
    // flag to find the traffic report.
    ASSERT_TRUE(deliver(gdl90stream::join({heartbeat(), t.frame()})));

    EXPECT_TRUE(sensor->isConnected());
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::TRAFFIC));
    EXPECT_EQ(sensor->getWarning(ISensorData::TRAFFIC), ISensor::GOOD);
    ASSERT_EQ(traffic().traffic.size(), 1u);
    // The key carries the address type above the 24 address bits: type 1 and 0xABCDEF give
    // 0x1ABCDEF. The element's own icaoAddress is the bare address.
    const auto it = traffic().traffic.find((1u << 24) | 0xABCDEFu);
    ASSERT_NE(it, traffic().traffic.end());
    const TrafficElement& e = it->second;
    EXPECT_EQ(e.icaoAddress, 0xABCDEFu);
    EXPECT_NEAR(e.latitude, -33.5, 1e-4);
    EXPECT_NEAR(e.longitude, 360.0 - 70.25, 1e-4) << "longitudes are kept in [0, 360)";
    EXPECT_EQ(e.altitude, 4500.0);
    EXPECT_EQ(e.velocity, 120);
    EXPECT_EQ(e.climbRate, -640);
    // Navigation accuracy 14 becomes capability 9; the fill table test below covers the
    // neighbouring values.
    EXPECT_EQ(e.capabilityIndex, 9);
    // The track travels in one byte, in steps of 360/256 = 1.4 degrees, hence a tolerance of about
    // one step.
    EXPECT_NEAR(e.groundtrack, 90.0f, 1.5f);
    // rfind with position 0 is a prefix test, so padding behind the call sign does not matter.
    EXPECT_EQ(e.name.rfind("N123AB", 0), 0u);
    EXPECT_EQ(e.squawk, 0);

    // The next frame without traffic does not call the record refreshed.
    EXPECT_FALSE(sensor->Update());
    EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::TRAFFIC));
}

TEST_F(GDL90SensorTest, IPv6DatagramsArriveToo) {
    if (!ipv6LoopbackAvailable()) GTEST_SKIP() << "no IPv6 loopback";
    make(GDL90Sensor::Generic);
    const int handle = ::socket(AF_INET6, SOCK_DGRAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_addr = in6addr_loopback;
    // The same port number as for IPv4: the sensor has to take datagrams of both address families
    // on slot 0.
    target.sin6_port = htons(static_cast<uint16_t>(sensor->getLocalUdpPort(0)));
    const Bytes frame = heartbeat();
    EXPECT_EQ(::sendto(handle, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
              static_cast<ssize_t>(frame.size()));
    ::close(handle);
    // Calls Update until the datagram is in, rather than relying on a single call as deliver does.
    EXPECT_TRUE(gdl90stream::updateUntilArrived(*sensor));
    EXPECT_TRUE(sensor->isConnected());
}

// One row: nacp, position and altitude go into the report, while capability, longitude and
// altitudeFt are what the record must hold. The expected latitude is derived from position in the
// loop.
struct TrafficFillCase {
    const char* name;
    int nacp;
    bool position;
    bool altitude;
    int capability;
    double longitude;
    double altitudeFt;
};

TEST_F(GDL90SensorTest, TrafficFillTable) {
    // Accuracies 13, 14 and 15 map to 8, 9 and 10, which is the value minus 5; 0, 10 and 11 give
    // 100000. A missing position is stored as -360 and a missing altitude as -100000, both outside
    // the range of real values, so neither can be taken for a measurement.
    const TrafficFillCase cases[] = {
        {"Nacp13", 13, true, true, 8, 11.5, -500.0},
        {"Nacp14", 14, true, true, 9, 11.5, -500.0},
        {"Nacp15", 15, true, true, 10, 11.5, -500.0},
        {"Nacp11", 11, true, true, 100000, 11.5, -500.0},
        {"Nacp0", 0, true, true, 100000, 11.5, -500.0},
        {"NoPosition", 10, false, true, 100000, -360.0, -500.0},
        {"NoAltitude", 10, true, false, 100000, 11.5, -100000.0},
    };
    make(GDL90Sensor::Generic);
    // A new address for each row gives it an element of its own, so nothing from the row before
    // can pass for a result of this one.
    uint32_t address = 1;
    for (const TrafficFillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = trafficReport(0, address);
        m->navigationAccuracyCategoryPosition = c.nacp;
        m->posAvail = c.position;
        m->altitudeValid = c.altitude;
        m->pressureAltitude = -500.0 * kFeet;
        m->velocityAvailable = false;
        m->verticalSpeedAvailable = true;
        // 5.08 m/s has to come back as exactly 1000 ft/min in an integer field, so the conversion
        // must not lose a unit on the way.
        m->verticalSpeed = 1000.0 * kFeet / 60.0;
        give(std::move(m));
        // Address type 0 leaves the upper bits clear, so the bare address is the key. If the
        // element is missing, at() throws and the test fails rather than creating an empty one, as
        // operator[] would.
        const TrafficElement& e = traffic().traffic.at(address);
        EXPECT_EQ(e.capabilityIndex, c.capability);
        EXPECT_DOUBLE_EQ(e.longitude, c.longitude);
        EXPECT_DOUBLE_EQ(e.latitude, c.position ? 48.25 : -360.0);
        EXPECT_DOUBLE_EQ(e.altitude, c.altitudeFt);
        // With velocityAvailable false the speed is marked invalid instead of being stored as 0,
        // which would read as a standing target.
        EXPECT_EQ(e.velocity, TrafficElement::invalidInt);
        EXPECT_EQ(e.climbRate, 1000);
        ++address;
    }
}

TEST_F(GDL90SensorTest, SameAddressOfAnotherAddressTypeIsAnotherTarget) {
    make(GDL90Sensor::Generic);
    give(trafficReport(0, 0x123456));
    give(trafficReport(1, 0x123456));
    // The third report repeats the first key and updates its element: three reports, two entries,
    // with the keys 0x123456 and 0x1123456.
    give(trafficReport(0, 0x123456));
    ASSERT_EQ(traffic().traffic.size(), 2u);
    EXPECT_EQ(traffic().traffic.count(0x123456u), 1u);
    EXPECT_EQ(traffic().traffic.count((1u << 24) | 0x123456u), 1u);
}

TEST_F(GDL90SensorTest, TrafficAgesOutAfterTwentySecondsWithoutReport) {
    make(GDL90Sensor::Generic);
    give(trafficReport(0, 0xA));  // goes silent
    give(trafficReport(0, 0xB));  // reported every 19 s
    // Times from the start: 0xB is reported at 0, 19 and 38 s, 0xA just at 0. The checks run at
    // 19, 20.5 and 57 s.
    clock.advanceSecs(19.0);
    give(trafficReport(0, 0xB));
    sensor->Update();
    EXPECT_EQ(traffic().traffic.size(), 2u) << "19 s old: still there";
    clock.advanceSecs(1.5);
    // Ageing is seen through Update, with no new message needed. At 20.5 s the silent 0xA is past
    // the limit, while 0xB was last heard 1.5 s ago.
    sensor->Update();
    EXPECT_EQ(traffic().traffic.count(0xAu), 0u) << "20.5 s without report";
    EXPECT_EQ(traffic().traffic.count(0xBu), 1u);
    clock.advanceSecs(17.5);
    give(trafficReport(0, 0xB));
    clock.advanceSecs(19.0);
    sensor->Update();
    // At 57 s, 0xB is far older than 20 s in total, but its last report is 19 s old. The age
    // therefore counts from the latest report, not from the first.
    EXPECT_EQ(traffic().traffic.count(0xBu), 1u);
}

TEST_F(GDL90SensorTest, UplinkIsInTheRecordOnlyInItsFrame) {
    make(GDL90Sensor::Generic);
    gdl90stream::Uplink u;
    u.timeOfReception = 1234;
    u.payload = Bytes(432, 0x5A);
    // 0x7E is the frame's flag byte and goes out as the two bytes 0x7D 0x5E. The parser must undo
    // this, or the length and the bytes checked below would be off.
    u.payload[0] = 0x7E;  // stuffed on the wire
    // Two identical uplinks in one datagram must both be kept: the record collects packages in
    // order and does not drop repeats.
    ASSERT_TRUE(deliver(gdl90stream::join({u.frame(), u.frame()})));
    ASSERT_EQ(uplinks().packages.size(), 2u);
    EXPECT_EQ(uplinks().packages[0].length, 432u);
    EXPECT_EQ(uplinks().packages[0].data[0], 0x7E);
    EXPECT_EQ(uplinks().packages[0].data[431], 0x5A);
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::UAT_UPLINK));
    EXPECT_EQ(sensor->getWarning(ISensorData::UAT_UPLINK), ISensor::GOOD);

    // An Update with no input has to empty the record, otherwise a reader would process the same
    // packages again in the next frame.
    sensor->Update();
    EXPECT_TRUE(uplinks().packages.empty());
    EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::UAT_UPLINK));
}

TEST_F(GDL90SensorTest, SilenceMakesEveryTypeWrong) {
    make(GDL90Sensor::Generic);
    give(trafficReport(0, 1));
    ASSERT_TRUE(deliver(heartbeat()));
    EXPECT_EQ(sensor->getWarning(ISensorData::TRAFFIC), ISensor::GOOD);
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith(" connected\n"));
    // The link's limit is passed just when more than 2 s have gone by since the last frame: at 2.0
    // s it still holds, at 2.1 s it is lost.
    clock.advanceSecs(2.0);
    sensor->Update();
    EXPECT_TRUE(sensor->isConnected()) << "exactly 2 s is not yet silence";
    clock.advanceSecs(0.1);
    sensor->Update();
    EXPECT_FALSE(sensor->isConnected());
    EXPECT_EQ(sensor->getWarning(ISensorData::TRAFFIC), ISensor::WRONG);
    EXPECT_THAT(sensor->getSensorDetails(), testing::StartsWith(" disconnected\n"));
    // No new traffic report is sent here, just a heartbeat, and the traffic warning is good again:
    // it follows the link rather than the age of the traffic data.
    ASSERT_TRUE(deliver(heartbeat()));
    EXPECT_EQ(sensor->getWarning(ISensorData::TRAFFIC), ISensor::GOOD);
}

TEST_F(GDL90SensorTest, LatestMessageStoreAndFreshness) {
    make(GDL90Sensor::Generic);
    EXPECT_EQ(sensor->getMsgIfValid(IGDL90Message::HEARTBEAT, getSecs()), nullptr);
    ASSERT_TRUE(deliver(heartbeat()));
    const double now = getSecs();
    IGDL90Message* stored = sensor->getMsgIfValid(IGDL90Message::HEARTBEAT, now);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getType(), IGDL90Message::HEARTBEAT);
    // A stored heartbeat is valid for less than 2 s: 1.99 s later it is returned, at 2.0 s it is
    // not. The connection state differs at this edge, since it still holds at exactly 2 s.
    EXPECT_NE(sensor->getMsgIfValid(IGDL90Message::HEARTBEAT, now + 1.99), nullptr);
    EXPECT_EQ(sensor->getMsgIfValid(IGDL90Message::HEARTBEAT, now + 2.0), nullptr);
    // A type that has nothing stored and a number beyond the known types both have to give null,
    // so callers can ask for any type without checking it first.
    EXPECT_EQ(sensor->getMsgIfValid(IGDL90Message::UNKNOWN, now), nullptr);
    EXPECT_EQ(sensor->getMsgIfValid(1000, now), nullptr);

    auto invalid = talosAttitude(5.0, 10.0);
    // A message marked invalid is not handed out, even though it arrived at this very moment.
    invalid->valid = false;
    give(std::move(invalid));
    EXPECT_EQ(sensor->getMsgIfValid(IGDL90Message::TALOS_ATTITUDE, now), nullptr);
}

TEST_F(GDL90SensorTest, TalosRepeatWithinHalfTimeoutIsDroppedLaterOneSmoothed) {
    make(GDL90Sensor::Talos);
    // The first sample has nothing to be blended with and is stored as it is. Its time stamp of
    // 5.0 is the device's own time, separate from the manual clock that sets the time of arrival.
    give(talosAttitude(5.0, 10.0));
    clock.advanceSecs(0.1);
    give(talosAttitude(5.0, 20.0));
    auto* stored = static_cast<TalosAttitudeMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_ATTITUDE, getSecs()));
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->roll * 57.29577950560105, 10.0, 1e-4) << "same time stamp 0.1 s later: dropped";
    // A stamp that runs backwards is treated like a repeated one while the stored sample is
    // younger than half its time-out, that is 1.5 s.
    give(talosAttitude(4.0, 20.0));
    EXPECT_NEAR(static_cast<TalosAttitudeMessage*>(sensor->getMsgIfValid(16, getSecs()))->roll * 57.29577950560105,
                10.0, 1e-4)
        << "older time stamp: dropped";

    clock.advanceSecs(2.0);  // 2.1 s: past half of 3.0 s
    // The stamp is still 5.0, but the stored sample is now older than 1.5 s, so the message is
    // accepted. It is also younger than 3.0 s, so it is blended: 0.3 * 20 + 0.7 * 10 = 13.
    give(talosAttitude(5.0, 20.0));
    // The pointer is fetched again after each message, because the store may hold another object
    // by then.
    stored = static_cast<TalosAttitudeMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_ATTITUDE, getSecs()));
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->roll * 57.29577950560105, 0.3 * 20.0 + 0.7 * 10.0, 1e-3);

    clock.advanceSecs(0.1);
    give(talosAttitude(6.0, 13.0));  // newer time stamp within half the timeout: smoothed
    stored = static_cast<TalosAttitudeMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_ATTITUDE, getSecs()));
    EXPECT_NEAR(stored->roll * 57.29577950560105, 13.0, 1e-3);
}

TEST_F(GDL90SensorTest, TalosValueAfterAStaleOneIsTakenAsItIs) {
    make(GDL90Sensor::Talos);
    give(talosAttitude(5.0, 10.0));
    // 60 s is far past the time-out, so the old 10 degrees must not weigh in. Blending would give
    // 0.3 * 40 + 0.7 * 10 = 19 instead of 40.
    clock.advanceSecs(60.0);
    give(talosAttitude(6.0, 40.0));
    auto* stored = static_cast<TalosAttitudeMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_ATTITUDE, getSecs()));
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->roll * 57.29577950560105, 40.0, 1e-4);
}

TEST_F(GDL90SensorTest, TalosFieldsAreSmoothedInDoublePrecision) {
    make(GDL90Sensor::Talos);
    auto first = std::make_unique<TalosPressureMessage>();
    first->valid = true;
    first->timeStamp = 1.0;
    first->staticPressure = 1000.0f;
    first->pitotPressure = 10.0f;
    first->airspeed = 50.0f;
    give(std::move(first));
    auto second = std::make_unique<TalosPressureMessage>();
    second->valid = true;
    // The clock stands still between the two samples; the second is accepted because its time
    // stamp is newer.
    second->timeStamp = 2.0;
    second->staticPressure = 900.0f;
    second->pitotPressure = 20.0f;
    second->airspeed = 60.0f;
    give(std::move(second));
    auto* stored = static_cast<TalosPressureMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_PRESSURE, getSecs()));
    ASSERT_NE(stored, nullptr);
    // Each field is blended with weight 0.3 for the new value and 0.7 for the stored one: 270 +
    // 700 = 970, 6 + 7 = 13 and 18 + 35 = 53.
    EXPECT_FLOAT_EQ(stored->staticPressure, 970.0f);
    EXPECT_FLOAT_EQ(stored->pitotPressure, 13.0f);
    EXPECT_FLOAT_EQ(stored->airspeed, 53.0f);

    // A field that went bad does not spoil the samples after it.
    auto bad = std::make_unique<TalosPressureMessage>();
    bad->valid = true;
    bad->timeStamp = 3.0;
    bad->staticPressure = std::numeric_limits<float>::quiet_NaN();
    give(std::move(bad));
    auto good = std::make_unique<TalosPressureMessage>();
    good->valid = true;
    good->timeStamp = 4.0;
    good->staticPressure = 950.0f;
    give(std::move(good));
    stored = static_cast<TalosPressureMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_PRESSURE, getSecs()));
    ASSERT_NE(stored, nullptr);
    // NaN blended with anything stays NaN, so a filter without a check would never recover. The
    // good sample is taken as it is: had the 970 from before been used, the result would be 0.3 *
    // 950 + 0.7 * 970 = 964.
    EXPECT_FLOAT_EQ(stored->staticPressure, 950.0f);
}

TEST(GDL90AngleFilter, WrapsAroundNorth) {
    struct Case {
        double sample, previous, expected;
    };
    // The filter moves the previous angle by 0.3 of the shorter way round and keeps the result
    // within -180 to 180. For 350 after 10 the difference of 340 becomes -20, so 10 - 6 = 4. For
    // 10 after 350 the start is -10 and the step +6, giving -4. A plain average of 350 and 10
    // would point far away from north.
    const Case cases[] = {{350, 10, 4}, {10, 350, -4}, {0, 0, 0}, {90, 80, 83}, {-170, 170, 176}, {720, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(GDL90Sensor::filter_iir_m180_p180(c.sample, c.previous), c.expected, 1e-9)
            << c.sample << " after " << c.previous;
    // A corrupt huge value ends in range instead of stepping by 360 for ever.
    const double folded = GDL90Sensor::filter_iir_m180_p180(10.0, 1e30);
    // At 1e30 neighbouring doubles lie much further apart than 360, so subtracting 360 changes
    // nothing and a loop doing that would not end. Just the range is checked; a NaN would fail
    // both comparisons.
    EXPECT_TRUE(folded >= -180.0 && folded <= 180.0) << folded;
}

TEST_F(GDL90SensorTest, TalosCompassHeadingSmoothedAcrossNorth) {
    make(GDL90Sensor::Talos);
    give(talosCompass(1.0, 10.0));
    give(talosCompass(2.0, 350.0));
    auto* stored = static_cast<TalosCompassMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_COMPASS, getSecs()));
    ASSERT_NE(stored, nullptr);
    // 350 after 10 turns by -20 degrees through north, and 0.3 of that leads from 10 to 4.
    EXPECT_NEAR(stored->heading, 4.0, 1e-4);
    EXPECT_NEAR(stored->trueHeading, 4.0, 1e-4);

    clock.advanceSecs(60.0);  // the stored 4 is stale: the next value is taken as it is
    give(talosCompass(3.0, 350.0));
    give(talosCompass(4.0, 10.0));
    stored = static_cast<TalosCompassMessage*>(sensor->getMsgIfValid(IGDL90Message::TALOS_COMPASS, getSecs()));
    ASSERT_NE(stored, nullptr);
    // The filter itself yields -4 here, so the stored heading must have been brought back to the
    // range from 0 to 360.
    EXPECT_NEAR(stored->heading, 356.0, 1e-3);
}

TEST_F(GDL90SensorTest, TalosSecondUdpPortAndNewestTcpClientWins) {
    make(GDL90Sensor::Talos);
    EXPECT_EQ(sensor->getName(), "Talos Avionics Device");
    ASSERT_NE(sensor->getLocalUdpPort(1), 0);
    ASSERT_NE(sensor->getTalosTcpPort(), 0);
    // The second UDP port feeds the same sensor: a frame arriving there makes Update report data
    // just as on slot 0.
    EXPECT_TRUE(deliver(heartbeat(), 1));

    TcpClient first(sensor->getTalosTcpPort());
    ASSERT_TRUE(first.connected);
    sensor->Update();  // accepts it
    ASSERT_TRUE(first.send(heartbeat()));
    // Accepting and reading are checked in separate Updates: the one before had a connection but
    // no bytes, this one has the frame.
    EXPECT_TRUE(sensor->Update());

    TcpClient second(sensor->getTalosTcpPort());
    ASSERT_TRUE(second.connected);
    sensor->Update();  // the second replaces the first
    // The result is ignored on purpose: the sensor may already have closed this connection, and
    // then the send fails. Either way the frame must not be read.
    first.send(heartbeat());
    // The second client has sent nothing yet, so a true result could just come from the replaced
    // one.
    EXPECT_FALSE(sensor->Update()) << "the replaced client is no longer read";
    ASSERT_TRUE(second.send(heartbeat()));
    EXPECT_TRUE(sensor->Update());
}

TEST_F(GDL90SensorTest, LevilGetsRmbFrameOnItsAddress) {
    // The receiver comes first because its port has to go into the source before the sensor is
    // made.
    LoopbackReceiver device;
    ASSERT_NE(device.port, 0);
    GDL90Sensor::Source source = loopbackSource();
    source.levilPort = device.port;
    make(GDL90Sensor::Levil, source);
    ASSERT_NE(sensor->getLevilOutput(), nullptr);
    EXPECT_EQ(sensor->getName(), "GDL90 compatible device");
    // For this flavor the RMC sentence is switched off and RMB is on, so the frames counted below
    // are RMB frames.
    EXPECT_FALSE(sensor->getSchedule(ASensorWithAutopilot::GPRMC).enabled);
    EXPECT_TRUE(sensor->getSchedule(ASensorWithAutopilot::GPRMB).enabled);

    // The first frame goes out in the first Update, without the clock moving; the interval counts
    // from there.
    sensor->Update();
    const Bytes datagram = device.receive();
    // One whole GDL 90 frame with a good check sequence.
    GDL90Parser parser;
    bool accepted = false;
    // The variable is overwritten for each byte, so it ends up true just if the last byte of the
    // datagram completes a frame with a good check sequence.
    for (unsigned char b : datagram) accepted = parser.parse(b);
    ASSERT_TRUE(accepted);
    const unsigned char* raw = parser.getRawData();
    // The raw frame starts with a flag byte and ends with two check bytes and another flag, so one
    // byte is cut in front and three behind.
    const Bytes message(raw + 1, raw + parser.getRawDataSize() - 3);
    ASSERT_GT(message.size(), 8u);
    EXPECT_EQ(message[0], 0x4C);
    EXPECT_EQ(message[1], 0x45);
    EXPECT_EQ(message[2], 0x0B);
    EXPECT_EQ(message[3], 0x09);
    EXPECT_EQ(message[4] | message[5] | message[6], 0);
    const std::string sentence(message.begin() + 8, message.end());
    // Bytes 0 to 7 are the header and byte 7 is the sentence length, which includes the closing CR
    // LF.
    EXPECT_EQ(message[7], sentence.size());
    EXPECT_EQ(sentence.rfind("$GPRMB,", 0), 0u) << sentence;
    EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n");

    // Once a second.
    clock.advanceSecs(0.5);
    sensor->Update();
    clock.advanceSecs(0.6);
    // 1.1 s after the first frame the next one is due, while the Update at 0.5 s must have sent
    // nothing. The drain below therefore finds exactly one datagram.
    sensor->Update();
    int count = 0;
    // The loop below ends with the first empty read, so a time-out of 0.2 s instead of a second
    // keeps that last wait short.
    timeval none{0, 200000};
    ::setsockopt(device.handle, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    while (!device.receive().empty()) ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(GDL90SensorTest, LevilAddressThatIsNotAnAddressSendsNothing) {
    GDL90Sensor::Source source = loopbackSource();
    source.levilAddress = "levil.local";
    make(GDL90Sensor::Levil, source);
    // A host name is not looked up: text that is no numeric address leaves the sensor without an
    // output.
    EXPECT_EQ(sensor->getLevilOutput(), nullptr);
    // Sending is due in this Update, so it has to cope with the missing output.
    sensor->Update();
}

// A USB serial adapter unplugged and plugged back: its device node goes away and comes back at
// the same path. The link opens it again by its path within its time-out, and the failing
// autopilot output is said once, not at every frame.
TEST_F(GDL90SensorTest, SerialDeviceThatComesBackIsReadAgain) {
    if (!PtyPair::socatAvailable()) SKIP_OR_FAIL_IN_CI() << "socat is not installed";
    TempDir dir;
    // Held by pointer so that the pair can be destroyed in the middle of the test and made again
    // in the same directory, which gives the device the same path.
    auto pty = std::make_unique<PtyPair>(dir.path());
    ASSERT_TRUE(pty->ready());
    GDL90Sensor::Source source = loopbackSource();
    source.useSerial = true;
    source.deviceNode = pty->a;
    source.baudRate = 230400;
    make(GDL90Sensor::Levil, source);
    const Bytes frame = heartbeat();
    const std::string beat(frame.begin(), frame.end());
    ASSERT_TRUE(pty->feedUntilUpdated(*sensor, beat));
    EXPECT_TRUE(sensor->isConnected());

    // Gone for half a minute: the RMB frame that goes out once a second fails each time.
    pty.reset();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Each step of one second makes another autopilot frame due, so about 30 sends fail while the
    // messages checked below may appear once at most.
    for (int second = 0; second < 30; ++second) {
        clock.advanceSecs(1.0);
        sensor->Update();
    }
    // The captured text is fetched before the checks, so that their own failure messages reach the
    // real output again.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sensor->isConnected());
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_LE(count(out, "could not send the autopilot frame to the Levil device"), 1u) << out;
    EXPECT_LE(count(err, "Occurred on write access"), 1u) << err;

    pty = std::make_unique<PtyPair>(dir.path());
    ASSERT_TRUE(pty->ready());
    // Moves the clock by the link's whole time-out, so an attempt to open the path is due whenever
    // the last one was made.
    clock.advanceSecs(GDL90Sensor::kConnectionTimeout);
    EXPECT_TRUE(pty->feedUntilUpdated(*sensor, beat)) << "read again within the link's time-out";
    EXPECT_TRUE(sensor->isConnected());
}

// A device that stays open but silent while its path leads to another one now (a udev link set
// to an adapter that came up again, while the old one never hung up): the link opens its path
// again after its time-out and the data flow.
TEST_F(GDL90SensorTest, SilentSerialDeviceIsOpenedAgainAfterItsTimeout) {
    if (!PtyPair::socatAvailable()) SKIP_OR_FAIL_IN_CI() << "socat is not installed";
    TempDir dir, otherDir;
    PtyPair first(dir.path());
    ASSERT_TRUE(first.ready());
    GDL90Sensor::Source source = loopbackSource();
    source.useSerial = true;
    source.deviceNode = first.a;
    source.baudRate = 230400;
    make(GDL90Sensor::Generic, source);
    const Bytes frame = heartbeat();
    const std::string beat(frame.begin(), frame.end());
    ASSERT_TRUE(first.feedUntilUpdated(*sensor, beat));

    // The test holds the first device open too, so it does not hang up when the link lets go.
    const int heldOpen = ::open(first.a.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(heldOpen, 0);
    PtyPair second(otherDir.path());
    ASSERT_TRUE(second.ready());
    // rename swaps the directory entry in one step, so the path is never missing. The sensor's
    // open descriptor still leads to the first device, which stays alive but silent; data reach
    // the sensor again just if it opens the path anew.
    ASSERT_EQ(std::rename(second.a.c_str(), first.a.c_str()), 0);
    clock.advanceSecs(GDL90Sensor::kConnectionTimeout);
    EXPECT_TRUE(second.feedUntilUpdated(*sensor, beat)) << "the path opened again after the time-out";
    EXPECT_TRUE(sensor->isConnected());
    ::close(heldOpen);
}

// Settings keys to factory state.
struct SettingsCase {
    const char* name;
    // Key and value pairs as text, written to the section in this order; a key left out is really
    // absent from the settings.
    std::vector<std::pair<std::string, std::string>> keys;
    GDL90Sensor::Flavor flavor;
    bool serial;
    int port;
    int baudRate;
    std::string deviceNode;
};

TEST(GDL90SensorFactoryTest, LoadsSettingsTable) {
    // Flavor names are matched with their case, so "talos" falls back to Generic, and a useSerial
    // of "yes" does not count as set. Without a port key the port stays 0 in the UDP rows but is
    // 4000 in the Serial row. A missing baud rate is loaded as 0, not as the form's default.
    const SettingsCase cases[] = {
        {"Empty", {}, GDL90Sensor::Generic, false, 0, 0, ""},
        {"Talos", {{"flavor", "Talos"}, {"port", "4000"}}, GDL90Sensor::Talos, false, 4000, 0, ""},
        {"LowerCaseTalos", {{"flavor", "talos"}, {"port", "4000"}}, GDL90Sensor::Generic, false, 4000, 0, ""},
        {"Levil", {{"flavor", "Levil"}}, GDL90Sensor::Levil, false, 0, 0, ""},
        {"PilotAware", {{"flavor", "PilotAware"}}, GDL90Sensor::PilotAware, false, 0, 0, ""},
        {"uAvionix", {{"flavor", "uAvionix"}}, GDL90Sensor::uAvionix, false, 0, 0, ""},
        {"SerialWithoutBaud",
         {{"useSerial", "1"}, {"deviceNode", "/dev/ttyUSB3"}, {"port", "4000"}},
         GDL90Sensor::Generic,
         true,
         4000,
         0,
         "/dev/ttyUSB3"},
        {"Serial",
         {{"useSerial", "1"}, {"deviceNode", "/dev/x"}, {"baudRate", "115200"}},
         GDL90Sensor::Generic,
         true,
         4000,
         115200,
         "/dev/x"},
        {"UseSerialNotNumeric", {{"useSerial", "yes"}, {"port", "4001"}}, GDL90Sensor::Generic, false, 4001, 0, ""},
        // A stored value that is no port is refused, never cut to 16 bits: the form's 4000.
        {"PortOutOfRange", {{"port", "70000"}}, GDL90Sensor::Generic, false, 4000, 0, ""},
        {"PortZero", {{"port", "0"}}, GDL90Sensor::Generic, false, 4000, 0, ""},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and factory are made anew for each row, so a value loaded for one case cannot
        // hide a missing one in the next.
        IniFile ini;
        for (const auto& kv : c.keys) ini.set("S1", kv.first, kv.second);
        GDL90SensorFactory factory(nullptr);
        factory.loadSetupFromIni(&ini, "S1");
        EXPECT_EQ(factory.getFlavor(), c.flavor);
        EXPECT_EQ(factory.getSource().useSerial, c.serial);
        EXPECT_EQ(factory.getSource().port, c.port);
        EXPECT_EQ(factory.getSource().baudRate, c.baudRate);
        EXPECT_EQ(factory.getSource().deviceNode, c.deviceNode);
        // None of the rows sets these four keys, so they have to keep their defaults whatever the
        // flavor and the connection type.
        EXPECT_EQ(factory.getSource().talosUdpPort, 5001);
        EXPECT_EQ(factory.getSource().talosTcpPort, 8081);
        EXPECT_EQ(factory.getSource().levilAddress, "192.168.1.1");
        EXPECT_EQ(factory.getSource().levilPort, 2000);
    }
}

TEST(GDL90SensorFactoryTest, ExtraConnectionSettings) {
    IniFile ini;
    // These four keys are not part of the settings form and can be set just in the settings file.
    // They are loaded here without a flavor key, so reading them does not depend on the flavor.
    ini.set("S", "talosUdpPort", "15001");
    ini.set("S", "talosTcpPort", "18081");
    ini.set("S", "levilAddress", "127.0.0.1");
    ini.set("S", "levilPort", "12000");
    GDL90SensorFactory factory(nullptr);
    factory.loadSetupFromIni(&ini, "S");
    EXPECT_EQ(factory.getSource().talosUdpPort, 15001);
    EXPECT_EQ(factory.getSource().talosTcpPort, 18081);
    EXPECT_EQ(factory.getSource().levilAddress, "127.0.0.1");
    EXPECT_EQ(factory.getSource().levilPort, 12000);
}

TEST(GDL90SensorFactoryTest, NameTypesAndForm) {
    GDL90SensorFactory factory(nullptr);
    EXPECT_EQ(factory.getName(), "GDL90 compatible device");
    EXPECT_FALSE(factory.isDataTypeSupported(ISensorData::INSIDE_TEMPERATURE));
    EXPECT_TRUE(factory.isDataTypeSupported(ISensorData::ANGLE_OF_ATTACK));
    EXPECT_FALSE(factory.isDataTypeSupported(ISensorData::RAW));
    // Values on either side of the enumeration have to be answered with false, not used as an
    // index.
    EXPECT_FALSE(factory.isDataTypeSupported(static_cast<ISensorData::Type>(-1)));
    EXPECT_FALSE(factory.isDataTypeSupported(ISensorData::TYPE_COUNT));
    const std::vector<ISensorData::Type> expected = {
        ISensorData::Type(0),  ISensorData::Type(1),  ISensorData::Type(2),  ISensorData::Type(3),
        ISensorData::Type(4),  ISensorData::Type(5),  ISensorData::Type(6),  ISensorData::Type(7),
        ISensorData::Type(8),  ISensorData::Type(9),  ISensorData::Type(10), ISensorData::Type(11),
        ISensorData::Type(13), ISensorData::Type(15), ISensorData::Type(18), ISensorData::Type(19),
        ISensorData::Type(20)};
    // The comparison covers the order too. Types 12, 14, 16 and 17 are left out on purpose, so the
    // list cannot be replaced by a plain range.
    EXPECT_EQ(factory.getSupportedDataTypes(), expected);
    // The text is the form's definition: each entry holds key, label, default and kind, and ends
    // with a semicolon. The semicolons between the flavor names are escaped so that they do not
    // end the entry. The keys must match those that loadSetupFromIni reads.
    EXPECT_EQ(std::wstring(GDL90SensorFactory::setupGUI),
              L"port,Port (UDP):,4000,INT;flavor,Flavor:,Generic\\;Talos\\;Levil\\;PilotAware\\;uAvionix,ONE_OF;"
              L"useSerial,Use Serial Port instead of UDP,0,BOOLEAN;deviceNode,Device Node: ,/dev/ttyUSB0,STRING;"
              L"baudRate,Baudrate: ,230400,INT;");
    EXPECT_EQ(factory.Create(), nullptr) << "no sensor without a context";
}

// With a whole program on the null device: toasts, the message box and registration.
// One start of the application on the null device serves both tests: each makes its own sensor,
// and its toasts and message boxes go after it.
class GDL90SensorAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order is fixed: the clock first, so that the application starts under manual time,
        // then the folder with its prepared files, then the device, and at last the start that
        // needs them all. If no device could be made, the start is skipped and SetUp fails each
        // test through the null context.
        scoped = std::make_unique<ScopedClock>(clock);
        folder = std::make_unique<TempDir>();
        seedQuietAppFolder(*folder);
        app.device = createQuietNullDevice(1280, 720);
        if (app.device != nullptr) app.start(*folder);
    }
    static void TearDownTestSuite() {
        // Taken down in reverse: the application stops while its folder and the manual clock still
        // exist.
        app.stop();
        folder.reset();
        scoped.reset();
    }
    void SetUp() override {
        ASSERT_NE(app.context, nullptr);
        ASSERT_NE(app.context->panelManager, nullptr);
        // Remembers what the application itself has put on the root element, so TearDown can tell
        // the boxes a test has left behind from those that were there before.
        for (irr::gui::IGUIElement* child : root()->getChildren()) before.push_back(child);
    }
    void TearDown() override {
        // Toasts are stored under addresses belonging to the sensor, so they have to be removed
        // while it still exists. Otherwise a later sensor at the same address could find an old
        // toast as its own.
        if (sensor) {
            app.context->panelManager->removeMessage(sensor->getConnectionMessageOwner());
            app.context->panelManager->removeMessage(sensor.get());
        }
        sensor.reset();
        // A copy of the list, because removeChild changes the root's own list while the loop runs.
        const irr::core::list<irr::gui::IGUIElement*> children = root()->getChildren();
        for (irr::gui::IGUIElement* child : children)
            if (dynamic_cast<CMBox*>(child) != nullptr && std::find(before.begin(), before.end(), child) == before.end())
                root()->removeChild(child);
    }
    irr::gui::IGUIElement* root() { return app.device->getGUIEnvironment()->getRootGUIElement(); }
    // Returns null when the sensor has no toast at present. The sensor must exist, since it
    // supplies the key.
    const PanelManager::MessageContent* toast() {
        return app.context->panelManager->getMessage(sensor->getConnectionMessageOwner());
    }

    // Shared by the tests of this suite and not set back between them, so a test may rely on the
    // steps it advances but not on absolute times.
    inline static ManualClock clock{1000ull * 1000 * 1000};
    inline static std::unique_ptr<ScopedClock> scoped;
    inline static std::unique_ptr<TempDir> folder;
    inline static NullDeviceApp app;
    TempDir& dir = *folder;
    std::vector<irr::gui::IGUIElement*> before;  // the root's children when the test began
    std::unique_ptr<GDL90Sensor> sensor;
};

TEST_F(GDL90SensorAppTest, ConnectionToasts) {
    // Index 6 is the place at which this kind of sensor is registered; the name check guards
    // against another one having moved there.
    ISensorFactory* kind = app.context->sensorManager->getSensorFactory(6);
    ASSERT_NE(kind, nullptr);
    ASSERT_EQ(kind->getName(), "GDL90 compatible device");
    sensor = std::make_unique<GDL90Sensor>(app.context.get(), loopbackSource(), kind, nullptr, GDL90Sensor::Generic);
    EXPECT_NE(sensor->getData(ISensorData::TRAFFIC), nullptr);
    EXPECT_EQ(sensor->getData(ISensorData::INSIDE_TEMPERATURE), nullptr);
    EXPECT_NE(sensor->getCalibrationScreen(), nullptr);
    sensor->Update();
    EXPECT_EQ(toast(), nullptr) << "nothing said before anything happened";
    // Past the 2 s limit, but as no frame has ever arrived there is no change from connected to
    // lost to announce.
    clock.advanceSecs(2.5);
    sensor->Update();
    EXPECT_EQ(toast(), nullptr) << "no link was up yet, so none was lost";

    gdl90stream::LoopbackSender sender(sensor->getLocalUdpPort(0));
    ASSERT_TRUE(sender.send(heartbeat()));
    ASSERT_TRUE(sensor->Update());
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text, L"Connection established.");
    EXPECT_EQ(toast()->colour, PanelManager::GREEN);
    EXPECT_EQ(toast()->duration, 10000);
    // The link's messages use an owner key of their own, so they cannot overwrite or remove a
    // message stored under the sensor itself.
    EXPECT_EQ(app.context->panelManager->getMessage(sensor.get()), nullptr) << "the sensor's own key is the screen's";

    clock.advanceSecs(2.5);
    sensor->Update();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text, L"Connection lost.");
    EXPECT_EQ(toast()->colour, PanelManager::RED);
    EXPECT_LT(toast()->duration, 0);
    for (ISensorData::Type type : sensor->getSupportedDataTypes()) EXPECT_EQ(sensor->getWarning(type), ISensor::WRONG);

    // The toast is taken away by hand; that it is back after one more Update proves it is posted
    // again and not merely left standing.
    app.context->panelManager->removeMessage(sensor->getConnectionMessageOwner());
    clock.advanceSecs(1.0);
    sensor->Update();
    ASSERT_NE(toast(), nullptr) << "said again every frame while silent";
    EXPECT_EQ(toast()->text, L"Connection lost.");

    ASSERT_TRUE(sender.send(heartbeat()));
    ASSERT_TRUE(sensor->Update());
    EXPECT_EQ(toast()->text, L"Connection established.");
}

TEST_F(GDL90SensorAppTest, SerialDeviceThatCannotBeOpened) {
    GDL90Sensor::Source source = loopbackSource();
    source.useSerial = true;
    source.deviceNode = dir.path() + "/no-such-device";
    source.baudRate = 230400;
    sensor = std::make_unique<GDL90Sensor>(app.context.get(), source, app.context->sensorManager->getSensorFactory(6),
                                           nullptr, GDL90Sensor::Generic);
    // The box is there before the first Update, so the constructor itself tries to open the device
    // and reports the failure.
    EXPECT_FALSE(
        boxesSaying(app.device->getGUIEnvironment()->getRootGUIElement(), L"Error while opening the device node.")
            .empty());
    EXPECT_FALSE(sensor->Update());
    EXPECT_FALSE(sensor->isConnected());
    // With a serial source no UDP socket is opened, so the port reads 0 even though the source
    // allows one to be chosen.
    EXPECT_EQ(sensor->getLocalUdpPort(0), 0);
    EXPECT_EQ(sensor->getWarning(ISensorData::GPS), ISensor::WRONG);
}

// A serial device missing at start: one box says so, however often the link tries again and when
// the sensor is made again for it (the settings applied anew); once the device is there (a pty)
// the link opens it within its time-out, the data flow and the box is gone.
TEST_F(GDL90SensorAppTest, SerialDeviceMissingAtStartIsOpenedWhenItAppears) {
    if (!PtyPair::socatAvailable()) SKIP_OR_FAIL_IN_CI() << "socat is not installed";
    TempDir ptyDir;
    GDL90Sensor::Source source = loopbackSource();
    source.useSerial = true;
    source.deviceNode = ptyDir.path() + "/ttyA";  // where the pair below puts its device
    source.baudRate = 230400;
    const auto make = [&] {
        // The source is captured by reference, so both calls make a sensor for the same missing
        // device.
        return std::make_unique<GDL90Sensor>(app.context.get(), source, app.context->sensorManager->getSensorFactory(6),
                                             nullptr, GDL90Sensor::Generic);
    };
    const auto boxes = [&] { return boxesSaying(root(), L"Error while opening the device node.").size(); };
    sensor = make();
    EXPECT_EQ(boxes(), 1u);
    for (int i = 0; i < 3; ++i) {
        // Each round waits the whole time-out, so the link is due to try the missing path again
        // and to fail again.
        clock.advanceSecs(GDL90Sensor::kConnectionTimeout);
        EXPECT_FALSE(sensor->Update());
    }
    EXPECT_EQ(boxes(), 1u) << "the link's own attempts";
    // The new sensor is constructed before the assignment destroys the old one, so for a moment
    // both exist. The count must stay at one through the new failure and the old sensor's end.
    sensor = make();
    EXPECT_EQ(boxes(), 1u) << "a sensor made again for the missing device";

    PtyPair pty(ptyDir.path());
    ASSERT_TRUE(pty.ready());
    // Makes sure the pair really put its device where the sensor is looking; without this a wrong
    // name would look like a failing link.
    ASSERT_EQ(pty.a, source.deviceNode);
    clock.advanceSecs(GDL90Sensor::kConnectionTimeout);
    const Bytes frame = heartbeat();
    ASSERT_TRUE(pty.feedUntilUpdated(*sensor, std::string(frame.begin(), frame.end())));
    EXPECT_TRUE(sensor->isConnected());
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->text, L"Connection established.");
    // Opening the device also takes the error box away, without a click.
    EXPECT_EQ(boxes(), 0u);
}

TEST(GDL90SensorFactoryInTheProgram, SettingsFormAndCreate) {
    // setup waits inside its own loop until the form is closed, so the test cannot click after the
    // call. The clock's sleep hook runs during that wait, on the same thread, and presses the
    // button from there.
    HookedClock clock{1000ull * 1000 * 1000};
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    auto* factory = dynamic_cast<GDL90SensorFactory*>(context.sensorManager->getSensorFactory(6));
    ASSERT_NE(factory, nullptr) << "registered at index 6";

    // Cancelling comes first, then confirming, each with empty settings, so what the second round
    // finds was written by the confirmed form.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        bool clicked = false;
        clock.onSleep = [&] {
            // While the form is not up yet the click fails and is tried again at the next sleep;
            // after the first success the hook does nothing more.
            if (!clicked) clicked = clickButton(context, ok ? "confirmation" : "cancellation");
        };
        EXPECT_EQ(factory->setup(&ini, "S2"), ok);
        // The hook holds references to variables of this round, so it must be cleared before they
        // go out of scope.
        clock.onSleep = nullptr;
        EXPECT_TRUE(clicked);
        if (!ok) {
            EXPECT_FALSE(ini.isAvailable("S2", "port"));
            continue;
        }
        // Nothing was typed into the form, so the stored values are the defaults from its
        // definition.
        EXPECT_EQ(ini.get("S2", "port"), "4000");
        EXPECT_EQ(ini.get("S2", "useSerial"), "0");
        EXPECT_EQ(ini.get("S2", "deviceNode"), "/dev/ttyUSB0");
        EXPECT_EQ(ini.get("S2", "baudRate"), "230400");
        factory->loadSetupFromIni(&ini, "S2");
        EXPECT_EQ(factory->getFlavor(), GDL90Sensor::Generic);
        EXPECT_EQ(factory->getSource().port, 4000);
    }

    IniFile ini;
    // Free ports: a stored 0 would be refused.
    ini.set("S3", "port", std::to_string(freePort()));
    ini.set("S3", "flavor", "Talos");
    ini.set("S3", "talosUdpPort", std::to_string(freePort()));
    // TCP and UDP have separate port spaces, so a port that is free for one says nothing about the
    // other; hence the socket type.
    ini.set("S3", "talosTcpPort", std::to_string(freePort(SOCK_STREAM)));
    factory->loadSetupFromIni(&ini, "S3");
    // Create returns a raw pointer that the caller owns. The next line's pointer just looks at the
    // same object and is not valid after the reset below.
    std::unique_ptr<ISensor> made(factory->Create());
    auto* sensor = dynamic_cast<GDL90Sensor*>(made.get());
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->getFlavor(), GDL90Sensor::Talos);
    EXPECT_NE(sensor->getLocalUdpPort(0), 0);
    EXPECT_NE(sensor->getLocalUdpPort(1), 0);
    EXPECT_NE(sensor->getTalosTcpPort(), 0);
    EXPECT_TRUE(sensor->isDataTypeSupported(ISensorData::ANGLE_OF_ATTACK));
    EXPECT_FALSE(sensor->isDataTypeSupported(ISensorData::INSIDE_TEMPERATURE));
    // The sensor uses the application's context, so it goes before the application does.
    made.reset();

    GDL90SensorFactory headless(nullptr);
    // Without a context there is nowhere to show the form, so setup has to return false right away
    // instead of waiting for a click.
    EXPECT_FALSE(headless.setup(&ini, "S4"));
}

}  // namespace

}  // namespace gdl90_sensor_test
