#include "SensorManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "IConfigOverride.h"
#include "ISensorDataFactory.h"
#include "ISensorDataReceiver.h"
#include "ISensorFactory.h"
#include "SensorData.h"

namespace {

// One row per record type: the factory the application registers, the class and display name
// expected of it.
struct RecordCase {
    ISensorData::Type type;
    std::function<ISensorDataFactory*()> makeFactory;
    const std::type_info& recordClass;
    std::string name;
};

const std::vector<RecordCase>& recordCases() {
    static const std::vector<RecordCase> cases = {
        {ISensorData::GPS, [] { return new SensorDataFactory<GPS_Data>("GPS"); }, typeid(GPS_Data), "GPS"},
        {ISensorData::ATTITUDE, [] { return new SensorDataFactory<Attitude_Data>("Attitude"); }, typeid(Attitude_Data),
         "Attitude"},
        {ISensorData::HEADING, [] { return new SensorDataFactory<Heading_Data>("Heading"); }, typeid(Heading_Data),
         "Heading"},
        {ISensorData::ACCELERATION, [] { return new SensorDataFactory<Acceleration_Data>("Acceleration"); },
         typeid(Acceleration_Data), "Acceleration"},
        {ISensorData::POSITION, [] { return new SensorDataFactory<Position_Data>("Position"); }, typeid(Position_Data),
         "Position"},
        {ISensorData::ALTITUDE, [] { return new SensorDataFactory<Altitude_Data>("Altitude"); }, typeid(Altitude_Data),
         "Altitude"},
        {ISensorData::GROUND_SPEED, [] { return new SensorDataFactory<GroundSpeed_Data>("GroundSpeed"); },
         typeid(GroundSpeed_Data), "GroundSpeed"},
        {ISensorData::VERTICAL_SPEED, [] { return new SensorDataFactory<VerticalSpeed_Data>("VerticalSpeed"); },
         typeid(VerticalSpeed_Data), "VerticalSpeed"},
        {ISensorData::TURN_RATE, [] { return new SensorDataFactory<TurnRate_Data>("TurnRate"); }, typeid(TurnRate_Data),
         "TurnRate"},
        {ISensorData::AIR_SPEED, [] { return new SensorDataFactory<AirSpeed_Data>("AirSpeed"); }, typeid(AirSpeed_Data),
         "AirSpeed"},
        {ISensorData::INSIDE_PRESSURE, [] { return new PressureFactory(true); }, typeid(Pressure_Data),
         "InsidePressure"},
        {ISensorData::OUTSIDE_PRESSURE, [] { return new PressureFactory(false); }, typeid(Pressure_Data),
         "OutsidePressure"},
        {ISensorData::INSIDE_TEMPERATURE, [] { return new TemperatureFactory(true); }, typeid(Temperature_Data),
         "InsideTemperature"},
        {ISensorData::OUTSIDE_TEMPERATURE, [] { return new TemperatureFactory(false); }, typeid(Temperature_Data),
         "OutsideTemperature"},
        {ISensorData::RAW, [] { return new SensorDataFactory<Raw_Data>("Raw"); }, typeid(Raw_Data), "Raw"},
        {ISensorData::TRAFFIC, [] { return new SensorDataFactory<Traffic_Data>("Traffic"); }, typeid(Traffic_Data),
         "Traffic"},
        {ISensorData::LOCALIZER, [] { return new LocGsFactory(true); }, typeid(LocGs_Data), "Localizer"},
        {ISensorData::GLIDESLOPE, [] { return new LocGsFactory(false); }, typeid(LocGs_Data), "Glideslope"},
        {ISensorData::UAT_UPLINK, [] { return new SensorDataFactory<UATUplink_Data>("UAT Uplink"); },
         typeid(UATUplink_Data), "UAT Uplink"},
        {ISensorData::ANGLE_OF_ATTACK, [] { return new SensorDataFactory<AngleOfAttack_Data>("Angle of Attack"); },
         typeid(AngleOfAttack_Data), "Angle of Attack"},
        {ISensorData::EXTENDED_HEADING,
         [] { return new SensorDataFactory<ExtendedHeading_Data>("True and Magnetic Heading"); },
         typeid(ExtendedHeading_Data), "True and Magnetic Heading"},
        {ISensorData::ENGINE, [] { return new SensorDataFactory<Engine_Data>("Engine Data"); }, typeid(Engine_Data),
         "Engine Data"},
        {ISensorData::WIDEBAND, [] { return new SensorDataFactory<Wideband_Data>("Wideband Data"); },
         typeid(Wideband_Data), "Wideband Data"},
    };
    return cases;
}

TEST(SensorRecords, EveryTypeYieldsARecordOfItsClassAndType) {
    SensorManager manager(nullptr);
    for (const RecordCase& c : recordCases()) manager.addSensorDataFactory(c.type, c.makeFactory());

    ASSERT_EQ(recordCases().size(), static_cast<size_t>(ISensorData::TYPE_COUNT));
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(manager.getSensorDataFactory(c.type), nullptr);
        EXPECT_EQ(manager.getSensorDataFactory(c.type)->getName(), c.name);
        std::unique_ptr<ISensorData> record(manager.createSensorData(c.type));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getType(), c.type);
        EXPECT_TRUE(typeid(*record) == c.recordClass) << typeid(*record).name();
    }
}

TEST(SensorRecords, FactoryRecordsHoldZeroWhileDefaultRecordsHoldNotAvailable) {
    std::unique_ptr<ISensorData> pressure(PressureFactory(false).Create());
    const auto& p = dynamic_cast<const Pressure_Data&>(*pressure);
    EXPECT_EQ(p.pressure, 0.0);
    EXPECT_EQ(p.timeStamp, 0u);
    EXPECT_FALSE(p.inside);

    std::unique_ptr<ISensorData> temperature(TemperatureFactory(true).Create());
    const auto& t = dynamic_cast<const Temperature_Data&>(*temperature);
    EXPECT_EQ(t.temperature, 0.0);
    EXPECT_EQ(t.timeStamp, 0u);
    EXPECT_TRUE(t.inside);

    EXPECT_EQ(Pressure_Data().pressure, -300.0);
    EXPECT_EQ(Temperature_Data().temperature, -300.0);
}

TEST(SensorRecords, MissingOrOutOfRangeTypeGivesNoRecord) {
    SensorManager manager(nullptr);
    EXPECT_EQ(manager.createSensorData(ISensorData::GPS), nullptr);
    // Refused and freed: the leak checker would report it otherwise.
    manager.addSensorDataFactory(static_cast<ISensorData::Type>(23), new PressureFactory(true));
    manager.addSensorDataFactory(static_cast<ISensorData::Type>(-1), new PressureFactory(true));
    EXPECT_EQ(manager.getSensorDataFactory(static_cast<ISensorData::Type>(23)), nullptr);
    EXPECT_EQ(manager.createSensorData(static_cast<ISensorData::Type>(-1)), nullptr);
}

// Counts its own deletions, so ownership shows.
class CountedSensorFactory : public NoSetupGUISensorFactory {
public:
    CountedSensorFactory(std::string name, int* deleted) : NoSetupGUISensorFactory(std::move(name), {}), deleted(deleted) {}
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

}  // namespace
