// The USB sensor over the link to a fake unit: traffic scores and merging, the unit's absence
// (every warning WRONG, autopilot sentences kept), sentences cut to 256 bytes, FLARM targets
// expiring, the engine record and the air-quality toast. Time is held still and moved by the
// test; the fusion thread, once Update started it, sleeps in real time.
#include "sensors/USBSensor.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeScreen.h"
#include "FakeUsbUnit.h"
#include "FolderContext.h"
#include "HeldClock.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/LocGs_Data.h"
#include "sensors/SensorManager.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

namespace usb_sensor_test {

using fakeusbunit::FakeUsbUnit;

// The score is a sum: 32 once for any of position, velocity, capability or track, 16 for altitude
// and 1 for climb rate. The last row has position, velocity, track, altitude and climb rate: 32 +
// 16 + 1 = 49, the 32 not being added three times.
TEST(USBSensorTraffic, ScoreBits) {
    struct Case {
        double longitude, latitude, altitude;
        int32_t velocity, climbRate, capability;
        float track;
        unsigned score;
    };
    // Absent values are invalidInt for the integers, -360 for angles and -100000 for altitude. A
    // climb rate of 0 is a known value and scores its 1.
    const int32_t none = TrafficElement::invalidInt;
    const Case cases[] = {
        {-360, -360, -100000, none, none, 0, -360, 0},
        {-360, -360, -100000, none, 500, 0, -360, 1},
        {-360, -360, 3000, none, none, 0, -360, 16},
        {-360, -360, 3000, none, 0, 0, -360, 17},
        {10, 52, -100000, none, none, 0, -360, 32},
        {-360, 52, -100000, none, none, 0, -360, 0},  // half a position is none
        {-360, -360, -100000, 120, none, 0, -360, 32},
        {-360, -360, -100000, none, none, 1000, -360, 32},
        {-360, -360, -100000, none, none, 0, 90, 32},
        {-360, -360, -100000, none, 200, 0, 90, 33},
        {10, 52, 3000, 120, none, 0, 90, 48},
        {10, 52, 3000, 120, -300, 0, 90, 49},
    };
    for (const Case& c : cases) {
        TrafficElement e;
        e.longitude = c.longitude;
        e.latitude = c.latitude;
        e.altitude = c.altitude;
        e.velocity = c.velocity;
        e.climbRate = c.climbRate;
        e.capabilityIndex = c.capability;
        e.groundtrack = c.track;
        EXPECT_EQ(calcTrafficElementScore(e), c.score) << c.longitude << " " << c.altitude << " " << c.velocity;
    }
}

// An entry is replaced as a whole, and only by a strictly higher score, so for equal scores the
// order of the merge calls decides. The capability index serves here as a mark of which element
// was kept.
TEST(USBSensorTraffic, MergeKeepsTheFirstOnATieAndTakesABetterScore) {
    auto target = [](uint32_t key, int32_t capability, int32_t climb) {
        TrafficElement e;
        e.icaoAddress = key;
        e.longitude = 10.0;
        e.latitude = 52.0;
        e.altitude = 3000.0;
        e.capabilityIndex = capability;
        e.climbRate = climb;
        return e;
    };
    std::map<uint32_t, TrafficElement> merged;
    mergeTraffic(merged, target(7, 3, TrafficElement::invalidInt));  // the decoder's, 48
    mergeTraffic(merged, target(7, 1000, TrafficElement::invalidInt));  // FLARM, 48: the decoder's stays
    EXPECT_EQ(merged.at(7).capabilityIndex, 3);
    // The climb rate lifts 48 to 49, which is enough to displace the stored element.
    mergeTraffic(merged, target(7, 5, 250));  // a dongle's with a climb rate, 49
    EXPECT_EQ(merged.at(7).capabilityIndex, 5);
    // Another address is another aircraft: it gets its own entry and is not compared with target
    // 7.
    mergeTraffic(merged, target(8, 1000, TrafficElement::invalidInt));
    EXPECT_EQ(merged.size(), 2u);
}

// A sensor on a fake unit in a program context with a screen that records toasts.
class USBSensorRig : public ::testing::Test {
protected:
    // The order matters: the context needs the device, the manager needs the context, and the
    // sensor registers its radio manager with the context's sensor manager while it is
    // constructed, so that pointer is set before the sensor is made.
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
        ASSERT_NE(device, nullptr);
        context = std::make_unique<FolderContext>(device, dir.path());
        context->screen = &screen;
        manager = std::make_unique<SensorManager>(context.get(), dir.path() + "/power/");
        context->sensorManager = manager.get();
        USBSensorDevices devices;
        devices.usb = unit.device;
        devices.makeRadios = [] { return fakeusbunit::noDongles(); };
        sensor = std::make_unique<Sensor>(context.get(), nullptr, false, devices);
        link = sensor->getLink();
    }
    // Takes things down in the reverse order. The sensor withdraws its radio manager as it dies
    // and so has to go while the manager still exists; the context's pointer is cleared before the
    // manager it points to is destroyed.
    void TearDown() override {
        sensor.reset();
        context->sensorManager = nullptr;
        manager.reset();
        context.reset();
        if (device) device->drop();
    }
    // With the data lock held, as the fusion thread would.
    template <typename F>
    void locked(F f) {
        // f must not take dataMutex itself: a std::mutex cannot be locked twice by the same
        // thread.
        std::lock_guard<std::mutex> guard(link->dataMutex);
        f();
    }
    // One cycle of the link by the test itself (only while Update has not started the thread).
    void cycle() {
        // The unit is pumped first so that its side is up to date when the link reads.
        // receiveAndLockData returns with the data lock held, which is why unLock has to follow.
        unit.pump();
        link->receiveAndLockData(nullptr, 0);
        link->unLock();
    }

    // Opens the protected sentence slots to the tests, which fill them directly instead of having
    // an autopilot output produce them.
    struct Sensor : USBSensor {
        using USBSensor::USBSensor;
        std::array<std::string, SENTENCE_COUNT>& pending() { return *pendingSentences; }
    };

    // Declared before scoped, which refers to it, and so destroyed after it. Both exist before
    // SetUp runs, so the sensor sees held time from its construction on.
    HeldClock clock;
    ScopedClock scoped{clock};
    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<FolderContext> context;
    FakeScreen screen;
    std::unique_ptr<SensorManager> manager;
    FakeUsbUnit unit;
    std::unique_ptr<Sensor> sensor;
    // Borrowed from sensor. It dangles once sensor is reset, so a test that builds another sensor
    // has to fetch it again.
    USBSensorPrivate* link = nullptr;
};

TEST_F(USBSensorRig, RegistersItsRadioManagerWhileItLives) {
    EXPECT_EQ(manager->getActiveRadioManager(), link->getRadioManager());
    EXPECT_EQ(sensor->getName(), "DAR Idazoru / Mirvak 2");
    EXPECT_TRUE(sensor->isUsableForAutomaticLogging());
    // What the engine fuses and what the sensor hands out itself.
    for (auto t : {ISensorData::ATTITUDE, ISensorData::GPS, ISensorData::TRAFFIC, ISensorData::ENGINE,
                   ISensorData::LOCALIZER, ISensorData::GLIDESLOPE})
        EXPECT_TRUE(sensor->isDataTypeSupported(t)) << t;
    EXPECT_FALSE(sensor->isDataTypeSupported(ISensorData::WIDEBAND));
    const auto types = sensor->getSupportedDataTypes();
    // The list must name a type once, even where a type could come from more than one source.
    EXPECT_EQ(std::count(types.begin(), types.end(), ISensorData::ENGINE), 1);
    // Destroying the sensor withdraws the radio manager. TearDown resets the pointer again, which
    // does nothing on an empty one.
    sensor.reset();
    EXPECT_EQ(manager->getActiveRadioManager(), nullptr);
}

TEST_F(USBSensorRig, SentencesGoToTheUnitCutTo256Bytes) {
    // Clears what the link sent while being set up, so the calls counted below come from the
    // sentences alone.
    unit.pump();
    unit.calls.clear();
    // 44 bytes over the limit. The rest is dropped, not sent in a further call: two sentences give
    // exactly two calls.
    sensor->pending()[ASensorWithAutopilot::GPRMC] = std::string(300, 'A');
    sensor->pending()[ASensorWithAutopilot::PGRMZ] = "$PGRMZ,1500,f,3*1F\r\n";
    sensor->handleAutopilotPackages();
    unit.pump();
    ASSERT_EQ(unit.callIds(), (std::vector<uint16_t>{20, 20}));
    const fakeusbunit::Bytes& first = unit.calls[0].payload;
    // Two length bytes, low byte first, then the text: 256 is 0x0100 and goes out as 0x00, 0x01,
    // making 258 bytes.
    ASSERT_EQ(first.size(), 258u);
    EXPECT_EQ(first[0], 0x00);
    EXPECT_EQ(first[1], 0x01);
    EXPECT_EQ(std::string(first.begin() + 2, first.end()), std::string(256, 'A'));
    EXPECT_EQ(unit.calls[1].payload, fakeusbunit::text("$PGRMZ,1500,f,3*1F\r\n"));
    // Sent slots are emptied, the shortened one included, so the next frame does not send them
    // again.
    for (const std::string& s : sensor->pending()) EXPECT_TRUE(s.empty());
}

TEST_F(USBSensorRig, WithoutTheUnitEverythingIsWrongAndSentencesWait) {
    // One cycle on each side of a 1.6 s jump in which the unit sends no keep-alive; after the
    // second the link counts as lost.
    cycle();
    clock.advanceSecs(1.6);
    cycle();
    ASSERT_FALSE(link->getConnectivity());
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(sensor->getWarning(static_cast<ISensorData::Type>(t)), ISensor::WRONG) << t;
    // Drops calls made during the cycles, so that an empty list proves the sentence was not sent.
    unit.pump();
    unit.calls.clear();
    sensor->pending()[ASensorWithAutopilot::GPRMB] = "$GPRMB,A*00\r\n";
    sensor->handleAutopilotPackages();
    unit.pump();
    EXPECT_TRUE(unit.calls.empty());
    // The sentence stays in its slot, unlike after a successful send, so it is still there for a
    // later attempt.
    EXPECT_EQ(sensor->pending()[ASensorWithAutopilot::GPRMB], "$GPRMB,A*00\r\n");
}

TEST_F(USBSensorRig, FlarmTargetsAreMergedAndExpireAfterTenSeconds) {
    locked([&] {
        link->gps.latitude = 52.0;
        link->gps.longitude = 10.0;
        link->gps.altitude = 500.0;
        link->gps.positionAvail = true;
        // Hands the split fields straight to the hook, with true standing for a matching checksum.
        // Track 90 and 25 m/s give the target the eastward motion checked below.
        link->nmeaHook.parse({"PFLAA", "0", "1000", "500", "100", "1", "ABCDEF", "90", "", "25", "0", "1"}, true);
    });
    testing::internal::CaptureStdout();
    // From the first Update on the fusion thread may be running, so the test reaches the link's
    // data through locked().
    sensor->Update();
    auto* traffic = static_cast<Traffic_Data*>(sensor->getData(ISensorData::TRAFFIC));
    ASSERT_EQ(traffic->traffic.count(0xABCDEFu), 1u);
    const double longitude = traffic->traffic.at(0xABCDEFu).longitude;
    EXPECT_EQ(traffic->traffic.at(0xABCDEFu).capabilityIndex, 1000);

    // Between sentences the target moves east along its track.
    clock.advanceSecs(5.0);
    // No new sentence came, so the move is extrapolated: 25 m/s for 5 s is 125 m, about 0.0018
    // degrees of longitude at 52 north.
    sensor->Update();
    ASSERT_EQ(traffic->traffic.count(0xABCDEFu), 1u);
    EXPECT_GT(traffic->traffic.at(0xABCDEFu).longitude, longitude);

    // Now 10.5 s after the sentence, past the limit of ten. Extrapolating at 5 s did not renew the
    // target's age.
    clock.advanceSecs(5.5);
    sensor->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(traffic->traffic.count(0xABCDEFu), 0u);
    // Expiry also clears the link's own map; a target left there could be merged again in the next
    // frame.
    locked([&] { EXPECT_TRUE(link->incomingFlarm.empty()); });
}

TEST_F(USBSensorRig, EngineRecordIsPublishedOncePerFrame) {
    // Stands in for the link receiving engine values: they are staged with a flag under the lock,
    // and Update copies them into the record the sensor hands out.
    locked([&] {
        link->stagedEngine.values[0] = 1234;
        link->newEngineData = true;
        link->analogSamples = 3;
        link->signedSamples = 2;
    });
    testing::internal::CaptureStdout();
    sensor->Update();
    auto* engine = static_cast<Engine_Data*>(sensor->getData(ISensorData::ENGINE));
    EXPECT_EQ(engine->values[0], 1234);
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::ENGINE));
    // Taking over the record also resets both sample counters, so the next averages start from
    // nothing.
    locked([&] {
        EXPECT_EQ(link->analogSamples, 0u);
        EXPECT_EQ(link->signedSamples, 0u);
    });
    sensor->Update();
    testing::internal::GetCapturedStdout();
    // Nothing new was staged, so the engine record counts as not updated in this frame, while
    // attitude is renewed in each of the two.
    EXPECT_FALSE(sensor->lastTimeUpdated(ISensorData::ENGINE));
    EXPECT_TRUE(sensor->lastTimeUpdated(ISensorData::ATTITUDE));
}

TEST_F(USBSensorRig, BadAirToastAtMostOnceAMinute) {
    const void* key = sensor->airQualityKey();
    // Gives 0 while no toast was recorded under the key. The key is just an identity for the
    // lookup and is not read through, hence the cast.
    auto times = [&] {
        const FakeScreen::Message* m = screen.message(const_cast<void*>(key));
        return m ? m->times : 0;
    };
    testing::internal::CaptureStdout();
    // Below the most sensitive limits, or not yet accurate: nothing.
    locked([&] {
        // Accurate enough, but both readings lie just under their limits. The fields hold tenths:
        // 299 is 29.9 and 1509 is 150.9.
        link->iaqAccuracy = 3;
        link->breathVocTimes10 = 299;
        link->iaqTimes10 = 1509;
    });
    sensor->Update();
    locked([&] {
        // Now the reading is far over its limit but accuracy 1 is too low, so accuracy gates the
        // warning on its own.
        link->iaqAccuracy = 1;
        link->breathVocTimes10 = 5000;
    });
    sensor->Update();
    EXPECT_EQ(times(), 0);

    locked([&] {
        // Accuracy 2 and exactly 300 are enough, so both bounds are inclusive. The other reading
        // is still 1509, which shows that one of the two suffices.
        link->iaqAccuracy = 2;
        link->breathVocTimes10 = 300;
    });
    sensor->Update();
    ASSERT_EQ(times(), 1);
    const FakeScreen::Message* m = screen.message(const_cast<void*>(key));
    EXPECT_EQ(m->text, "WARNING: Bad air quality detected (VOC or CO)");
    EXPECT_EQ(m->colour, IScreenServices::RED);
    EXPECT_EQ(m->duration, 60000);
    // A key apart from the sensor's own address keeps this toast distinct from messages posted
    // under the sensor itself.
    EXPECT_NE(key, static_cast<const void*>(sensor.get()));
    // The air stays bad throughout: at 59 s the toast is still held back, at 61 s it is raised
    // again.
    clock.advanceSecs(59.0);
    sensor->Update();
    EXPECT_EQ(times(), 1);
    clock.advanceSecs(2.0);
    sensor->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(times(), 2);
}

TEST_F(USBSensorRig, DongleTrafficIsMergedAndForgottenWhenItsUseChanges) {
    iqgen::SceneOptions o;
    o.seed = 21;
    o.seconds = 1.0;
    o.aircraft = 3;
    o.timingJitter = 0.0;
    const iqgen::Scene scene = iqgen::makeScene(o);
    // Reset first, because assigning alone would construct the new sensor before destroying the
    // old one, and the old one's destructor would then run after the new one had registered its
    // radio manager.
    sensor.reset();
    USBSensorDevices devices;
    devices.usb = unit.device;
    devices.makeRadios = [&scene] {
        return std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{IQFileRadio::Recording{scene.iq, false}},
                                             IQFileRadio::Options{true, 262144});
    };
    sensor = std::make_unique<Sensor>(context.get(), nullptr, false, devices);
    link = sensor->getLink();
    ASSERT_EQ(link->getRadioManager()->getRadioCount(), 1);
    link->getRadioManager()->setUsedReceiverCapability(0, IRadioManager::ADSB_1090, 1090000000);

    testing::internal::CaptureStdout();
    auto* traffic = static_cast<Traffic_Data*>(sensor->getData(ISensorData::TRAFFIC));
    // The limit is in real time: the recording is decoded by real threads while the program's
    // clock stands still and would never run out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (traffic->traffic.size() < 3 && std::chrono::steady_clock::now() < end) {
        sensor->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(traffic->traffic.size(), 3u);
    EXPECT_NE(out.find("merge traffic from SDR:"), std::string::npos);
    EXPECT_NE(link->radioRecords[ISensorData::TRAFFIC], nullptr);

    // Switching the dongle off takes effect within the call, with no Update in between: the
    // sensor's traffic, the dongle's record and the link's collected targets are all gone, so no
    // stale aircraft linger.
    link->getRadioManager()->setUsedReceiverCapability(0, IRadioManager::OFF, 0);
    EXPECT_TRUE(traffic->traffic.empty());
    EXPECT_EQ(link->radioRecords[ISensorData::TRAFFIC], nullptr);
    EXPECT_TRUE(link->radioTraffic.empty());
}

// A dongle used as localizer plays a second of a localizer and stops: the sensor hands out its
// record, current only within the 2 s time-out of the latest data, while the record keeps the
// needle until the dongle is started again 5 s on.
TEST_F(USBSensorRig, ADonglesLocalizerIsCurrentOnlyWithinItsTimeOut) {
    iqgen::IlsOptions o;
    o.seconds = 1.0;
    // Modulation depths of 0.23875 and 0.16125 differ by 0.0775, half of a localizer's full-scale
    // 0.155, with the 90 Hz tone the stronger.
    o.depth90 = 0.2 + 0.0775 / 2;  // half scale to the left
    o.depth150 = 0.2 - 0.0775 / 2;
    const std::vector<uint8_t> iq = iqgen::makeIls(o);
    sensor.reset();
    IQFileRadio* dongles = nullptr;
    USBSensorDevices devices;
    devices.usb = unit.device;
    devices.makeRadios = [&] {
        auto made = std::make_unique<IQFileRadio>(std::vector<IQFileRadio::Recording>{IQFileRadio::Recording{iq, false}},
                                                  IQFileRadio::Options{false, 262144});
        // Keeps a plain pointer so the test can ask how many blocks were read. The link owns the
        // radio, so the pointer is good as long as this sensor lives.
        dongles = made.get();
        return made;
    };
    sensor = std::make_unique<Sensor>(context.get(), nullptr, false, devices);
    link = sensor->getLink();
    ASSERT_NE(dongles, nullptr);
    testing::internal::CaptureStdout();
    sensor->Update();
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::LOCALIZER)) << "no localizer in use";
    link->getRadioManager()->setUsedReceiverCapability(0, IRadioManager::ILS_LOCALIZER, 110100000);

    // The whole second is read (three blocks) and taken in.
    const unsigned long long blocks = (iq.size() + 262143) / 262144;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for both conditions. Current data alone could come from the first block, and a later
    // block arriving after the clock is moved would renew the time and upset the time-out checks.
    while ((dongles->blocksDelivered(0) < blocks || !sensor->hasCurrentData(ISensorData::LOCALIZER)) &&
           std::chrono::steady_clock::now() < end) {
        sensor->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame, to take in what the last block gave after the loop's final check.
    sensor->Update();
    ASSERT_TRUE(sensor->hasCurrentData(ISensorData::LOCALIZER));
    auto* record = static_cast<LocGs_Data*>(sensor->getData(ISensorData::LOCALIZER));
    ASSERT_NE(record, nullptr);
    const float needle90 = record->amplitude90Hz;
    EXPECT_GT(needle90, 0.0f);
    // Being current is tracked per type: the localizer's data does not make the glideslope
    // current.
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::GLIDESLOPE));

    // 1.9 s lies inside the 2 s time-out; the further 0.2 s makes 2.1 s and ends it.
    clock.advanceMs(1900);
    sensor->Update();
    EXPECT_TRUE(sensor->hasCurrentData(ISensorData::LOCALIZER));
    clock.advanceMs(200);
    sensor->Update();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(sensor->hasCurrentData(ISensorData::LOCALIZER));
    // getData still returns the same record after the time-out, so a non-null result does not mean
    // fresh data; hasCurrentData has to be asked.
    EXPECT_EQ(sensor->getData(ISensorData::LOCALIZER), record);
    EXPECT_EQ(record->amplitude90Hz, needle90) << "the record keeps the needle until the dongle is started again";
}

TEST(USBSensorFactoryTest, SettingsAndTypes) {
    USBSensorFactory factory(nullptr);
    EXPECT_EQ(factory.getName(), "DAR Idazoru / Mirvak 2");
    EXPECT_EQ(factory.getSupportedDataTypes().size(), 23u);
    EXPECT_TRUE(factory.isDataTypeSupported(ISensorData::ENGINE));
    IniFile ini;
    // Loaded from an empty file first: a missing key gives false and is no error. Loading again
    // after the key is set replaces that value.
    factory.loadSetupFromIni(&ini, "Sensor1");
    EXPECT_FALSE(factory.getForceGroundtrack());
    ini.set("Sensor1", "forceGroundtrack", "1");
    factory.loadSetupFromIni(&ini, "Sensor1");
    EXPECT_TRUE(factory.getForceGroundtrack());
}

}  // namespace usb_sensor_test
