// The WiFi unit's radio client against a fake unit on loopback; record expiry on a manual clock.
#include "sensors/RadioClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FakeMirvakUnit.h"
#include "FakeScreen.h"
#include "NetTestKit.h"
#include "SFPacketReference.h"
#include "common/timing.h"
#include "fusion/LocGs_Data.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace radio_client_test {

using namespace std::chrono_literals;
using fakemirvak::Bytes;

// Polls until the condition holds. The limit is real time from steady_clock, so it runs on even
// while the test's manual clock stands still. The condition is tried before the deadline is looked
// at, so one that already holds returns true without a sleep.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The localizer flag sets both the record's variant and the type code of the frame, so the two
// agree. The serialized form is used while the record that made it is still alive.
Bytes locgs(unsigned char radio, bool localizer, float a90, float a150) {
    LocGs_Data record(localizer);
    record.amplitude90Hz = a90;
    record.amplitude150Hz = a150;
    int length = 0;
    const void* form = record.serialize(&length);
    return fakemirvak::radioRecord(radio, localizer ? ISensorData::LOCALIZER : ISensorData::GLIDESLOPE, form, length);
}

// The order of the members matters. The client is declared last and so destroyed first, while the
// unit, the screen and the records whose addresses it was given still exist.
class RadioClientTest : public ::testing::Test {
protected:
    RadioClientTest() : records(nullptr) { registerSensorDataFactories(&records); }
    // Without a link only the UDP port is bound, which is enough for tests that just deliver
    // datagrams. With one, the unit must also have received the client's first packets, so a test
    // starts with the opening exchange behind it. The function is void because ASSERT macros
    // return without a value.
    void start(bool link = true) {
        udpPort = freePort();
        client = std::make_unique<RadioClient>(&records, &screen, unit.address, unit.radio.port(), udpPort);
        client->Update();  // binds
        ASSERT_NE(client->getBoundUdpPort(), 0);
        if (!link) return;
        ASSERT_TRUE(unit.radio.accept());
        ASSERT_TRUE(waitUntil([&] { return client->controlLink().isConnected(); }));
        ASSERT_TRUE(unit.radio.readAtLeast(10));
        ASSERT_TRUE(fakemirvak::waitForPacket(unit.radio, buildSFPacket(2, {})));
    }
    // Sends from the unit's own data socket, the sender the client accepts, and lets one Update()
    // take the datagram in.
    void deliver(const Bytes& datagram) {
        ASSERT_TRUE(unit.data.sendTo(udpPort, datagram));
        client->Update();
    }

    // In microseconds: 1,000,000,000 is 1000 s. Time then moves only when a test advances it.
    ManualClock clock{1000ull * 1000 * 1000};
    ScopedClock scoped{clock};
    SensorManager records;
    FakeScreen screen;
    fakemirvak::Unit unit;
    int udpPort = 0;
    std::unique_ptr<RadioClient> client;
};

TEST_F(RadioClientTest, StatusOfTwoRadiosCountsOnlyWhileTheLinkIsUp) {
    start();
    const Bytes status = fakemirvak::radioStatus({6, 1}, {2, 1}, {109500000, 1090000000});
    ASSERT_EQ(status.size(), 45u);
    deliver(status);
    EXPECT_EQ(client->getRadioCount(), 2);
    EXPECT_EQ(client->getReceiverCapabilities(0), 6u);
    EXPECT_EQ(client->getUsedCapability(0), IRadioManager::ILS_LOCALIZER);
    EXPECT_EQ(client->getUsedFrequency(1), 1090000000u);
    // Index 2 lies past the two radios (0 and 1) and answers 0.
    EXPECT_EQ(client->getReceiverCapabilities(2), 0u);
    // Three radios in a packet one byte short of 17·m + 6: ignored.
    Bytes shortStatus = fakemirvak::radioStatus({1, 1, 1}, {0, 0, 0}, {1, 1});
    // Two radios give 45 bytes and three give 54, so two more make 56, one less than 17·3 + 6 =
    // 57. They go in ahead of the last five bytes, which keeps the packet's tail in its place.
    shortStatus.insert(shortStatus.end() - 5, 2, 0);  // 17·3 + 5 bytes
    ASSERT_EQ(shortStatus.size(), 17u * 3 + 5);
    // The checksum is the first of the last five bytes. It is computed again after the insertion,
    // so that only the size can be the reason for ignoring the packet.
    shortStatus[shortStatus.size() - 5] = calcSFChecksum(shortStatus.data(), static_cast<unsigned>(shortStatus.size()));
    deliver(shortStatus);
    EXPECT_EQ(client->getRadioCount(), 2);
    // Link down: no radios, whatever the last status said.
    unit.radio.closeConnection();
    clock.advanceSecs(2.1);  // the receive time-out ends the link
    // The condition calls no Update(): the link has to notice the end by itself.
    ASSERT_TRUE(waitUntil([&] { return !client->controlLink().isConnected(); }));
    EXPECT_EQ(client->getRadioCount(), 0);
}

TEST_F(RadioClientTest, WeakLocalizerAndGlideslopeWarnUnderTheirOwnKeysAndRecordsExpire) {
    start(false);
    // Both weak records travel in one datagram, so each warning needs its own key to be found
    // beside the other.
    deliver(fakemirvak::join({locgs(0, true, 0.004f, 0.005f), locgs(1, false, 0.002f, 0.001f)}));
    const FakeScreen::Message* loc = screen.message(client->localizerMessageKey());
    const FakeScreen::Message* gs = screen.message(client->glideslopeMessageKey());
    ASSERT_NE(loc, nullptr);
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(loc->text, "Bad LOC signal!");
    EXPECT_EQ(gs->text, "Bad GS signal!");
    EXPECT_EQ(loc->colour, IScreenServices::RED);
    EXPECT_EQ(loc->duration, 1000);
    ASSERT_NE(client->getReceiverData(0, 0), nullptr);
    EXPECT_EQ(client->getReceiverData(1, 0)->getType(), ISensorData::GLIDESLOPE);
    // A strong signal: no new warning.
    screen.messages.clear();
    deliver(locgs(0, true, 0.2f, 0.2f));
    EXPECT_EQ(screen.message(client->localizerMessageKey()), nullptr);
    // A record of another type replaces the radio's record.
    deliver(locgs(0, false, 0.2f, 0.2f));
    EXPECT_EQ(client->getReceiverData(0, 0)->getType(), ISensorData::GLIDESLOPE);
    // Not refreshed for more than 2 s: gone.
    clock.advanceSecs(1.5);
    deliver(locgs(0, true, 0.2f, 0.2f));
    // Radio 0 was refreshed at 1.5 s and is now 0.6 s old. Radio 1 was last heard at the start and
    // is 2.1 s old, just past the limit.
    clock.advanceSecs(0.6);
    client->Update();
    EXPECT_NE(client->getReceiverData(0, 0), nullptr);
    EXPECT_EQ(client->getReceiverData(1, 0), nullptr);
}

TEST_F(RadioClientTest, ReceiverUseGoesOutAsTheIndependentEncoderWritesIt) {
    const auto reference = sfPacketReference();
    if (reference.empty()) GTEST_SKIP() << "python3 missing";
    start();
    // Capturing starts after start(), so the exact comparison sees only what this one call prints.
    testing::internal::CaptureStdout();
    client->setUsedReceiverCapability(1, IRadioManager::ILS_LOCALIZER, 109500000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Send caps: radioIndex: 1, cap: 2, frequency: 109500000\n");
    const Bytes expected = reference.at("radio_use");
    ASSERT_TRUE(waitUntil([&] {
        // Reading inside the condition collects more bytes on each try, and the search covers
        // everything received so far, so packets sent earlier do not disturb it.
        unit.radio.readFor(5ms);
        return fakemirvak::containsInOrder(unit.radio.received(), {expected});
    }));
    // The local state changes only with the unit's status.
    EXPECT_EQ(client->getUsedCapability(1), IRadioManager::OFF);
}

TEST_F(RadioClientTest, ForeignSendersAndMisfitRecordsAreDropped) {
    start(false);
    // deliver() cannot serve here, since it sends from the unit. The other loopback address makes
    // the datagram foreign, and it is counted instead of read.
    fakemirvak::UdpSender stranger("127.0.0.3");
    ASSERT_TRUE(stranger.sendTo(udpPort, locgs(0, true, 0.1f, 0.1f)));
    client->Update();
    EXPECT_EQ(client->getForeignDatagrams(), 1u);
    EXPECT_EQ(client->getReceiverData(0, 0), nullptr);
    // A localizer form one byte long is not a localizer record.
    const unsigned char oneByte = 0;
    deliver(fakemirvak::radioRecord(0, ISensorData::LOCALIZER, &oneByte, 1));
    EXPECT_EQ(screen.message(client->localizerMessageKey()), nullptr) << "an unread record gives no warning";
}

}  // namespace radio_client_test
