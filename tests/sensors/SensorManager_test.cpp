#include "sensors/SensorManager.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "FakeSensors.h"
#include "sensors/IConfigOverride.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorDataReceiver.h"
#include "sensors/ISensorFactory.h"
#include "common/IniFile.h"
#include "panels/PanelManager.h"
#include "fusion/SensorData.h"
#include "TempDir.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/timing.h"

namespace {

// Counts its own deletions, so ownership shows.
class CountedSensorFactory : public NoSetupGUISensorFactory {
public:
    CountedSensorFactory(std::string name, int* deleted)
        : NoSetupGUISensorFactory(std::move(name), {}), deleted(deleted) {}
    ~CountedSensorFactory() override { ++*deleted; }
    ISensor* Create() override { return nullptr; }
    void OnScreenChanged() override { ++screenChanges; }

    int* deleted;
    int screenChanges = 0;
};

class CountedDataFactory : public SensorDataFactory<GPS_Data> {
public:
    explicit CountedDataFactory(int* deleted) : SensorDataFactory<GPS_Data>("GPS"), deleted(deleted) {}
    ~CountedDataFactory() override { ++*deleted; }

private:
    int* deleted;
};

TEST(SensorManager, KeepsRegistrationOrderAndDeletesWhatItOwns) {
    int deleted = 0;
    {
        SensorManager manager(nullptr);
        auto* first = new CountedSensorFactory("first", &deleted);
        auto* second = new CountedSensorFactory("second", &deleted);
        manager.addSensorFactory(first);
        manager.addSensorFactory(second);
        ASSERT_EQ(manager.getSensorFactoryCount(), 2u);
        EXPECT_EQ(manager.getSensorFactory(0)->getName(), "first");
        EXPECT_EQ(manager.getSensorFactory(1)->getName(), "second");
        EXPECT_EQ(manager.getSensorFactory(2), nullptr);

        manager.OnScreenChanged();
        EXPECT_EQ(first->screenChanges, 1);
        EXPECT_EQ(second->screenChanges, 1);

        // A second factory for a type replaces the first, which is deleted at once.
        manager.addSensorDataFactory(ISensorData::GPS, new CountedDataFactory(&deleted));
        manager.addSensorDataFactory(ISensorData::GPS, new CountedDataFactory(&deleted));
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 4);
}

class NamedPreset : public IConfigOverride {
public:
    std::wstring getName() override { return L"preset"; }
};

TEST(SensorManager, PresetSectionsSpanUpToTheNextSection) {
    SensorManager manager(nullptr);
    manager.addSensorConfigOverride(new NamedPreset());  // before any section: in none
    manager.addSensorConfigOverrideSection(L"A");
    manager.addSensorConfigOverride(new NamedPreset());
    manager.addSensorConfigOverride(new NamedPreset());
    manager.addSensorConfigOverrideSection(L"empty");
    manager.addSensorConfigOverrideSection(L"C");
    manager.addSensorConfigOverride(new NamedPreset());

    EXPECT_EQ(manager.getConfigOverrideCount(), 4u);
    ASSERT_EQ(manager.getConfigOverrideSectionCount(), 3u);
    EXPECT_EQ(manager.getConfigOverrideSectionTitle(2), L"C");
    EXPECT_EQ(manager.getConfigOverrideSectionSize(0), 2u);
    EXPECT_EQ(manager.getConfigOverrideSectionSize(1), 0u);
    EXPECT_EQ(manager.getConfigOverrideSectionSize(2), 1u);
    EXPECT_EQ(manager.getConfigOverrideSectionSize(3), 0u);
    EXPECT_EQ(manager.getConfigOverrideSectionTitle(3), L"");
}

class RecordingReceiver : public ISensorDataReceiver {
public:
    RecordingReceiver(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void OnSensorUpdate(SensorManager* manager) override {
        log->push_back(name);
        if (unregisterSelf) manager->unregisterSensorDataReceiver(this);
    }

    std::vector<std::string>* log;
    std::string name;
    bool unregisterSelf = false;
};

TEST(SensorManager, TellsReceiversInRegistrationOrder) {
    std::vector<std::string> log;
    RecordingReceiver a(&log, "a"), b(&log, "b");
    SensorManager manager(nullptr);
    manager.registerSensorDataReceiver(&a);
    manager.registerSensorDataReceiver(&b);
    manager.registerSensorDataReceiver(&a);  // twice: told twice
    a.unregisterSelf = true;                 // drops its first entry while being told

    manager.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    a.unregisterSelf = false;
    manager.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));

    manager.unregisterSensorDataReceiver(&a);  // absent: nothing happens
    manager.unregisterSensorDataReceiver(&b);
    log.clear();
    manager.Update();
    EXPECT_TRUE(log.empty());
}

// ---- Loading the sensor setup ----

// A manager with every record factory, one scripted sensor kind at FactoryIndex 0, a battery
// folder that does not exist and the manual clock.
class ManagerRig {
public:
    ManagerRig() {
        registerSensorDataFactories(&manager);
        manager.addSensorFactory(factory);
    }

    // Hands the prepared sensors out as S1.. (all of kind 0) and loads with the given D keys and
    // further global lines.
    void load(const std::vector<ISensor*>& list, const std::map<int, int>& defaults = {},
              const std::string& extra = "") {
        for (ISensor* sensor : list) factory->pending.push_back(sensor);
        std::string text = "SensorCount = " + std::to_string(list.size() + 1) + "\n" + extra + "\n";
        for (const auto& d : defaults) text += "D" + std::to_string(d.first) + " = " + std::to_string(d.second) + "\n";
        for (size_t i = 1; i <= list.size(); ++i) text += "[S" + std::to_string(i) + "]\nFactoryIndex = 0\n";
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
    }
    void loadText(const std::string& text) {
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
    }
    // One frame, a tenth of a second after the previous one.
    void frame(double seconds = 0.1) {
        clock.advanceSecs(seconds);
        manager.Update();
    }

    ManualClock clock{5000000};
    ScopedClock scope{clock};
    TempDir scratch;
    SensorManager manager{nullptr, scratch / "no-battery/"};
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();
};

TEST(SensorSetup, BeforeTheFirstLoadNoTypeHasADefaultSensor) {
    SensorManager manager(nullptr);
    EXPECT_EQ(manager.getDefaultSensor(ISensorData::GPS), nullptr);
    EXPECT_EQ(manager.getSensorInterfaceCount(), 0);
}

TEST(SensorSetup, OnlyTheNullSensorWhenNothingElseIsStored) {
    ManagerRig rig;
    rig.loadText("SensorCount = 1\nD0 = 0\nD4 = 0\n");
    ASSERT_EQ(rig.manager.getSensorInterfaceCount(), 1);
    ISensor* null = rig.manager.getSensorInterface(0);
    EXPECT_EQ(null->getName(), "NullSensor");
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(rig.manager.getDefaultSensor(static_cast<ISensorData::Type>(t)), null) << t;
    EXPECT_EQ(rig.manager.getSensorInterface(1), nullptr);
    EXPECT_EQ(rig.manager.getSensorInterface(-1), nullptr);
}

TEST(SensorSetup, UnknownOrUnbuiltKindsAreSkippedAndLaterSensorsMoveDown) {
    ManagerRig rig;
    for (int i = 1; i < 8; ++i) rig.manager.addSensorFactory(new ScriptedSensorFactory("kind" + std::to_string(i)));
    auto* seven = static_cast<ScriptedSensorFactory*>(rig.manager.getSensorFactory(7));
    seven->pending.push_back(new FakeSensor("from S2"));
    // S1: no such kind. S2: kind 7. S3: kind 0 with nothing to create (a kind not built yet).
    // S4: kind 7 again, which creates nothing either. S0 is never read.
    rig.loadText(
        "SensorCount = 5\nD4 = 2\nD3 = 1\nD0 = -1\nD2 = 1x\n"
        "[S0]\nFactoryIndex = 7\n[S1]\nFactoryIndex = 42\n[S2]\nFactoryIndex = 7\n"
        "[S3]\nFactoryIndex = 0\n[S4]\nFactoryIndex = 7\n");
    ASSERT_EQ(rig.manager.getSensorInterfaceCount(), 2);
    ISensor* created = rig.manager.getSensorInterface(1);
    EXPECT_EQ(created->getName(), "from S2");
    EXPECT_EQ(seven->sections, (std::vector<std::string>{"S2", "S4"}));
    EXPECT_EQ(rig.factory->sections, (std::vector<std::string>{"S3"}));

    // D keys name positions in the list as built: 2 is past its end.
    ISensor* null = rig.manager.getSensorInterface(0);
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::POSITION), null);
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::ACCELERATION), created);
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::GPS), null);         // negative
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::HEADING), created);  // "1x" reads as 1
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::WIDEBAND), null);    // absent
}

TEST(SensorSetup, AHugeStoredCountIsCutInsteadOfFreezingTheStart) {
    ManagerRig rig;
    testing::internal::CaptureStdout();
    rig.loadText("SensorCount = 2000000000\nForwarderCount = 2000000000\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("too large"), std::string::npos);
    // Every missing section reads as kind 0, which creates nothing here.
    EXPECT_EQ(rig.factory->sections.size(), 255u);
    EXPECT_EQ(rig.factory->sections.back(), "S255");
    EXPECT_EQ(rig.manager.getSensorInterfaceCount(), 1);
}

TEST(SensorSetup, GlobalKeysAndTheValuesAnAbsentKeyGives) {
    struct Case {
        std::string text;
        SensorManager::TrackBearingReference track;
        int iaq;
        bool fromPressure;
        int band;
        bool traffic;
    };
    const std::vector<Case> cases = {
        {"", SensorManager::TRUE_NORTH, 0, true, 0, false},
        {"trackMode = Magnetic North\niaqSensitivity = low\nderiveVerticalSpeedFromPressure = 0\n"
         "trafficWarningAlitude = 10000\nenableTrafficWarnings = 1\n",
         SensorManager::MAGNETIC_NORTH, 2, false, 10000, true},
        {"trackMode = magnetic north\niaqSensitivity = medium\nderiveVerticalSpeedFromPressure = 7\n"
         "trafficWarningAlitude = -500\nenableTrafficWarnings = yes\n",
         SensorManager::TRUE_NORTH, 1, true, -500, false},
        {"trackMode = True North\niaqSensitivity = LOW\nderiveVerticalSpeedFromPressure = x\n",
         SensorManager::TRUE_NORTH, 0, false, 0, false},
        {"iaqSensitivity = high\n", SensorManager::TRUE_NORTH, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ManagerRig rig;
        rig.loadText("SensorCount = 1\n" + c.text);
        EXPECT_EQ(rig.manager.getTrackBearingReference(), c.track);
        EXPECT_EQ(rig.manager.getIAQSensitivity(), c.iaq);
        EXPECT_EQ(rig.manager.isVerticalSpeedFromPressure(), c.fromPressure);
        EXPECT_DOUBLE_EQ(rig.manager.getVerticalSpeedFilterRate(),
                         c.fromPressure ? std::log(2.0) / 2.5 : std::log(2.0) / 2.0);
        EXPECT_EQ(rig.manager.getTrafficWarningAltitude(), c.band);
        EXPECT_EQ(rig.manager.areTrafficWarningsEnabled(), c.traffic);
    }
}

// Whether an instrument may show a type is asked of the type's default sensor.
TEST(SensorSetup, CurrentDataIsAnsweredByTheDefaultSensorOfTheType) {
    ManagerRig rig;
    EXPECT_FALSE(rig.manager.hasCurrentData(ISensorData::ALTITUDE)) << "before the first load";
    auto* silent = new FakeSensor("silent");
    silent->add(new Altitude_Data(300.0, 1));
    silent->silent = true;
    auto* talking = new FakeSensor("talking");
    talking->add(new Altitude_Data(400.0, 1));
    talking->add(new Heading_Data(90.0, 1));
    rig.load({silent, talking}, {{ISensorData::ALTITUDE, 1}, {ISensorData::HEADING, 2}});
    EXPECT_FALSE(rig.manager.hasCurrentData(ISensorData::ALTITUDE)) << "the second sensor is not its default";
    EXPECT_TRUE(rig.manager.hasCurrentData(ISensorData::HEADING));
    EXPECT_FALSE(rig.manager.hasCurrentData(ISensorData::ATTITUDE)) << "the null sensor's";
    EXPECT_FALSE(rig.manager.hasCurrentData(static_cast<ISensorData::Type>(23)));
}

TEST(SensorSetup, ConstructionDefaultsHoldUntilTheFirstLoad) {
    SensorManager manager(nullptr);
    EXPECT_EQ(manager.getTrafficWarningAltitude(), 10000);
    EXPECT_TRUE(manager.areTrafficWarningsEnabled());
    EXPECT_FALSE(manager.isVerticalSpeedFromPressure());
    EXPECT_DOUBLE_EQ(manager.getVerticalSpeedFilterRate(), std::log(2.0) / 2.0);
    EXPECT_EQ(manager.getFallbackSeaLevelPressure(), 1013.25);
    EXPECT_EQ(manager.getTrackBearingReference(), SensorManager::TRUE_NORTH);
    EXPECT_FALSE(manager.getRangeSpecificationOverride().type);
    ASSERT_NE(manager.getExtraData(), nullptr);
    EXPECT_NE(manager.getAutopilotConfig(), nullptr);
    EXPECT_EQ(manager.getPlaybackState(), SensorManager::PLAYBACK_PLAYING);
    EXPECT_EQ(manager.getPlaybackSpeed(), 1.0f);
    EXPECT_TRUE(manager.getPlaybackLoop());
}

TEST(SensorSetup, ALoadEmptiesThePushedValuesAndUnloadDeletesEverything) {
    EventLog log;
    ManagerRig rig;
    rig.manager.setOverrideBatteryLevels({0.5f});
    rig.manager.setOverrideWarningLevels({ISensor::WRONG});
    rig.manager.setOverrideBatteryWarningLevels({ISensor::MAYBE_WRONG});
    SensorManager::RangeSpecification range;
    range.type = 1;
    range.radius = 500.0;
    rig.manager.setRangeSpecificationOverride(range);

    auto* a = new FakeSensor("A", &log);
    a->add(new Altitude_Data());
    rig.load({a, new FakeSensor("B", &log)}, {{5, 1}});
    EXPECT_TRUE(rig.manager.getOverrideBatteryLevels().empty());
    EXPECT_TRUE(rig.manager.getOverrideWarningLevels().empty());
    EXPECT_TRUE(rig.manager.getOverrideBatteryWarningLevels().empty());
    EXPECT_EQ(rig.manager.getRangeSpecificationOverride().type, 0);
    rig.manager.addSensorForwarder(new FakeForwarder("f", &log), -1);

    // The null sensor supports every type; the others only their own.
    const std::vector<ISensor*> altitudeSources = rig.manager.getSensorInterfaces(ISensorData::ALTITUDE);
    ASSERT_EQ(altitudeSources.size(), 2u);
    EXPECT_EQ(altitudeSources[1], a);

    rig.manager.unload();
    EXPECT_EQ(log, (EventLog{"deleted:f", "deleted:A", "deleted:B"}));
    EXPECT_EQ(rig.manager.getSensorInterfaceCount(), 0);
    EXPECT_EQ(rig.manager.getSensorForwarderCount(), 0);
    EXPECT_EQ(rig.manager.getDefaultSensor(ISensorData::ALTITUDE), nullptr);
}

// ---- Replay sensors ----

class FakeSeekable : public ISeekableSensor {
public:
    std::string getName() override { return "seekable"; }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type) override { return false; }
    ISensorData* getData(ISensorData::Type) override { return nullptr; }
    bool isDataTypeSupported(ISensorData::Type) override { return true; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }
    float getPlayPosition() override { return 0.0f; }
    void setPlayPosition(float) override {}
};

TEST(SensorSetup, TheReplaySensorThatIsDefaultForMostTypesBecomesPrimary) {
    ManagerRig rig;
    auto* x = new FakeSeekable();
    auto* y = new FakeSeekable();
    auto* z = new FakeSeekable();
    rig.load({x, y, z}, {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 3}});
    // The load cleared the primary one; registering counts default-sensor entries.
    EXPECT_EQ(rig.manager.getPrimarySeekableSensor(), nullptr);
    rig.manager.registerSeekableSensor(y);
    EXPECT_EQ(rig.manager.getPrimarySeekableSensor(), y);
    rig.manager.registerSeekableSensor(x);
    EXPECT_EQ(rig.manager.getPrimarySeekableSensor(), x);
    rig.manager.registerSeekableSensor(z);  // a tie keeps the earlier one
    EXPECT_EQ(rig.manager.getPrimarySeekableSensor(), x);
    rig.manager.unload();
}

// ---- Frame update ----

TEST(FrameUpdate, ASensorWithNewDataIsForwardedBeforeTheNextSensorUpdates) {
    EventLog log;
    RecordingReceiver receiver(&log, "receiver");
    ManagerRig rig;
    rig.manager.registerSensorDataReceiver(&receiver);
    auto* a = new FakeSensor("A", &log);
    auto* b = new FakeSensor("B", &log);
    auto* c = new FakeSensor("C", &log);
    a->updateResult = true;
    c->updateResult = true;
    rig.load({a, b, c});
    rig.manager.addSensorForwarder(new FakeForwarder("f1", &log), -1);
    rig.manager.addSensorForwarder(new FakeForwarder("f2", &log), -1);
    log.clear();

    rig.frame();
    EXPECT_EQ(log, (EventLog{"update:A", "f1:A", "f2:A", "update:B", "update:C", "f1:C", "f2:C", "receiver"}));

    log.clear();
    rig.manager.setAllForwarderPause(true);
    EXPECT_EQ(log, (EventLog{"f1:paused", "f2:paused"}));
    rig.manager.unregisterSensorDataReceiver(&receiver);
    rig.manager.unload();
}

// A sensor that, as a receiver once did, forgets a type's renewal once asked about it.
class ForgetfulSensor : public FakeSensor {
public:
    using FakeSensor::FakeSensor;
    bool lastTimeUpdated(ISensorData::Type type) override {
        const bool was = renewed.count(type) != 0;
        renewed.erase(type);
        return was;
    }
    bool Update() override {
        for (const auto& entry : records) renewed.insert(entry.first);
        return true;
    }
    std::set<ISensorData::Type> renewed;
};

// Every forwarder gets the records of one update, the same ones, and only those that are current:
// no forwarder's question takes them from the next, and a record kept after its source stopped
// leaves for none.
TEST(FrameUpdate, EveryForwarderIsHandedTheSameCurrentRecordsOfTheUpdate) {
    EventLog log;
    ManagerRig rig;
    auto* sensor = new ForgetfulSensor("S", &log);
    sensor->add(new Altitude_Data(600.0, 0));
    sensor->add(new Heading_Data(10.0, 0));
    sensor->add(new GroundSpeed_Data(90.0, 0));
    sensor->silentTypes = {ISensorData::GROUND_SPEED};
    rig.load({sensor});
    auto* first = new FakeForwarder("f1", &log);
    auto* second = new FakeForwarder("f2", &log);
    rig.manager.addSensorForwarder(first, -1);
    rig.manager.addSensorForwarder(second, -1);
    rig.frame();
    const std::vector<ISensorData::Type> expected = {ISensorData::HEADING, ISensorData::ALTITUDE};
    EXPECT_EQ(first->lastRenewed, expected);
    EXPECT_EQ(second->lastRenewed, expected);
    rig.manager.unload();
}

// Nothing judged yet is nothing to show green: the lamp waits for the first update (a sensor may
// hold it with a question on screen).
TEST(FrameUpdate, TheOverallWarningIsWrongBeforeTheFirstUpdate) {
    ManagerRig rig;
    auto* sensor = new FakeSensor("S");
    rig.load({sensor}, {{1, 1}, {2, 1}, {4, 1}, {5, 1}});
    EXPECT_EQ(rig.manager.getDefaultSensorsWarningLevel(), ISensor::WRONG);
    rig.frame();
    EXPECT_EQ(rig.manager.getDefaultSensorsWarningLevel(), ISensor::GOOD);
    rig.manager.unload();
}

TEST(FrameUpdate, OverallWarningIsTheWorstOfPositionAttitudeHeadingAndAltitude) {
    struct Case {
        std::map<ISensorData::Type, ISensor::WarningLevel> warnings;
        ISensor::WarningLevel expected;
    };
    const std::vector<Case> cases = {
        {{}, ISensor::GOOD},
        {{{ISensorData::HEADING, ISensor::MAYBE_WRONG}}, ISensor::MAYBE_WRONG},
        {{{ISensorData::ATTITUDE, ISensor::MAYBE_WRONG}, {ISensorData::ALTITUDE, ISensor::WRONG}}, ISensor::WRONG},
        {{{ISensorData::POSITION, ISensor::WRONG}}, ISensor::WRONG},
        // Other types do not count.
        {{{ISensorData::ACCELERATION, ISensor::WRONG}, {ISensorData::GPS, ISensor::WRONG}}, ISensor::GOOD},
    };
    for (const Case& c : cases) {
        ManagerRig rig;
        auto* sensor = new FakeSensor("S");
        sensor->warnings = c.warnings;
        rig.load({sensor}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
        rig.frame();
        EXPECT_EQ(rig.manager.getDefaultSensorsWarningLevel(), c.expected);
        rig.manager.unload();
    }
    // The null sensor reports every type as wrong.
    ManagerRig rig;
    rig.load({});
    rig.frame();
    EXPECT_EQ(rig.manager.getDefaultSensorsWarningLevel(), ISensor::WRONG);
}

// ---- Vertical speed ----

class VerticalSpeedTest : public ::testing::Test {
protected:
    // The pressure whose standard-atmosphere altitude lies the given metres above that of 1000 hPa.
    static double pressureAbove(double metres) {
        const double target = calcAltitudeFromPressure(1000.0, 1013.25) + metres;
        double low = 900.0, high = 1000.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (low + high);
            (calcAltitudeFromPressure(mid, 1013.25) > target ? low : high) = mid;
        }
        return 0.5 * (low + high);
    }

    ManagerRig rig;
};

TEST_F(VerticalSpeedTest, PressureAltitudeStepsFeedAFilterWithAHalfLifeOfTwoAndAHalfSeconds) {
    auto* sensor = new FakeSensor("baro");
    Pressure_Data* p = sensor->add(new Pressure_Data(1000.0, false, 1000));
    rig.load({sensor}, {{ISensorData::OUTSIDE_PRESSURE, 1}});

    rig.frame();  // the first altitude is only stored
    EXPECT_EQ(rig.manager.getFilteredVerticalSpeed(), 0.0);

    p->pressure = pressureAbove(2.0);
    p->timeStamp = 2000;
    rig.frame(1.0);
    EXPECT_NEAR(rig.manager.getFilteredVerticalSpeed(), 2.0, 1e-6);  // the first step takes it as it is

    p->timeStamp = 3000;  // same altitude: 0 m/s, 1 s later
    rig.frame(1.0);
    EXPECT_NEAR(rig.manager.getFilteredVerticalSpeed(), 2.0 * std::pow(0.5, 1.0 / 2.5), 1e-6);
    const double held = rig.manager.getFilteredVerticalSpeed();

    rig.frame(1.0);  // unchanged time stamp: no step
    EXPECT_EQ(rig.manager.getFilteredVerticalSpeed(), held);

    // 1.5 s later at the same altitude: the filter's own last step was 2.5 s ago, so halved.
    p->timeStamp = 5500;
    rig.frame(1.5);
    EXPECT_NEAR(rig.manager.getFilteredVerticalSpeed(), held / 2.0, 1e-6);
}

TEST_F(VerticalSpeedTest, AStampThatGoesBackGivesNoRunawayRate) {
    auto* sensor = new FakeSensor("baro");
    Pressure_Data* p = sensor->add(new Pressure_Data(1000.0, false, 5000));
    rig.load({sensor}, {{ISensorData::OUTSIDE_PRESSURE, 1}});
    rig.frame();
    p->pressure = pressureAbove(1.0);
    p->timeStamp = 6000;
    rig.frame(1.0);
    ASSERT_NEAR(rig.manager.getFilteredVerticalSpeed(), 1.0, 1e-6);

    // A source restarting its stamps at 0: the pair spans the wrap of the 32-bit stamp, so the
    // step counts as nearly no climb rather than an endless one.
    p->pressure = pressureAbove(3.0);
    p->timeStamp = 0;
    rig.frame(1.0);
    const double afterRestart = rig.manager.getFilteredVerticalSpeed();
    EXPECT_TRUE(std::isfinite(afterRestart));
    EXPECT_GE(afterRestart, 0.0);
    EXPECT_LE(afterRestart, 1.0);

    // From there on the stamps count again.
    p->pressure = pressureAbove(4.0);
    p->timeStamp = 1000;
    rig.frame(2.5);
    EXPECT_NEAR(rig.manager.getFilteredVerticalSpeed(), afterRestart / 2.0 + 0.5, 1e-6);
}

TEST_F(VerticalSpeedTest, TheVerticalSpeedRecordFeedsTheFilterWithoutAUsablePressure) {
    struct Case {
        std::string settings;
        double outsidePressure;
        double halfLife;
    };
    const std::vector<Case> cases = {
        {"deriveVerticalSpeedFromPressure = 0", 1000.0, 2.0},
        // From pressure, but 50 hPa is no usable static pressure.
        {"deriveVerticalSpeedFromPressure = 1", 50.0, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ManagerRig r;
        auto* sensor = new FakeSensor("vsi");
        VerticalSpeed_Data* v = sensor->add(new VerticalSpeed_Data(3.0, 100));
        sensor->add(new Pressure_Data(c.outsidePressure, false, 100));
        r.load({sensor}, {{ISensorData::VERTICAL_SPEED, 1}, {ISensorData::OUTSIDE_PRESSURE, 1}}, c.settings);
        r.frame();
        EXPECT_EQ(r.manager.getFilteredVerticalSpeed(), 3.0);
        v->verticalSpeed = 0.0;
        r.frame(0.5);  // same stamp: ignored
        EXPECT_EQ(r.manager.getFilteredVerticalSpeed(), 3.0);
        v->timeStamp = 200;
        r.frame(c.halfLife - 0.5);
        EXPECT_NEAR(r.manager.getFilteredVerticalSpeed(), 1.5, 1e-9);
    }
}

// The instruments flag a vertical speed that follows nothing current: before the first sample,
// and once the record the filter follows (pressure or vertical speed) is no longer current.
TEST_F(VerticalSpeedTest, CurrentOnceSampledAndWhileTheRecordItFollowsIs) {
    struct Case {
        std::string settings;
        bool pressureSilent, climbSilent;
        bool current;
    };
    const std::vector<Case> cases = {
        {"deriveVerticalSpeedFromPressure = 0", true, false, true},
        {"deriveVerticalSpeedFromPressure = 0", false, true, false},
        {"deriveVerticalSpeedFromPressure = 1", false, true, true},
        {"deriveVerticalSpeedFromPressure = 1", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + (c.pressureSilent ? ", pressure silent" : ", climb silent"));
        ManagerRig r;
        auto* baro = new FakeSensor("baro");
        baro->add(new Pressure_Data(1000.0, false, 100));
        auto* climb = new FakeSensor("vsi");
        climb->add(new VerticalSpeed_Data(3.0, 100));
        r.load({baro, climb}, {{ISensorData::OUTSIDE_PRESSURE, 1}, {ISensorData::VERTICAL_SPEED, 2}}, c.settings);
        EXPECT_FALSE(r.manager.hasCurrentVerticalSpeed()) << "no sample yet";
        r.frame();
        // Both pressure samples a second apart: the pressure path has its first rate.
        static_cast<Pressure_Data*>(baro->records[ISensorData::OUTSIDE_PRESSURE])->timeStamp = 1100;
        r.frame(1.0);
        baro->silent = c.pressureSilent;
        climb->silent = c.climbSilent;
        EXPECT_EQ(r.manager.hasCurrentVerticalSpeed(), c.current);
    }
}

// A record that is not current feeds nothing into the filter, even with a new stamp (a source that
// stamps its start values, a pressure the receiver no longer vouches for): the next current
// sample starts the filter, or gives the rate over the gap from the last current one.
TEST_F(VerticalSpeedTest, OnlyCurrentRecordsFeedTheFilter) {
    struct Case {
        std::string settings;
        ISensorData::Type type;
        double afterTheGap;  // m/s
    };
    const std::vector<Case> cases = {
        {"deriveVerticalSpeedFromPressure = 0", ISensorData::VERTICAL_SPEED, 1.0},
        // 22 m in the 2 s since the last current pressure.
        {"deriveVerticalSpeedFromPressure = 1", ISensorData::OUTSIDE_PRESSURE, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ManagerRig r;
        auto* sensor = new FakeSensor("air data");
        VerticalSpeed_Data* v = sensor->add(new VerticalSpeed_Data(3.0, 100));
        Pressure_Data* p = sensor->add(new Pressure_Data(1000.0, false, 1000));
        r.load({sensor}, {{ISensorData::VERTICAL_SPEED, 1}, {ISensorData::OUTSIDE_PRESSURE, 1}}, c.settings);
        if (c.type == ISensorData::OUTSIDE_PRESSURE) r.frame(1.0);  // the first pressure altitude, stored
        sensor->silentTypes = {c.type};
        p->pressure = pressureAbove(20.0);
        p->timeStamp = 2000;
        r.frame(1.0);
        EXPECT_EQ(r.manager.getFilteredVerticalSpeed(), 0.0);
        EXPECT_FALSE(r.manager.hasCurrentVerticalSpeed());

        sensor->silentTypes = {};
        v->verticalSpeed = 1.0;
        v->timeStamp = 200;
        p->pressure = pressureAbove(22.0);
        p->timeStamp = 3000;
        r.frame(1.0);
        EXPECT_NEAR(r.manager.getFilteredVerticalSpeed(), c.afterTheGap, 1e-6);
        EXPECT_TRUE(r.manager.hasCurrentVerticalSpeed());
    }
}

// ---- Pressure, altitude and airspeed ----

// A manager whose sensor 1 is the default source of every type it has a record of.
class DerivedValuesTest : public ::testing::Test {
protected:
    void load() {
        std::map<int, int> defaults;
        for (const auto& entry : sensor->records) defaults[entry.first] = 1;
        rig.load({sensor}, defaults);
    }

    ManagerRig rig;
    FakeSensor* sensor = new FakeSensor("S");
};

// Standard atmosphere (ICAO): 1000 hPa lies 110.9 m above the 1013.25 hPa level.
constexpr double isaAltitudeOf1000hPa = 110.9;

TEST_F(DerivedValuesTest, OutsidePressureIsPreferredWhenUsableElseInside) {
    struct Case {
        double outside, inside;
        double expected;  // 0: none
    };
    const std::vector<Case> cases = {
        {990.0, 980.0, 990.0}, {50.0, 980.0, 980.0}, {100.0, 980.0, 100.0}, {99.9, 99.0, 0.0}, {-300.0, 1000.0, 1000.0},
    };
    Pressure_Data* outside = sensor->add(new Pressure_Data(0.0, false, 0));
    Pressure_Data* inside = sensor->add(new Pressure_Data(0.0, true, 0));
    load();
    for (const Case& c : cases) {
        outside->pressure = c.outside;
        inside->pressure = c.inside;
        const Pressure_Data* chosen = rig.manager.getMostSuitablePressureData();
        if (c.expected == 0.0)
            EXPECT_EQ(chosen, nullptr) << c.outside;
        else
            EXPECT_EQ(chosen ? chosen->pressure : -1.0, c.expected) << c.outside;
    }
}

// The same order among the current records: an outside sensor gone silent leaves the altimeter
// on the pressure and the true airspeed to the measured inside pressure, instead of blocking them.
TEST_F(DerivedValuesTest, ASilentOutsidePressureLeavesTheMeasuredInsideOne) {
    sensor->add(new Pressure_Data(990.0, false, 0));
    sensor->add(new Pressure_Data(1000.0, true, 0));
    sensor->add(new AirSpeed_Data(100.0, 0));
    sensor->add(new Temperature_Data(15.0, false, 0));
    load();
    SensorManager& m = rig.manager;
    m.setForceAltimeterFallback(true);
    ASSERT_NE(m.getMostSuitablePressureData(), nullptr);
    EXPECT_EQ(m.getMostSuitablePressureData()->pressure, 990.0);
    sensor->silentTypes = {ISensorData::OUTSIDE_PRESSURE};
    ASSERT_NE(m.getMostSuitablePressureData(), nullptr);
    EXPECT_EQ(m.getMostSuitablePressureData()->pressure, 1000.0);
    EXPECT_TRUE(m.hasCurrentIndicatedAltitude());
    EXPECT_NEAR(m.getIndicatedAltitude(), isaAltitudeOf1000hPa, 0.5);
    EXPECT_NEAR(m.getTrueAirspeed(), 100.7, 0.3);  // 100 kt at 1000 hPa and 15 degrees
    // Both silent: none.
    sensor->silentTypes = {ISensorData::OUTSIDE_PRESSURE, ISensorData::INSIDE_PRESSURE};
    EXPECT_EQ(m.getMostSuitablePressureData(), nullptr);
    EXPECT_EQ(m.getIndicatedAltitude(), -1.0);
    EXPECT_EQ(m.getTrueAirspeed(), -1.0);
}

TEST_F(DerivedValuesTest, AltimeterFallbackUsesThePressureOnlyWhenForcedAndNotOverridden) {
    Pressure_Data* pressure = sensor->add(new Pressure_Data(1000.0, false, 0));
    sensor->add(new Altitude_Data(600.0, 0));
    load();
    SensorManager& m = rig.manager;

    EXPECT_EQ(m.getIndicatedAltitude(), 600.0);
    EXPECT_EQ(m.getAltimeterSetting(), L"GPS/GNSS");
    // Not forced: 1000 hPa at 600 m reduced to sea level with the standard lapse rate.
    EXPECT_NEAR(m.getSeaLevelPressure(), 1074.2, 0.3);

    m.setForceAltimeterFallback(true);
    EXPECT_NEAR(m.getIndicatedAltitude(), isaAltitudeOf1000hPa, 0.5);
    EXPECT_EQ(m.getAltimeterSetting(), L"1013");  // millibar without a unit choice
    EXPECT_EQ(m.getSeaLevelPressure(), 1013.25);  // forced: the records do not count
    m.setFallbackSeaLevelPressure(1000.0);
    EXPECT_NEAR(m.getIndicatedAltitude(), 0.0, 1e-6);
    EXPECT_EQ(m.getSeaLevelPressure(), 1000.0);
    m.setFallbackSeaLevelPressure(1013.5);
    EXPECT_EQ(m.getAltimeterSetting(), L"1014");  // half away from zero

    m.setForceGNSSAltitude(true);
    EXPECT_EQ(m.getIndicatedAltitude(), 600.0);
    EXPECT_EQ(m.getAltimeterSetting(), L"GPS/GNSS");

    m.setForceGNSSAltitude(false);
    pressure->pressure = 90.0;  // no usable pressure
    EXPECT_EQ(m.getIndicatedAltitude(), 600.0);
    EXPECT_EQ(m.getAltimeterSetting(), L"GPS/GNSS");
    EXPECT_EQ(m.getSeaLevelPressure(), 1013.5);
}

TEST_F(DerivedValuesTest, NoAltitudeRecordGivesMinusOne) {
    sensor->supportWithoutRecord(ISensorData::ALTITUDE);
    load();
    EXPECT_EQ(rig.manager.getIndicatedAltitude(), -1.0);
}

TEST_F(DerivedValuesTest, VerticalDistanceToTrafficTargets) {
    Pressure_Data* pressure = sensor->add(new Pressure_Data(1000.0, false, 0));
    Altitude_Data* altitude = sensor->add(new Altitude_Data(600.0, 0));
    load();
    auto target = [](double feet, int capability) {
        TrafficElement t;
        t.altitude = feet;
        t.capabilityIndex = capability;
        return t;
    };
    double out = 12345.0;
    const TrafficElement none = target(-100000.0, 1000);
    EXPECT_FALSE(rig.manager.getAltitudeDifference(out, &none));
    EXPECT_EQ(out, 12345.0);

    // Geometric altitude: against the altitude record.
    const TrafficElement geometric = target(3000.0, 1000);
    ASSERT_TRUE(rig.manager.getAltitudeDifference(out, &geometric));
    EXPECT_NEAR(out, 314.4, 1e-9);

    // Pressure altitude: both against 1013.25 hPa; 1000 ft is 304.8 m.
    const TrafficElement barometric = target(1000.0, 100000);
    ASSERT_TRUE(rig.manager.getAltitudeDifference(out, &barometric));
    EXPECT_NEAR(out, 304.8 - isaAltitudeOf1000hPa, 0.5);

    // Without a usable pressure the target goes to mean sea level with the fallback pressure
    // and is compared with the indicated altitude.
    pressure->pressure = -300.0;
    ASSERT_TRUE(rig.manager.getAltitudeDifference(out, &barometric));
    EXPECT_NEAR(out, 304.8 - 600.0, 1e-6);
    rig.manager.setForceAltimeterFallback(true);
    rig.manager.setFallbackSeaLevelPressure(1023.25);  // 10 hPa above standard: about 83 m higher
    ASSERT_TRUE(rig.manager.getAltitudeDifference(out, &barometric));
    EXPECT_NEAR(out, 304.8 + 83.0 - 600.0, 3.0);
    altitude->altitude = 0.0;
    ASSERT_TRUE(rig.manager.getAltitudeDifference(out, &geometric));
    EXPECT_NEAR(out, 914.4, 1e-9);
}

TEST_F(DerivedValuesTest, TrueAirspeedNeedsAllThreeRecords) {
    AirSpeed_Data* speed = sensor->add(new AirSpeed_Data(100.0, 0));
    Temperature_Data* temperature = sensor->add(new Temperature_Data(15.0, false, 0));
    Pressure_Data* pressure = sensor->add(new Pressure_Data(1013.25, false, 0));
    load();
    // Standard sea level: true and indicated airspeed agree.
    EXPECT_NEAR(rig.manager.getTrueAirspeed(), 100.0, 0.5);
    // 700 hPa and -4.6 degrees (standard atmosphere near 3000 m): about 16 % faster.
    pressure->pressure = 701.1;
    temperature->temperature = -4.5;
    EXPECT_NEAR(rig.manager.getTrueAirspeed(), 116.0, 1.5);

    temperature->temperature = -300.0;
    EXPECT_EQ(rig.manager.getTrueAirspeed(), -1.0);
    temperature->temperature = 15.0;
    speed->airSpeed = -1.0;
    EXPECT_EQ(rig.manager.getTrueAirspeed(), -1.0);
    speed->airSpeed = 100.0;
    pressure->pressure = 50.0;
    EXPECT_EQ(rig.manager.getTrueAirspeed(), -1.0);
}

// Every derived value from current records, and what it is once the record it is made from is no
// longer current (its source silent, the record left as it was): the "not available" form of
// each, never a value computed from what the record was left with.
TEST_F(DerivedValuesTest, EachValueOnlyFromCurrentRecords) {
    sensor->add(new Pressure_Data(1000.0, false, 0));
    sensor->add(new Altitude_Data(600.0, 0));
    sensor->add(new AirSpeed_Data(100.0, 0));
    sensor->add(new Temperature_Data(15.0, false, 0));
    sensor->add(new Heading_Data(10.0, 0));
    load();
    SensorManager& m = rig.manager;
    const double none = std::numeric_limits<double>::quiet_NaN();  // false, or no record
    const auto heightOf = [&m, none](double feet, int capability) {
        TrafficElement t;
        t.altitude = feet;
        t.capabilityIndex = capability;
        double out = 0.0;
        return m.getAltitudeDifference(out, &t) ? out : none;
    };
    struct Case {
        const char* value;
        ISensorData::Type silent;
        bool pressureAltimeter;  // the altimeter fallback forced
        std::function<double()> read;
        double current, notCurrent;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"indicated altitude", ISensorData::ALTITUDE, false, [&] { return m.getIndicatedAltitude(); }, 600.0, -1.0, 0.0},
        {"indicated altitude", ISensorData::OUTSIDE_PRESSURE, true, [&] { return m.getIndicatedAltitude(); },
         isaAltitudeOf1000hPa, -1.0, 0.5},
        // 1000 hPa at 600 m reduced to sea level; without either the fallback.
        {"sea-level pressure", ISensorData::ALTITUDE, false, [&] { return m.getSeaLevelPressure(); }, 1074.2, 1013.25,
         0.3},
        {"sea-level pressure", ISensorData::OUTSIDE_PRESSURE, false, [&] { return m.getSeaLevelPressure(); }, 1074.2,
         1013.25, 0.3},
        {"static pressure", ISensorData::OUTSIDE_PRESSURE, false,
         [&] {
             const Pressure_Data* p = m.getMostSuitablePressureData();
             return p ? p->pressure : none;
         },
         1000.0, none, 0.0},
        // 100 kt indicated at 1000 hPa and 15 degrees: the density 1.3 % below standard.
        {"true airspeed", ISensorData::AIR_SPEED, false, [&] { return m.getTrueAirspeed(); }, 100.7, -1.0, 0.3},
        {"true airspeed", ISensorData::OUTSIDE_TEMPERATURE, false, [&] { return m.getTrueAirspeed(); }, 100.7, -1.0,
         0.3},
        {"true airspeed", ISensorData::OUTSIDE_PRESSURE, false, [&] { return m.getTrueAirspeed(); }, 100.7, -1.0, 0.3},
        // A GNSS target 3000 ft against the own 600 m.
        {"height of a GNSS target", ISensorData::ALTITUDE, false, [&] { return heightOf(3000.0, 1000); }, 314.4, none,
         1e-9},
        // A pressure target at 1000 ft against the own pressure altitude; without a current pressure
        // against the GNSS altitude at standard pressure, or with the altimeter on that pressure
        // against nothing.
        {"height of a pressure target", ISensorData::OUTSIDE_PRESSURE, false, [&] { return heightOf(1000.0, 100000); },
         304.8 - isaAltitudeOf1000hPa, 304.8 - 600.0, 0.5},
        {"height of a pressure target", ISensorData::OUTSIDE_PRESSURE, true, [&] { return heightOf(1000.0, 100000); },
         304.8 - isaAltitudeOf1000hPa, none, 0.5},
        {"track", ISensorData::HEADING, false, [&] { return m.getDesiredTrack(); }, 10.0, 0.0, 0.0},
        {"magnetic track", ISensorData::HEADING, false, [&] { return m.getMagneticTrack(); }, 10.0, 0.0, 0.0},
    };
    const auto expectValue = [](double got, double expected, double tolerance) {
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_NEAR(got, expected, tolerance);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.pressureAltimeter ? ", altimeter on the pressure" : "") +
                     ", silent type " + std::to_string(c.silent));
        m.setForceAltimeterFallback(c.pressureAltimeter);
        sensor->silentTypes = {};
        expectValue(c.read(), c.current, c.tolerance);
        sensor->silentTypes = {c.silent};
        expectValue(c.read(), c.notCurrent, c.tolerance);
    }
}

// A receiver that stops keeps its last fix's time in its record: the time of day is the system
// clock's again once the record is no longer current (the top bar's clock and the ETA would
// stand still).
TEST_F(DerivedValuesTest, UtcTimeFromACurrentFixWithATimeElseFromTheSystemClock) {
    GPS_Data* gps = sensor->add(new GPS_Data());
    gps->hour = 7;
    gps->minute = 8;
    gps->second = 9;
    load();
    rig.clock.setEpochSeconds(0);
    rig.clock.setEpochSeconds(1700000000 - rig.clock.epochSeconds());  // now 2023-11-14 22:13:20 UTC
    int h = 0, m = 0, s = 0;
    rig.manager.getUTCTime(h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{22, 13, 20}));
    gps->timeAvail = true;
    rig.manager.getUTCTime(h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{7, 8, 9}));
    sensor->silent = true;
    rig.frame(11.75);
    rig.manager.getUTCTime(h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{22, 13, 31}));
    sensor->silent = false;
    rig.manager.getUTCTime(h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{7, 8, 9}));
}

// ---- Track and magnetic variation ----

TEST_F(DerivedValuesTest, TrackFollowsTheChosenReferenceOnceTheVariationIsKnown) {
    Heading_Data* heading = sensor->add(new Heading_Data(10.0, 0));
    Position_Data* position = sensor->add(new Position_Data(10.0, 50.0, 0));  // central Germany
    sensor->add(new Altitude_Data(300.0, 0));
    std::map<int, int> defaults = {{ISensorData::HEADING, 1}, {ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}};
    rig.load({sensor}, defaults, "trackMode = Magnetic North");
    SensorManager& m = rig.manager;

    EXPECT_FALSE(m.isMagneticVariationAvailable());
    EXPECT_EQ(m.getDesiredTrack(), 10.0);  // variation not known yet: unchanged
    EXPECT_EQ(m.convertToDesiredReference(350.0, SensorManager::TRUE_NORTH), 350.0);

    rig.frame();
    ASSERT_TRUE(m.isMagneticVariationAvailable());
    const double variation = m.getMagneticVariation();
    // Declination there is a few degrees east in the 2020s.
    EXPECT_GT(variation, 2.0);
    EXPECT_LT(variation, 6.0);
    EXPECT_NEAR(m.getDesiredTrack(), 10.0 - variation, 1e-9);
    EXPECT_NEAR(m.getMagneticTrack(), 10.0 - variation, 1e-9);
    EXPECT_NEAR(m.convertToDesiredReference(350.0, SensorManager::TRUE_NORTH), 350.0 - variation, 1e-9);
    EXPECT_NEAR(m.convertToDesiredReference(1.0, SensorManager::TRUE_NORTH), 361.0 - variation, 1e-9);
    EXPECT_EQ(m.convertToDesiredReference(350.0, SensorManager::MAGNETIC_NORTH), 350.0);

    heading->heading = 359.0;
    EXPECT_NEAR(m.getMagneticTrack(), 359.0 - variation, 1e-9);

    // The variation stays within 1000 m and follows beyond.
    const double before = m.getMagneticVariation();
    position->latitude = 50.0 + 900.0 / 111195.0;
    rig.frame();
    EXPECT_EQ(m.getMagneticVariation(), before);
    position->latitude = 50.0 + 1100.0 / 111195.0;
    rig.frame();
    EXPECT_NE(m.getMagneticVariation(), before);
    EXPECT_NEAR(m.getMagneticVariation(), before, 0.1);
}

TEST_F(DerivedValuesTest, WithoutAHeadingRecordTheTrackIsZeroAndBearingsStay) {
    sensor->supportWithoutRecord(ISensorData::HEADING);
    sensor->add(new Position_Data(10.0, 50.0, 0));
    sensor->add(new Altitude_Data(300.0, 0));
    load();
    rig.frame();
    EXPECT_FALSE(rig.manager.isMagneticVariationAvailable());
    EXPECT_EQ(rig.manager.getDesiredTrack(), 0.0);
    EXPECT_EQ(rig.manager.getMagneticTrack(), 0.0);
    EXPECT_EQ(rig.manager.convertToDesiredReference(350.0, SensorManager::MAGNETIC_NORTH), 350.0);
}

TEST_F(DerivedValuesTest, NoVariationWithoutAnAltitude) {
    sensor->add(new Heading_Data(10.0, 0));
    sensor->add(new Position_Data(10.0, 50.0, 0));
    sensor->supportWithoutRecord(ISensorData::ALTITUDE);
    load();
    rig.frame();
    EXPECT_FALSE(rig.manager.isMagneticVariationAvailable());
    EXPECT_EQ(rig.manager.getMagneticVariation(), 0.0);
}

// The variation is a model value at a place: computed only at a current position (not at one a
// record was left with), and kept, as the variation of the last current place, while none comes.
TEST_F(DerivedValuesTest, TheVariationOnlyAtACurrentPosition) {
    Position_Data* position = sensor->add(new Position_Data(10.0, 50.0, 0));  // central Germany
    sensor->add(new Altitude_Data(300.0, 0));
    sensor->add(new Heading_Data(10.0, 0));
    load();
    SensorManager& m = rig.manager;
    sensor->silentTypes = {ISensorData::POSITION};
    rig.frame();
    EXPECT_FALSE(m.isMagneticVariationAvailable());

    // A receiver without an altitude (RMC alone) has a variation all the same.
    sensor->silentTypes = {ISensorData::ALTITUDE};
    rig.frame();
    ASSERT_TRUE(m.isMagneticVariationAvailable());
    const double here = m.getMagneticVariation();
    EXPECT_GT(here, 2.0);
    EXPECT_LT(here, 6.0);

    // A record left with a place far west (some 15 degrees west there) moves nothing.
    sensor->silentTypes = {ISensorData::POSITION};
    position->longitude = -70.0;
    position->latitude = 45.0;
    rig.frame();
    EXPECT_EQ(m.getMagneticVariation(), here);
    EXPECT_TRUE(m.isMagneticVariationAvailable());
}

// ---- Warning lamp ----

TEST(WarningLamp, TheTapGoesToTheSensorsUpToTheFirstThatHandlesIt) {
    EventLog log;
    ManagerRig rig;
    auto* a = new FakeSensor("A", &log);
    auto* b = new FakeSensor("B", &log);
    auto* c = new FakeSensor("C", &log);
    a->details = "no fix";
    a->warnings[ISensorData::POSITION] = ISensor::MAYBE_WRONG;
    b->handlesLamp = true;
    rig.load({a, b, c}, {{ISensorData::POSITION, 1}, {ISensorData::ALTITUDE, 1}, {ISensorData::GPS, 1}});
    log.clear();

    std::string info = "stale";
    EXPECT_FALSE(rig.manager.OnWarningLampClick(info)) << "B showed its own screen";
    EXPECT_EQ(log, (EventLog{"lamp:A", "lamp:B"}));
    EXPECT_EQ(info, "");

    b->handlesLamp = false;
    log.clear();
    ASSERT_TRUE(rig.manager.OnWarningLampClick(info));
    EXPECT_EQ(log, (EventLog{"lamp:A", "lamp:B", "lamp:C"}));
    // The null sensor (the default of attitude and heading here) is offered the tap but not listed.
    EXPECT_EQ(info,
              "Sensor Details:\n"
              "\nSensor: A\nno fix\nPosition: low accuracy\nAltitude: high accuracy\n"
              "\nSensor: B\n"
              "\nSensor: C\n");  // no details, no line: a "-" read as a stray mark
}

TEST(SensorEvents, ScreenChangeReachesFactoriesAndSensors) {
    EventLog log;
    ManagerRig rig;
    rig.load({new FakeSensor("A", &log)});
    log.clear();
    rig.manager.OnScreenChanged();
    EXPECT_EQ(log, (EventLog{"screen:A"}));
}

// ---- With the application: settings file, messages, units ----

// A Context on the null device in a scratch application folder (settings not loaded), and a
// sensor manager of the test's own on it, with a scratch battery folder.
class ManagerInContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.write("data/3.3_data_created", "");
        const std::string base = app.path() + "/";
        app.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                       "\nTerrain = " + base + "\nVendor = Vantora\n");
        app.write("data/builtInConfig.ini", "autoSensors = 1\n");
        app.write("data/config.ini", "SensorCount = 1\nmajor = 3\nminor = 3\n");
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        context = std::make_unique<AppContext>(device, (app.path() + "/cockpit").c_str(), false);
        context->programStarter = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 0;
        };
        manager = std::make_unique<SensorManager>(context.get(), app / "power_supply");
        registerSensorDataFactories(manager.get());
        manager->addSensorFactory(factory);
    }
    void TearDown() override {
        manager.reset();
        context.reset();
        if (device) device->drop();
    }

    void load(const std::string& text) {
        IniFile ini;
        ini.setFromString(text.c_str());
        manager->loadSensorSettingsFromIni(&ini, false);
    }
    void frame(double seconds) {
        clock.advanceSecs(seconds);
        manager->Update();
    }
    const PanelManager::MessageContent* message(SensorManager::MessageOwner owner) {
        return context->panelManager->getMessage(manager->getMessageOwner(owner));
    }
    std::wstring messageText(SensorManager::MessageOwner owner) {
        const PanelManager::MessageContent* m = message(owner);
        return m ? m->text : L"(none)";
    }

    ManualClock clock{1000000};
    ScopedClock scope{clock};
    TempDir app;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<Context> context;
    std::unique_ptr<SensorManager> manager;
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();
    std::vector<std::vector<std::string>> started;
};

// ---- Forwarders and their sections ----

class ForwarderListTest : public ManagerInContextTest {
protected:
    void SetUp() override {
        ManagerInContextTest::SetUp();
        manager->addSensorForwarderFactory(recorder);
        manager->addSensorForwarderFactory(udp);
    }
    std::string configText() { return TempDir::read(app / "data/config.ini"); }
    IniFile config() { return IniFile(app / "data/config.ini"); }

    EventLog log;
    FakeForwarderFactory* recorder = new FakeForwarderFactory("Flight Recording", false, &log);
    FakeForwarderFactory* udp = new FakeForwarderFactory("UDP", true, &log);
};

TEST_F(ForwarderListTest, AStoringKindGetsTheNextSectionARecorderNone) {
    app.write("data/config.ini",
              "ForwarderCount = 2\nkeep = me\n[F0]\nForwarderFactory = 1\ntarget = a\n"
              "[F1]\nForwarderFactory = 1\ntarget = b\n");
    udp->target = "c";
    manager->addSensorForwarder(1, udp->Create());
    IniFile ini = config();
    EXPECT_EQ(ini.get("", "ForwarderCount"), "3");
    EXPECT_EQ(ini.get("F2", "ForwarderFactory"), "1");
    EXPECT_EQ(ini.get("F2", "ForwarderFactoryName"), "UDP");
    EXPECT_EQ(ini.get("F2", "target"), "c");
    EXPECT_EQ(ini.get("F1", "target"), "b");
    EXPECT_EQ(ini.get("", "keep"), "me");
    ASSERT_EQ(manager->getSensorForwarderCount(), 1);
    EXPECT_EQ(manager->getSensorForwarderSection(0), 2);

    const std::string before = configText();
    manager->addSensorForwarder(0, recorder->Create());
    EXPECT_EQ(configText(), before);
    ASSERT_EQ(manager->getSensorForwarderCount(), 2);
    EXPECT_EQ(manager->getSensorForwarderSection(1), -1);

    // Deleting the recorder does not touch the settings at all.
    std::filesystem::remove(app / "data/config.ini");
    manager->deleteSensorForwarder(1);
    EXPECT_FALSE(std::filesystem::exists(app / "data/config.ini"));
    EXPECT_EQ(log.back(), "deleted:Flight Recording()");
    EXPECT_EQ(manager->getSensorForwarderCount(), 1);
}

TEST_F(ForwarderListTest, DeletingRenumbersTheLaterSectionsAndTheList) {
    load(
        "SensorCount = 1\nForwarderCount = 4\n"
        "[F0]\nForwarderFactory = 1\ntarget = a\n[F1]\nForwarderFactory = 1\ntarget = b\n"
        "[F2]\nForwarderFactory = 1\ntarget = c\n"
        // A section that cannot be restored and one of an unknown kind create nothing.
        "[F3]\nForwarderFactory = 1\n[F4]\nForwarderFactory = 9\ntarget = x\n");
    ASSERT_EQ(manager->getSensorForwarderCount(), 3);
    EXPECT_EQ(manager->getSensorForwarder(2)->getName(), "UDP(c)");
    app.write("data/config.ini",
              "ForwarderCount = 3\n[F0]\nForwarderFactory = 1\ntarget = a\n[F1]\nForwarderFactory = 1\ntarget = b\n"
              "[F2]\nForwarderFactory = 1\ntarget = c\n");

    manager->deleteSensorForwarder(0);
    IniFile ini = config();
    EXPECT_EQ(ini.get("", "ForwarderCount"), "2");
    EXPECT_EQ(ini.get("F0", "target"), "b");
    EXPECT_EQ(ini.get("F1", "target"), "c");
    EXPECT_EQ(ini.get("F2", "target"), "");
    ASSERT_EQ(manager->getSensorForwarderCount(), 2);
    EXPECT_EQ(manager->getSensorForwarder(0)->getName(), "UDP(b)");
    EXPECT_EQ(manager->getSensorForwarderSection(0), 0);
    EXPECT_EQ(manager->getSensorForwarderSection(1), 1);

    manager->deleteSensorForwarder(1);  // the former F2
    ini = config();
    EXPECT_EQ(ini.get("", "ForwarderCount"), "1");
    EXPECT_EQ(ini.get("F0", "target"), "b");
    EXPECT_EQ(ini.get("F1", "target"), "");
    ASSERT_EQ(manager->getSensorForwarderCount(), 1);
    EXPECT_EQ(manager->getSensorForwarder(0)->getName(), "UDP(b)");

    manager->deleteSensorForwarder(5);  // out of range: nothing
    EXPECT_EQ(manager->getSensorForwarderCount(), 1);
}

// ---- Battery ----

class BatteryTest : public ManagerInContextTest {
protected:
    void battery(const std::string& folder, const std::string& capacity, const std::string& status) {
        if (!capacity.empty()) app.write("power_supply/" + folder + "/capacity", capacity);
        if (!status.empty()) app.write("power_supply/" + folder + "/status", status);
    }
};

TEST_F(BatteryTest, WithoutBatteryFilesNothingIsReadOrShown) {
    frame(1.5);
    frame(1.5);
    EXPECT_EQ(manager->getBatteryState(), 0);
    EXPECT_EQ(manager->getBatteryFill(), 0.0);
    EXPECT_EQ(context->panelManager->getMessageCount(), 0u);
    double speed = 0.0;
    EXPECT_FALSE(manager->getBatteryChargeSpeed(speed));
}

TEST_F(BatteryTest, TheFirstFolderWhoseFileOpensIsRead) {
    for (const char* folder : {"BAT0", "BAT1", "CMB1", "CMB0"}) {
        SCOPED_TRACE(folder);
        std::filesystem::remove_all(app / "power_supply");
        battery(folder, "42\n", "Charging\n");
        battery("OTHER", "7\n", "Discharging\n");
        frame(1.1);
        EXPECT_DOUBLE_EQ(manager->getBatteryFill(), 0.42);
        EXPECT_EQ(manager->getBatteryState(), 2);
    }
    // The capacity and status files are searched apart; a line without a number reads 0.
    std::filesystem::remove_all(app / "power_supply");
    battery("BAT0", "", "Discharging\n");
    battery("CMB0", "full\n", "");
    frame(1.1);
    EXPECT_EQ(manager->getBatteryFill(), 0.0);
    EXPECT_EQ(manager->getBatteryState(), 1);
}

TEST_F(BatteryTest, PowerLossAndLowBatteryMessages) {
    const auto power = SensorManager::BATTERY_STATE_MESSAGE;
    const auto low = SensorManager::LOW_BATTERY_MESSAGE;
    battery("BAT1", "60", "Charging");
    frame(0.5);  // read at most once a second: not yet
    EXPECT_EQ(manager->getBatteryState(), 0);
    frame(0.6);
    EXPECT_EQ(manager->getBatteryState(), 2);
    EXPECT_EQ(messageText(power), L"(none)");

    battery("BAT1", "", "Discharging");
    frame(1.1);
    EXPECT_EQ(messageText(power), L"\nExternal power lost.\n");
    EXPECT_EQ(message(power)->colour, PanelManager::RED);
    EXPECT_LT(message(power)->duration, 0);
    const unsigned setAt = message(power)->start;
    frame(1.1);  // still discharging: shown once
    EXPECT_EQ(message(power)->start, setAt);

    battery("BAT1", "", "Not charging");
    frame(1.1);
    EXPECT_EQ(message(power), nullptr);

    battery("BAT1", "15", "Discharging");
    frame(1.1);
    EXPECT_EQ(messageText(low), L"\nLow Battery: 15%\n");
    EXPECT_EQ(message(low)->colour, PanelManager::RED);
    const unsigned lowAt = message(low)->start;
    frame(1.1);  // the same capacity changes nothing
    EXPECT_EQ(message(low)->start, lowAt);
    battery("BAT1", "14", "");
    frame(1.1);
    EXPECT_EQ(messageText(low), L"\nLow Battery: 14%\n");
    battery("BAT1", "16", "");
    frame(1.1);
    EXPECT_EQ(messageText(low), L"\nLow Battery: 14%\n");  // never removed by the manager

    // Discharging: the fill falls, so the charge speed is negative.
    double speed = 0.0;
    ASSERT_TRUE(manager->getBatteryChargeSpeed(speed));
    EXPECT_LT(speed, 0.0);
    EXPECT_NEAR(manager->getLastChargeSpeedMeasurementTime(), getSecs(), 1e-9);
}

TEST_F(BatteryTest, NoLowBatteryMessageWhileTheStatusIsUnknown) {
    battery("BAT0", "5", "");
    frame(1.1);
    EXPECT_DOUBLE_EQ(manager->getBatteryFill(), 0.05);
    EXPECT_EQ(message(SensorManager::LOW_BATTERY_MESSAGE), nullptr);
}

// ---- Traffic warnings ----

class TrafficWarningTest : public ManagerInContextTest {
protected:
    void SetUp() override {
        ManagerInContextTest::SetUp();
        sensor->add(new Position_Data(own.longitude, own.latitude, 0));
        sensor->add(new Altitude_Data(1000.0, 0));
        heading = sensor->add(new Heading_Data(0.0, 0));
        traffic = sensor->add(new Traffic_Data());
        factory->pending.push_back(sensor);
        load(
            "SensorCount = 2\nenableTrafficWarnings = 1\ntrafficWarningAlitude = 10000\nD2 = 1\nD4 = 1\nD5 = 1\n"
            "D15 = 1\n[S1]\nFactoryIndex = 0\n");
        context->unitConverter->defaultUnits[units::ALTITUDE] = 1;  // feet
    }
    // A target at a distance (metres) and true bearing from the own position.
    TrafficElement& target(uint32_t address, double metres, double bearing) {
        TrafficElement& t = traffic->traffic[address];
        t.icaoAddress = address;
        const double north = metres * std::cos(bearing * M_PI / 180.0);
        const double east = metres * std::sin(bearing * M_PI / 180.0);
        t.latitude = own.latitude + north / 111194.93;
        t.longitude = own.longitude + east / (111194.93 * std::cos(own.latitude * M_PI / 180.0));
        return t;
    }
    std::wstring warning() { return messageText(SensorManager::TRAFFIC_MESSAGE); }

    const ChartPosition own{8.5, 47.4};
    FakeSensor* sensor = new FakeSensor("traffic source");
    Traffic_Data* traffic = nullptr;
    Heading_Data* heading = nullptr;
};

TEST_F(TrafficWarningTest, ClassesSourcesAndTheClosestTarget) {
    TrafficElement& near = target(0x3C6544, 0.3 * 1852.0, 90.0);
    near.altitude = (1000.0 + 150.0) / 0.3048;  // 150 m above, geometric
    near.capabilityIndex = 1000;
    near.name = "  DLH4AB ";
    TrafficElement& unknown = traffic->traffic[0x123];  // no position, no altitude
    unknown.icaoAddress = 0x123;
    unknown.capabilityIndex = 8;
    frame(0.1);

    EXPECT_EQ(warning(),
              L"TRAFFIC WARNING:\n<0.5NM +490ft  ADS-B 1x\n<2.0NM Mode-S/C 1x\n"
              L"Closest: Callsign: DLH4AB (3 o'clock)");
    EXPECT_EQ(message(SensorManager::TRAFFIC_MESSAGE)->colour, PanelManager::RED);
    EXPECT_EQ(message(SensorManager::TRAFFIC_MESSAGE)->duration, 5000);
}

TEST_F(TrafficWarningTest, TargetsWithoutPositionAndFlarmTargets) {
    struct Case {
        int capability;
        uint32_t address;
        bool position;
        std::wstring text;
        PanelManager::MESSAGECOLOR colour;
    };
    const std::vector<Case> cases = {
        {9, 0x1, false, L"TRAFFIC WARNING:\n<1.0NM Mode-S/C 1x\nClosest:", PanelManager::YELLOW},
        {10, 0x80000001u, false, L"TRAFFIC WARNING:\n<0.5NM FLARM 1x\nClosest:", PanelManager::RED},
        {100000, 0x80000001u, true, L"TRAFFIC WARNING:\n<2.0NM FLARM 1x\nClosest: (12 o'clock)", PanelManager::GREY},
        {7, 0x1, false, L"(none)", PanelManager::GREY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capability);
        context->panelManager->removeMessage(manager->getMessageOwner(SensorManager::TRAFFIC_MESSAGE));
        traffic->deleteTraffic();
        if (c.position) {
            target(c.address, 1.5 * 1852.0, 0.0);
        } else {
            traffic->traffic[c.address].icaoAddress = c.address;
            traffic->traffic[c.address].capabilityIndex = c.capability;
        }
        frame(0.1);
        EXPECT_EQ(warning(), c.text);
        if (c.text != L"(none)") {
            EXPECT_EQ(message(SensorManager::TRAFFIC_MESSAGE)->colour, c.colour);
        }
    }
}

TEST_F(TrafficWarningTest, ClockPositionAndAltitudeBand) {
    struct Case {
        double bearing;
        double heading;
        const wchar_t* clock;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, L"12"}, {345.0, 0.0, L"12"},  {44.0, 0.0, L"1"},
        {46.0, 0.0, L"2"}, {100.0, 90.0, L"12"}, {180.0, 0.0, L"6"},
    };
    for (const Case& c : cases) {
        traffic->deleteTraffic();
        heading->heading = c.heading;
        TrafficElement& t = target(0x10, 1000.0, c.bearing);
        t.altitude = 1000.0 / 0.3048 - 200.0 / 0.3048;  // 200 m below, pressure altitude
        frame(0.1);
        EXPECT_NE(warning().find(std::wstring(L"(") + c.clock + L" o'clock)"), std::wstring::npos)
            << c.bearing << " " << std::string(warning().begin(), warning().end());
    }
    // The band: a target farther above than the band is left out altogether.
    load("SensorCount = 1\nenableTrafficWarnings = 1\ntrafficWarningAlitude = 500\n");
    manager->unload();
    context->panelManager->removeMessage(manager->getMessageOwner(SensorManager::TRAFFIC_MESSAGE));
    auto* s = new FakeSensor("again");
    s->add(new Position_Data(own.longitude, own.latitude, 0));
    s->add(new Altitude_Data(1000.0, 0));
    Traffic_Data* t = s->add(new Traffic_Data());
    TrafficElement& far = t->traffic[0x20];
    far.icaoAddress = 0x20;
    far.capabilityIndex = 10;
    far.altitude = 1000.0 / 0.3048 + 600.0;  // 600 ft above a 500 ft band
    factory->pending.push_back(s);
    load(
        "SensorCount = 2\nenableTrafficWarnings = 1\ntrafficWarningAlitude = 500\nD4 = 1\nD5 = 1\nD15 = 1\n"
        "[S1]\nFactoryIndex = 0\n");
    // No usable pressure: the target's pressure altitude counts as height above sea level at
    // standard pressure and is compared with the altitude record.
    frame(0.1);
    EXPECT_EQ(warning(), L"(none)");
    far.altitude = 1000.0 / 0.3048 + 400.0;
    frame(0.1);
    EXPECT_EQ(warning(), L"TRAFFIC WARNING:\n<0.5NM +400ft  Mode-S/C 1x\nClosest:");
}

// A near target with a position beside one the receiver only estimated (Mode-S/C at < 1 NM):
// what each record that is not current takes away.
TEST_F(TrafficWarningTest, OnlyCurrentRecordsPlaceTheTargets) {
    struct Case {
        std::set<ISensorData::Type> silent;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {{},
         L"TRAFFIC WARNING:\n<0.5NM +490ft  ADS-B 1x\n<1.0NM Mode-S/C 1x\nClosest: Callsign: NEAR (3 o'clock)"},
        // No own position: the target with a position cannot be placed; the estimate stands.
        {{ISensorData::POSITION}, L"TRAFFIC WARNING:\n<1.0NM Mode-S/C 1x\nClosest:"},
        // No own heading: the direction is left out.
        {{ISensorData::HEADING},
         L"TRAFFIC WARNING:\n<0.5NM +490ft  ADS-B 1x\n<1.0NM Mode-S/C 1x\nClosest: Callsign: NEAR"},
        // No own altitude: the target's height is unknown (not measured against the altitude the
        // record was left with), and it warns without one.
        {{ISensorData::ALTITUDE},
         L"TRAFFIC WARNING:\n<0.5NM ADS-B 1x\n<1.0NM Mode-S/C 1x\nClosest: Callsign: NEAR (3 o'clock)"},
        // A list that is not current warns of nothing.
        {{ISensorData::TRAFFIC}, L"(none)"},
    };
    TrafficElement& near = target(0x3C6544, 0.3 * 1852.0, 90.0);
    near.name = "NEAR";
    near.altitude = (1000.0 + 150.0) / 0.3048;  // 150 m above, geometric
    near.capabilityIndex = 1000;
    TrafficElement& estimated = traffic->traffic[0x123];
    estimated.icaoAddress = 0x123;
    estimated.capabilityIndex = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        context->panelManager->removeMessage(manager->getMessageOwner(SensorManager::TRAFFIC_MESSAGE));
        sensor->silentTypes = c.silent;
        frame(0.1);
        EXPECT_EQ(warning(), c.text);
    }
}

TEST_F(TrafficWarningTest, OffWhenDisabled) {
    target(0x10, 100.0, 0.0);
    load("SensorCount = 1\nenableTrafficWarnings = 0\n");
    frame(0.1);
    EXPECT_EQ(warning(), L"(none)");
}

// ---- Units, shutdown ----

TEST_F(ManagerInContextTest, AltimeterSettingInInchesOfMercury) {
    auto* sensor = new FakeSensor("baro");
    sensor->add(new Pressure_Data(1000.0, false, 0));
    factory->pending.push_back(sensor);
    load("SensorCount = 2\nD11 = 1\n[S1]\nFactoryIndex = 0\n");
    manager->setForceAltimeterFallback(true);
    context->unitConverter->defaultUnits[units::PRESSURE] = 0;
    EXPECT_EQ(manager->getAltimeterSetting(), L"29.92");
    context->unitConverter->defaultUnits[units::PRESSURE] = 1;
    EXPECT_EQ(manager->getAltimeterSetting(), L"1013");
}

TEST_F(ManagerInContextTest, ShutdownTellsTheSensorsThenStartsTheShutdownCommand) {
    EventLog log;
    factory->pending.push_back(new FakeSensor("A", &log));
    load("SensorCount = 2\n[S1]\nFactoryIndex = 0\n");
    log.clear();
    testing::internal::CaptureStdout();
    manager->tryShutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tryShutdown\n");
    EXPECT_EQ(log, (EventLog{"shutdown:A"}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"shutdown", "0"}));
    manager->unload();  // the sensor writes into the log while it is deleted
}

TEST_F(ManagerInContextTest, AutopilotSettingsAreSavedBesideTheOthers) {
    manager->getAutopilotConfig()->set("", "mode", "1");
    ASSERT_TRUE(manager->writeAutopilotConfig());
    EXPECT_EQ(IniFile(app / "data/autopilotConfig.ini").get("", "mode"), "1");
}

}  // namespace
