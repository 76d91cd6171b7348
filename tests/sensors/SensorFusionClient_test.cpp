// The WiFi unit's fusion client against a fake unit on loopback: beacon, control link, data
// datagrams and the packets the client sends, checked against python's struct encoding. Waits over
// a second run on a manual clock; the control link's own pace is real time.
#include "sensors/SensorFusionClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FakeMirvakUnit.h"
#include "FakeScreen.h"
#include "NetTestKit.h"
#include "SFPacketReference.h"
#include "common/timing.h"
#include "fusion/Attitude_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace sensor_fusion_client_test {

using namespace std::chrono_literals;
using fakemirvak::Bytes;

// Polls about once a millisecond against steady_clock, so the limit is real time even while the
// manual clock stands still. The condition is asked before the deadline is checked, so one that
// already holds passes with any limit. It runs repeatedly and may do work itself, as the callers
// that read the socket or call update() in it do.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The range constructor keeps zero bytes, so find() and erase() work on whole binary packets.
std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

class SensorFusionClientTest : public ::testing::Test {
protected:
    SensorFusionClientTest() : records(nullptr) { registerSensorDataFactories(&records); }

    // A client of the unit on 127.0.0.1 without discovery, its data socket bound, its link up.
    void start() {
        // Takes a port number first because the test needs it too: deliver() sends its datagrams
        // there.
        udpPort = freePort();
        client = std::make_unique<SensorFusionClient>(&records, &screen, unit.address, unit.fusion.port(), udpPort, 70000, 0);
        update();
        ASSERT_NE(client->getBoundUdpPort(), 0);
        ASSERT_TRUE(unit.fusion.accept());
        ASSERT_TRUE(waitUntil([&] { return client->controlLink().isConnected(); }));
        // Waiting for this packet also settles the stream: a test that clears received() after
        // start() does not find the registration among its own packets later.
        ASSERT_TRUE(fakemirvak::waitForPacket(unit.fusion, buildSFPacket(2, {})));  // registered
    }
    bool update() { return client->Update(message, duration, alert); }
    // Loopback hands a datagram to the receiving socket before sendto returns: one update takes it.
    bool deliver(const Bytes& datagram) {
        // EXPECT_ and not ASSERT_, because a fatal assertion returns without a value and this
        // helper returns a bool.
        EXPECT_TRUE(unit.data.sendTo(udpPort, datagram));
        return update();
    }
    // The link drops when the manual clock jumps past its receive time-out (the fake sends nothing
    // back over TCP); bring it up again before the next step.
    void relink() {
        // Needs a clock jump by the caller beforehand, else this times out. Without waiting for
        // the drop, the last wait here could be satisfied by the old link that has not gone down
        // yet.
        ASSERT_TRUE(waitUntil([&] { return !client->controlLink().isConnected(); }));
        clock.advanceSecs(1.1);
        ASSERT_TRUE(unit.fusion.accept());
        ASSERT_TRUE(waitUntil([&] { return client->controlLink().isConnected(); }));
    }

    // Members are destroyed in reverse order: the client goes first, while the unit, the screen,
    // the records and the installed clock it uses still exist. Keep it declared after them.
    ManualClock clock{1000ull * 1000 * 1000};
    ScopedClock scoped{clock};
    SensorManager records;
    FakeScreen screen;
    fakemirvak::Unit unit;
    int udpPort = 0;
    std::unique_ptr<SensorFusionClient> client;
    std::string message;
    int duration = 0;
    bool alert = false;
};

TEST_F(SensorFusionClientTest, BeaconFromAnotherAddressBecomesTheUnitAndShowsTheHint) {
    fakemirvak::Unit other("127.0.0.2");
    const int beaconPort = freePort();
    setClock(nullptr);  // discovery waits in real time for the beacon thread
    // Written by the test thread and read by the beacon thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread beacon([&] {
        fakemirvak::UdpSender from("127.0.0.2");
        // Sends again every 20 ms because a datagram that leaves before the client listens on the
        // beacon port is lost.
        while (!done) {
            from.sendText(beaconPort, "hello from Vantora-Mirvak 2");
            std::this_thread::sleep_for(20ms);
        }
    });
    // The empty address makes the constructor look for a beacon. It has finished looking when it
    // returns, so the beacon thread can be stopped right after it.
    client = std::make_unique<SensorFusionClient>(&records, &screen, "", other.fusion.port(), freePort(), beaconPort, 2.0);
    // Stopped and joined before the first ASSERT_: a fatal assertion leaves the test body, and
    // destroying a thread that is still joinable ends the whole program.
    done = true;
    beacon.join();
    EXPECT_EQ(client->getIPAddress(), "127.0.0.2");
    const FakeScreen::Message* hint = screen.message(client->hintMessageKey());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text, "Hint: Enter 127.0.0.2 in your browsers address line for Mirvak configuration.");
    EXPECT_EQ(hint->colour, IScreenServices::GREY);
    EXPECT_EQ(hint->duration, 120000);
    ASSERT_TRUE(other.fusion.accept());
    EXPECT_TRUE(fakemirvak::waitForPacket(other.fusion, buildSFPacket(2, {})));
    // The client is a fixture member and would outlive the local unit it is connected to, so it is
    // deleted here, still on the real clock it was started with.
    client.reset();
    setClock(&clock);
}

TEST_F(SensorFusionClientTest, NoBeaconAndNoAddressConnectsNothing) {
    testing::internal::CaptureStdout();
    client = std::make_unique<SensorFusionClient>(&records, &screen, "", unit.fusion.port(), freePort(), freePort(), 0.05);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("not configured"), std::string::npos) << log;
    EXPECT_FALSE(update());
    EXPECT_EQ(client->getBoundUdpPort(), 0);
    // That nobody connects can only be shown for a span of time, so the wait is kept to 100 ms.
    EXPECT_FALSE(unit.fusion.accept(100ms));
    EXPECT_EQ(screen.message(client->hintMessageKey()), nullptr);
}

TEST_F(SensorFusionClientTest, RecordsStatusDetailsAndMessages) {
    start();
    Attitude_Data attitude;
    attitude.timeStamp = 77;
    int length = 0;
    const void* form = attitude.serialize(&length);
    // Four packets in one datagram, taken by a single update. Of the two messages the second is
    // the one reported, which the check for "later" relies on.
    const Bytes datagram = fakemirvak::join({fakemirvak::record(1, form, length), fakemirvak::details("fine"),
                                              fakemirvak::message(true, 5000, "first"),
                                              fakemirvak::message(true, 5000, "later")});
    EXPECT_TRUE(deliver(datagram));
    ASSERT_TRUE(client->isDataTypeSupported(ISensorData::ATTITUDE));
    EXPECT_EQ(static_cast<Attitude_Data*>(client->getData(ISensorData::ATTITUDE))->timeStamp, 77u);
    EXPECT_EQ(client->getSupportedDataTypes(), std::vector<ISensorData::Type>{ISensorData::ATTITUDE});
    EXPECT_TRUE(client->dataReceived());
    EXPECT_EQ(client->getSensorDetails(), "External Mirvak:\nfine");
    EXPECT_EQ(message, "later");
    EXPECT_EQ(duration, 5000);
    EXPECT_TRUE(alert);

    // Status: 40 bytes carry no warning pairs, 44 bytes carry two.
    struct Case {
        std::vector<std::pair<unsigned char, unsigned char>> pairs;
        size_t length;
    };
    // Each pair adds two bytes: 40 + 2 * 2 = 44.
    for (const Case& c : {Case{{}, 40}, Case{{{1, 0}, {30, 0}}, 44}}) {
        const Bytes status = fakemirvak::status(true, 3, 1.5, -2.0, 90.0, c.pairs);
        ASSERT_EQ(status.size(), c.length);
        deliver(status);
        EXPECT_TRUE(client->manualGyroCalibrationDone());
        EXPECT_EQ(client->getCalibrationVersion(), 3);
        EXPECT_EQ(client->getInstallationCalibration(), irr::core::vector3d<double>(1.5, -2.0, 90.0));
        // The pair of type 1 sets GOOD; the pair of type 30 is skipped.
        EXPECT_EQ(client->getWarning(ISensorData::ATTITUDE), c.pairs.empty() ? ISensor::MAYBE_WRONG : ISensor::GOOD);
    }
    // A record of another length than its type packs into is dropped, the record kept.
    Bytes shortForm(static_cast<const unsigned char*>(form), static_cast<const unsigned char*>(form) + length - 4);
    // The short form has length - 4 bytes, so index length - 8 is the first of its last four.
    shortForm[length - 8] = 99;  // a different time stamp, had it been read
    EXPECT_FALSE(deliver(fakemirvak::record(1, shortForm.data(), length - 4)));
    EXPECT_EQ(static_cast<Attitude_Data*>(client->getData(ISensorData::ATTITUDE))->timeStamp, 77u);
    // Leaving: the unregister packet.
    client.reset();
    unit.fusion.readFor(20ms);
    // 4 + 2 + 4 = 10 bytes.
    EXPECT_NE(unit.fusion.received().find(std::string("PREA\x03\x03POST", 10)), std::string::npos);
}

TEST_F(SensorFusionClientTest, SilenceWarnsAndResumedDataCallsBackWithTheFallbackSpeed) {
    start();
    client->setFallbackSpeed(95.5);
    const auto reference = sfPacketReference();
    // No data yet: the first update already warns.
    update();
    EXPECT_EQ(screen.message(client->connectionMessageKey())->colour, IScreenServices::RED);
    deliver(fakemirvak::details("x"));
    EXPECT_EQ(screen.message(client->connectionMessageKey())->colour, IScreenServices::GREEN);
    clock.advanceSecs(2.1);
    EXPECT_FALSE(update());
    const FakeScreen::Message* warning = screen.message(client->connectionMessageKey());
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text, "\nWarning: External Mirvak disconnected.\n");
    EXPECT_EQ(warning->colour, IScreenServices::RED);
    EXPECT_EQ(warning->duration, -1);
    EXPECT_EQ(client->getSensorDetails(), "External Mirvak: DISCONNECTED\n");
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(client->getWarning(static_cast<ISensorData::Type>(t)), ISensor::WRONG);
    // Copied before the next update: read through the pointer afterwards, the count might be
    // compared with itself.
    const int warnings = warning->times;
    update();
    EXPECT_EQ(screen.message(client->connectionMessageKey())->times, warnings) << "one warning only";

    // The 2.1 s jump also took down the control link, over which the fallback speed has to travel.
    relink();
    // Emptied so that a fallback speed found below was sent after the data resumed.
    unit.fusion.received().clear();
    deliver(fakemirvak::details("back"));
    const FakeScreen::Message* back = screen.message(client->connectionMessageKey());
    EXPECT_EQ(back->colour, IScreenServices::GREEN);
    EXPECT_EQ(back->duration, 30000);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the hint open.
    EXPECT_EQ(back->text.rfind("External Mirvak connected.\nHint: Calibrate", 0), 0u);
    // Skipped only here, so everything above is checked without python as well.
    if (reference.empty()) GTEST_SKIP() << "python3 missing";
    ASSERT_TRUE(waitUntil([&] {
        unit.fusion.readFor(5ms);
        return fakemirvak::containsInOrder(unit.fusion.received(), {reference.at("fallback_speed")});
    }));
}

TEST_F(SensorFusionClientTest, OutgoingPacketsMatchAnIndependentEncoder) {
    const auto reference = sfPacketReference();
    if (reference.empty()) GTEST_SKIP() << "python3 missing";
    start();
    unit.fusion.received().clear();
    double angles[3] = {1.5, -2.25, 90.0};
    client->OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 3);
    // Handed over as a bare pointer, so the layout is the contract: packed it takes 4 + 1 = 5
    // bytes, without the padding that would usually make it 8.
    struct {
        uint32_t baud = 4800;
        unsigned char direct = 1;
    } __attribute__((packed)) settings;
    EXPECT_EQ(client->doGenericOp(0, &settings), 0);
    std::string sentences = "$GPRMB,A*00\r\n";
    EXPECT_EQ(client->doGenericOp(1, &sentences), 0);
    EXPECT_EQ(client->doGenericOp(2, nullptr), 0);
    // An unknown operation is refused and must send nothing either; the check for an empty rest at
    // the end would show its bytes.
    EXPECT_EQ(client->doGenericOp(3, nullptr), -1);
    // The gyro calibration counts down 15 s on the clock before it returns.
    const double before = getSecs();
    client->OnCalibrationEvent(ISensorFusion::CALIBRATE_GYRO, nullptr, 0);
    EXPECT_GE(getSecs() - before, SensorFusionClient::kGyroCountdown);
    const std::vector<Bytes> expected = {reference.at("calibration_set"), reference.at("autopilot_settings"),
                                         reference.at("autopilot_text"), reference.at("power_off"),
                                         reference.at("calibration_gyro")};
    size_t total = 0;
    for (const Bytes& b : expected) total += b.size();
    // Keep-alives count towards the total too, so it can be reached before the last expected
    // packet is in; the short read after it collects what remains.
    ASSERT_TRUE(unit.fusion.readAtLeast(total));
    unit.fusion.readFor(20ms);
    EXPECT_TRUE(fakemirvak::containsInOrder(unit.fusion.received(), expected));
    // Nothing but these and keep-alives.
    std::string rest = unit.fusion.received();
    // Removes one copy of each, so a packet sent twice leaves its second copy in the rest.
    for (const Bytes& b : expected) rest.erase(rest.find(asText(b)), b.size());
    for (size_t at; (at = rest.find(asText(reference.at("keepalive")))) != std::string::npos;) rest.erase(at, 10);
    EXPECT_EQ(rest, "");
}

TEST_F(SensorFusionClientTest, DatagramsFromAnotherSenderAreIgnored) {
    start();
    fakemirvak::UdpSender stranger("127.0.0.3");
    Attitude_Data attitude;
    int length = 0;
    const void* form = attitude.serialize(&length);
    stranger.sendTo(udpPort, fakemirvak::record(1, form, length));
    // The counter shows that the datagram arrived and was turned away. Without it the check below
    // would also pass for one that was still on its way.
    ASSERT_TRUE(waitUntil([&] {
        update();
        return client->getForeignDatagrams() == 1;
    }));
    EXPECT_FALSE(client->isDataTypeSupported(ISensorData::ATTITUDE));
}

}  // namespace sensor_fusion_client_test
