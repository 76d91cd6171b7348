// The autopilot output base: scheduling of the seven sentences, the settings in
// "data/autopilotConfig.ini" and their form, the GPS-valid flag, and the whole road from the
// default sensors and the flight plan through a serial line (a socat pseudo-terminal pair) to an
// independent NMEA parser (python3-nmea2).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sensors/ASensorWithAutopilot.h"
#include "fusion/Altitude_Data.h"
#include "sensors/AutopilotSentences.h"
#include "gui/CommonIniEditor.h"
#include "app/AppContext.h"
#include "FakeSensors.h"
#include "fusion/GPS_Data.h"
#include "common/Geoid.h"
#include "fusion/GroundSpeed_Data.h"
#include "procedures/IProcedure.h"
#include "sensors/ISensorDataFactory.h"
#include "gui/IniEditorGUIElement.h"
#include "common/IniFile.h"
#include "procedures/ProcedureManager.h"
#include "PtyPair.h"
#include "sensors/SensorManager.h"
#include "common/Serial.h"
#include "TempDir.h"
#include "fusion/VerticalSpeed_Data.h"
#include "common/timing.h"


namespace {

using autopilot::voidGPAPB;
using autopilot::voidGPRMB;
using autopilot::voidGPRMC;
using autopilot::voidGPXTE;
using autopilot::voidPGRMH;

// An autopilot sensor whose link is a string, or a serial line when one is open.
class TestAutopilotSensor : public ASensorWithAutopilot {
public:
    // With periodOverride left at -1 the slots keep the default period of 1 s. The tests that pass
    // 0.25 find that value as the default of all seven slots. The text in end closes each sentence
    // that is built.
    TestAutopilotSensor(Context* context, ISensorFactory* factory, double periodOverride = -1, std::string end = "\r\n")
        : ASensorWithAutopilot(context, factory, std::move(end), periodOverride) {}

    std::string getName() override { return "autopilot"; }
    // The sensor offers no data of its own, so these overrides only satisfy the interface.
    // Whatever the sentences report has to come from the context's default sensors and its flight
    // plan.
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type) override { return false; }
    ISensorData* getData(ISensorData::Type) override { return nullptr; }
    bool isDataTypeSupported(ISensorData::Type) override { return false; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    WarningLevel getWarning(ISensorData::Type) override { return WRONG; }

    // updateAutopilotPackages() calls this once per update in which at least one slot was due, not
    // once per sentence. With collect left off the text stays in the slots, where a test can look
    // at each one through pending().
    void handleAutopilotPackages() override {
        ++handled;
        if (collect) {
            // accumulateData() joins the slots and empties them, so the text is taken once into a
            // local and used for both the record and the serial line. A second call here would
            // return an empty string.
            const std::string text = accumulateData();
            sent += text;
            if (line) line->send(text.data(), static_cast<int>(text.size()));
        }
    }

    // The reference lets a test change enabled, sendPeriod and lastSendTime in place. The index is
    // one of the base's slot constants, from 0 up to SENTENCE_COUNT - 1, and is not checked.
    SentenceSchedule& schedule(int slot) { return schedules[slot]; }
    // This gives the text waiting in one slot, line end included. Writing to it plants text as if
    // an earlier update had built it.
    std::string& pending(int slot) { return (*pendingSentences)[slot]; }
    void setAvailable(int slot, bool available) { sentenceAvailable[slot] = available; }

    int handled = 0;
    bool collect = false;
    std::string sent;
    // The pointer is borrowed and may stay null. A Serial set here has to outlive the sensor's
    // last update, so the serial test declares its line before the sensor.
    Serial* line = nullptr;
};

// This is what one full round gives when nothing is known. GPGGA and PGRMZ have no invalid form
// and leave their slots empty, so five sentences appear instead of seven, each closed by end.
std::string voids(const std::string& end) {
    return voidGPRMC + end + voidGPRMB + end + voidGPXTE + end + voidGPAPB + end + voidPGRMH + end;
}

// ---- Scheduling, without an application: every builder then falls back to its invalid form ----

class AutopilotScheduleTest : public ::testing::Test {
protected:
    // The order of the members matters: the clock must exist before ScopedClock takes it, and both
    // must be in place before the sensor is built. Destruction runs the other way round.
    ManualClock clock{1000000};  // 1 s
    ScopedClock scoped{clock};
    TestAutopilotSensor sensor{nullptr, nullptr};
};

TEST_F(AutopilotScheduleTest, EachSlotIsBuiltOnceItsPeriodHasPassed) {
    sensor.updateAutopilotPackages();  // 1.0 s is not later than 0 + 1 s
    EXPECT_EQ(sensor.handled, 0);
    clock.advanceSecs(0.5);
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.handled, 1);
    EXPECT_EQ(sensor.accumulateData(), voids("\r\n"));  // slot order; GPGGA and PGRMZ build nothing
    // Collecting cleared the slots, so the same sentences cannot go out twice.
    EXPECT_EQ(sensor.accumulateData(), "");

    clock.advanceSecs(1.0);  // 2.5 is not later than 1.5 + 1
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.handled, 1);
    // At 2.51 s the limit of 2.5 s is passed. The limit counts from the actual build at 1.5 s, not
    // from a fixed one second grid.
    clock.advanceSecs(0.01);
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.handled, 2);
    EXPECT_EQ(sensor.accumulateData(), voids("\r\n"));
}

// A period of 0 asks for a time later than the last build, so it needs the clock to move. A period
// of -5 asks for a time later than five seconds before the last build, which holds even when the
// clock stands still.
TEST_F(AutopilotScheduleTest, ZeroAndNegativePeriodsBuildOnEveryAdvancingUpdate) {
    for (int slot = 0; slot < ASensorWithAutopilot::SENTENCE_COUNT; ++slot) sensor.schedule(slot).enabled = false;
    // The braces hold enabled, sendPeriod and lastSendTime. The last is 0, so both slots are due
    // at the first update.
    sensor.schedule(ASensorWithAutopilot::GPXTE) = {true, 0.0, 0.0};
    sensor.schedule(ASensorWithAutopilot::GPAPB) = {true, -5.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        clock.advanceMicroSecs(1);
        sensor.updateAutopilotPackages();
        EXPECT_EQ(sensor.accumulateData(), voidGPXTE + "\r\n" + voidGPAPB + "\r\n");
    }
    // The count is checked before the update with the standing clock below, which hands over once
    // more for GPAPB.
    EXPECT_EQ(sensor.handled, 3);
    sensor.updateAutopilotPackages();  // the clock stood still: no zero-period build
    EXPECT_EQ(sensor.accumulateData(), voidGPAPB + "\r\n");
}

// A disabled or unavailable slot is passed over without being cleared, so text already waiting
// there is still sent with the next collection. A slot that is due has its text replaced, not
// extended, so a slow reader gets the newest sentence instead of a backlog.
TEST_F(AutopilotScheduleTest, PendingTextStaysUntilCollectedOrReplaced) {
    sensor.pending(ASensorWithAutopilot::GPRMC) = "kept-disabled;";
    sensor.pending(ASensorWithAutopilot::GPRMB) = "kept-unavailable;";
    sensor.pending(ASensorWithAutopilot::GPXTE) = "replaced;";
    sensor.schedule(ASensorWithAutopilot::GPRMC).enabled = false;
    // Availability is separate from the enabled flag that the settings control: either one being
    // false is enough to keep the slot from being built.
    sensor.setAvailable(ASensorWithAutopilot::GPRMB, false);
    clock.advanceSecs(1.0);
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMC), "kept-disabled;");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMB), "kept-unavailable;");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPXTE), voidGPXTE + "\r\n");
    EXPECT_EQ(sensor.accumulateData(),
              "kept-disabled;kept-unavailable;" + voidGPXTE + "\r\n" + voidGPAPB + "\r\n" + voidPGRMH + "\r\n");
}

// The hand-over depends on a slot having been due, not on text having been made. Without a fix
// GPGGA and PGRMZ build empty strings, so an implementation of handleAutopilotPackages() must cope
// with nothing to send.
TEST_F(AutopilotScheduleTest, AnEmptyBuildStillHandsOver) {
    for (int slot = 0; slot < ASensorWithAutopilot::SENTENCE_COUNT; ++slot) sensor.schedule(slot).enabled = false;
    sensor.schedule(ASensorWithAutopilot::GPGGA).enabled = true;
    sensor.schedule(ASensorWithAutopilot::PGRMZ).enabled = true;
    clock.advanceSecs(1.0);
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.handled, 1);
    EXPECT_EQ(sensor.accumulateData(), "");
}

TEST_F(AutopilotScheduleTest, AnOverriddenDefaultPeriodGivesFourBuildsASecond) {
    TestAutopilotSensor quick(nullptr, nullptr, 0.25, "\n");
    for (int slot = 0; slot < ASensorWithAutopilot::SENTENCE_COUNT; ++slot) {
        EXPECT_EQ(quick.getSchedule(slot).sendPeriod, 0.25);
        EXPECT_EQ(quick.getDefaultSendPeriodText(slot), "0.25");
    }
    // The hundred updates run from 1.00 s to 1.99 s. The first one builds, and the strict
    // comparison moves each later build one step past its quarter second: 1.00, 1.26, 1.52 and
    // 1.78 s. The next would need a time after 2.03 s, so the count is four.
    for (int step = 0; step < 100; ++step) {
        quick.updateAutopilotPackages();
        clock.advanceMilliSecs(10);
    }
    EXPECT_EQ(quick.handled, 4);
    // The overridden period also has to reach the form as its default value, otherwise a user who
    // confirms the form unchanged would save 1 s instead.
    EXPECT_NE(quick.getSettingsGUICode().find(L"GPRMC.sendPeriod,GPRMC send period [s]:,0.25,DOUBLE;"),
              std::wstring::npos);
}

// Each of the seven slots gives two records, the switch at 2 * slot and the period at 2 * slot +
// 1, and the course format follows at index 14. Other tests reach the GPRMC period as element 1,
// so a change of this order breaks them too.
TEST(AutopilotSettingsForm, FifteenRecordsInSlotOrder) {
    TestAutopilotSensor sensor(nullptr, nullptr);
    const std::wstring code = sensor.getSettingsGUICode();
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(code.rfind(L"GPRMC.enabled,Send GPRMC,1,BOOLEAN;GPRMC.sendPeriod,GPRMC send period [s]:,1,DOUBLE;", 0),
              0u);
    // The form's own parser splits the text, which proves that the names and labels contain no
    // separator that would shift the fields.
    const std::vector<CommonIniEditor::Record> records = CommonIniEditor::parseSpec(code);
    ASSERT_EQ(records.size(), 15u);
    for (int slot = 0; slot < ASensorWithAutopilot::SENTENCE_COUNT; ++slot) {
        const std::string name = ASensorWithAutopilot::autopilotPackageNames[slot];
        EXPECT_EQ(records[2 * slot].key, name + ".enabled");
        EXPECT_EQ(records[2 * slot].type, CommonIniEditor::BOOLEAN);
        EXPECT_EQ(records[2 * slot + 1].key, name + ".sendPeriod");
        EXPECT_EQ(records[2 * slot + 1].type, CommonIniEditor::DOUBLE);
        EXPECT_EQ(records[2 * slot + 1].defaultValue, "1");
    }
    EXPECT_EQ(records[14].key, "useNonIntegerCourseValues");
    EXPECT_EQ(records[14].type, CommonIniEditor::BOOLEAN);
}

// ---- In the application: settings file, GPS-valid flag, the road to the autopilot ----

class GuidedProcedure : public IProcedure {
public:
    // The procedure calculates nothing and never asks to be left, so the guidance values that
    // addProcedure() writes into it stay as they are.
    GuidedProcedure() : IProcedure(nullptr) {}
    bool shallSwitchToNextProc() override { return false; }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "guided"; }
    int getType() override { return 1; }
};

class AutopilotInContextTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown()
    // still runs. Files and sensors are therefore set up in the order in which later steps depend
    // on them.
    void SetUp() override {
        app.write("data/3.3_data_created", "");
        const std::string base = app.path() + "/";
        app.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                       "\nTerrain = " + base + "\nVendor = Vantora\n");
        app.write("data/builtInConfig.ini", "autoSensors = 1\n");
        app.write("data/config.ini", "SensorCount = 1\nmajor = 3\nminor = 3\n");
        // The section names match the names of the factories boxA and boxB, and boxC has no
        // section on purpose. The values abc and xyz are there to show what a switch and a period
        // become when the text is not a number.
        app.write("data/autopilotConfig.ini",
                  "[Box A]\nGPRMB.enabled = 0\nGPXTE.sendPeriod = 2.5\nGPGGA.enabled = abc\n"
                  "PGRMZ.sendPeriod = xyz\nuseNonIntegerCourseValues = 0\n"
                  "[Box B]\nuseNonIntegerCourseValues = 1\n");
        irr::SIrrlichtCreationParameters params;
        // The null driver draws nothing, yet the device still has a GUI environment, and the
        // settings forms are opened and found in it.
        params.DriverType = irr::video::EDT_NULL;
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        // The context gets a program path inside the temporary directory, and the settings are
        // then read from and saved to the data directory beside it. The test thus works on its own
        // autopilotConfig.ini.
        context = std::make_unique<AppContext>(device, (app.path() + "/cockpit").c_str(), false);
        manager = context->sensorManager;
        ASSERT_NE(manager, nullptr);
        registerSensorDataFactories(manager);
        manager->addSensorFactory(sources);

        // The pointer is kept so that a test can change the flags of the very record the sentences
        // are built from.
        gps = source->add(new GPS_Data());
        gps->hour = 9;
        gps->minute = 8;
        gps->second = 7;
        gps->millisecond = 600;
        gps->latitude = -33.8568;
        gps->longitude = 151.2153;
        gps->altitude = 120.5;
        gps->satellites = 11;
        gps->hdop = 1.3;
        gps->fixType = 3;
        gps->day = 1;
        gps->month = 2;
        // The year has two digits here and four in the fixture of the sentence tests. Both must
        // come out as 26 in the date field.
        gps->year = 26;
        gps->groundSpeed = 98.7;
        gps->groundTrack = 45.6;
        gps->timeAvail = gps->positionAvail = gps->altitudeAvail = gps->dopAvail = gps->dateAvail = gps->speedAvail =
            gps->trackAvail = true;
        // The speed of the fix and this record are separate sources: GPRMC takes the speed from
        // the fix, while GPRMB and PGRMH need this record. The cases of the GPS-valid test can
        // therefore fail one without the other.
        source->add(new GroundSpeed_Data(98.7, 0));
        source->add(new VerticalSpeed_Data(-2.54, 0));
        source->add(new Altitude_Data(121.92, 0));  // 400 ft
        // The sensor has to be waiting in the factory before the settings are loaded, because
        // loading is what makes the manager ask the factory for it.
        sources->pending.push_back(source);
        IniFile setup;
        setup.setFromString("SensorCount = 2\nD0 = 1\nD4 = 1\nD5 = 1\nD6 = 1\nD7 = 1\n[S1]\nFactoryIndex = 0\n");
        manager->loadSensorSettingsFromIni(&setup, false);
        // Without this default the sentences would all take their invalid or empty form, and the
        // tests would fail far away from the cause.
        ASSERT_EQ(manager->getDefaultSensor(ISensorData::GPS), source);
    }
    // The context was built on the device and has to go first. The device is null when its
    // creation failed in SetUp(), hence the check before the reference is dropped.
    void TearDown() override {
        context.reset();
        if (device) device->drop();
    }

    void addProcedure() {
        auto* p = new GuidedProcedure();
        // Guidance is given only after a frame that had a usable position (the GPS fix).
        context->procedureManager->addProcedure(p);
        // This frame sees the fix set up in SetUp(), which gives the manager its usable position.
        // Without it the sentences would stay in their invalid form despite the procedure.
        context->procedureManager->Update(false);
        // The guidance is written after the update, so nothing worked out during that frame can
        // replace it. A distance of 0.2 with courseIsRight false must read as 0.20 and L in the
        // sentences.
        p->crossTrackDistance = 0.2;
        p->courseIsRight = false;
        p->steerTargetPosition.longitude = 151.18;
        p->steerTargetPosition.latitude = -33.94;
        // The bearing differs from the two 195 degree values below so that swapped fields show up:
        // GPRMB must carry 200.0, and GPAPB 195.0 first and 200.0 after the target name.
        p->bearing = 200.0;
        p->steerTargetBearing = 195.0;
        p->steerTargetCourse = 195.0;
        p->steerTargetAltitude = 1500.0;
        p->altitudeError = 35.0;
    }

    // The clock starts at 5 s, well past the first period, and it is declared before the context
    // so that it outlives everything that asks for the time.
    ManualClock clock{5000000};
    ScopedClock scoped{clock};
    TempDir app;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<Context> context;
    SensorManager* manager = nullptr;
    ScriptedSensorFactory* sources = new ScriptedSensorFactory("source");
    FakeSensor* source = new FakeSensor("source");
    GPS_Data* gps = nullptr;
    // These three factories are not registered with the manager. They lend their names to the
    // sensors under test, and the name selects the section in the settings file.
    ScriptedSensorFactory boxA{"Box A"};
    ScriptedSensorFactory boxB{"Box B"};
    ScriptedSensorFactory boxC{"Box C"};
};

// Keys that are missing in an existing section take their defaults one by one, so GPRMC in Box A
// is on with 1 s. The unreadable period of PGRMZ becomes 0, not the default, which means a build
// at every update that finds the clock advanced.
TEST_F(AutopilotInContextTest, SettingsComeFromTheFactorysSection) {
    TestAutopilotSensor a(context.get(), &boxA);
    const struct {
        int slot;
        bool enabled;
        double period;
    } expected[] = {
        {ASensorWithAutopilot::GPRMC, true, 1.0}, {ASensorWithAutopilot::GPRMB, false, 1.0},
        {ASensorWithAutopilot::GPXTE, true, 2.5}, {ASensorWithAutopilot::GPGGA, false, 1.0},  // not a number: off
        {ASensorWithAutopilot::GPAPB, true, 1.0}, {ASensorWithAutopilot::PGRMZ, true, 0.0},   // not a number: 0
        {ASensorWithAutopilot::PGRMH, true, 1.0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(a.getSchedule(e.slot).enabled, e.enabled) << e.slot;
        EXPECT_EQ(a.getSchedule(e.slot).sendPeriod, e.period) << e.slot;
    }
    EXPECT_EQ(a.getAutopilotConfigSection(), "Box A");
    // A section that does not exist gives the defaults.
    TestAutopilotSensor c(context.get(), &boxC, 0.25);
    for (int slot = 0; slot < ASensorWithAutopilot::SENTENCE_COUNT; ++slot) {
        EXPECT_TRUE(c.getSchedule(slot).enabled);
        EXPECT_EQ(c.getSchedule(slot).sendPeriod, 0.25);
    }
}

// The course format is one setting for the whole process, not one per sensor. Building a sensor
// reads its section, so b changes the format for a, and reading a again changes it back for b.
TEST_F(AutopilotInContextTest, TheSensorThatReadsLastSetsTheCourseFormatForAll) {
    addProcedure();
    TestAutopilotSensor a(context.get(), &boxA);
    EXPECT_FALSE(autopilot::getUseNonIntegerCourseValues());
    TestAutopilotSensor b(context.get(), &boxB);
    EXPECT_TRUE(autopilot::getUseNonIntegerCourseValues());
    a.readAutopilotConfig();
    EXPECT_FALSE(autopilot::getUseNonIntegerCourseValues());
    clock.advanceSecs(1.0);
    b.updateAutopilotPackages();
    // Box B asks for decimals, but the last read was that of Box A, so b writes the bearing 195
    // without them.
    EXPECT_NE(b.pending(ASensorWithAutopilot::GPAPB).find(",195,T,"), std::string::npos)
        << b.pending(ASensorWithAutopilot::GPAPB);
    // Reading Box B last sets the shared format back to decimals. Otherwise a later test in the
    // same process could inherit the whole numbers.
    b.readAutopilotConfig();
}

// The flag and the sentences read the records only while they are current: a record keeps its
// last values, flags and all, after its source stopped bringing them.
TEST_F(AutopilotInContextTest, GpsValidFlagFollowsTheDefaultGpsSensor) {
    // One sensor and one source serve all cases, so each case has to set every value it depends
    // on, including those that are good.
    addProcedure();
    using T = ISensorData;
    const struct {
        const char* what;
        ISensor::WarningLevel gpsWarning, groundSpeedWarning;
        bool positionAvail, altitudeAvail;
        std::set<ISensorData::Type> notCurrent;
        bool rmcValid, ggaValid, rmbValid;
    } cases[] = {
        {"good", ISensor::GOOD, ISensor::GOOD, true, true, {}, true, true, true},
        {"maybe wrong", ISensor::MAYBE_WRONG, ISensor::GOOD, true, true, {}, true, true, true},
        {"wrong", ISensor::WRONG, ISensor::GOOD, true, true, {}, false, false, false},
        {"no position", ISensor::GOOD, ISensor::GOOD, false, true, {}, false, false, false},
        {"no altitude", ISensor::GOOD, ISensor::GOOD, true, false, {}, false, false, false},
        {"ground speed wrong", ISensor::GOOD, ISensor::WRONG, true, true, {}, true, true, false},
        {"fix not current", ISensor::GOOD, ISensor::GOOD, true, true, {T::GPS}, false, false, false},
        {"altitude not current", ISensor::GOOD, ISensor::GOOD, true, true, {T::ALTITUDE}, false, false, false},
        // The RMCs stopped, the GGAs go on: the fix's speed and track are the last RMC's.
        {"ground speed not current", ISensor::GOOD, ISensor::GOOD, true, true, {T::GROUND_SPEED}, false, true, false},
    };
    // boxC has no section, so all seven sentences are on with a period of 1 s whatever the other
    // sections say.
    TestAutopilotSensor sensor(context.get(), &boxC);
    for (const auto& c : cases) {
        source->warnings[ISensorData::GPS] = c.gpsWarning;
        source->warnings[ISensorData::GROUND_SPEED] = c.groundSpeedWarning;
        // The records keep their values and flags and merely stop counting as current, which
        // separates staleness from the flags set below.
        source->silentTypes = c.notCurrent;
        gps->positionAvail = c.positionAvail;
        gps->altitudeAvail = c.altitudeAvail;
        // A step of 1.5 s makes all slots due again. With less than the period the text of the
        // previous case would still be waiting and would be judged instead.
        clock.advanceSecs(1.5);
        sensor.updateAutopilotPackages();
        // Valid means different from the invalid form, line end included. GPGGA and PGRMZ have no
        // such form, so for them an empty slot is the sign of missing data.
        EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMC) != voidGPRMC + "\r\n", c.rmcValid) << c.what;
        EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMB) != voidGPRMB + "\r\n", c.rmbValid) << c.what;
        EXPECT_EQ(!sensor.pending(ASensorWithAutopilot::GPGGA).empty(), c.ggaValid) << c.what;
        EXPECT_EQ(!sensor.pending(ASensorWithAutopilot::PGRMZ).empty(), c.ggaValid) << c.what;
    }
}

// The fix alone is enough for GPRMC, while the four guidance sentences need a procedure. In the
// position, 0.8568 degrees are 51.4080 minutes and 0.2153 degrees are 12.9180 minutes, and the
// signs turn into S and E.
TEST_F(AutopilotInContextTest, NoFlightPlanGivesTheInvalidGuidanceSentences) {
    TestAutopilotSensor sensor(context.get(), &boxC);
    clock.advanceSecs(1.5);
    sensor.updateAutopilotPackages();
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMB), voidGPRMB + "\r\n");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPXTE), voidGPXTE + "\r\n");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPAPB), voidGPAPB + "\r\n");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::PGRMH), voidPGRMH + "\r\n");
    EXPECT_EQ(sensor.pending(ASensorWithAutopilot::GPRMC).rfind("$GPRMC,090807.60,A,3351.4080,S,15112.9180,E,", 0), 0u);
    EXPECT_EQ(context->procedureManager->getCurrentProcedureTargetName(), "---");
    addProcedure();
    // A procedure that brings no target name still gets a placeholder, so the name field in the
    // guidance sentences is not left empty.
    EXPECT_EQ(context->procedureManager->getCurrentProcedureTargetName(), "USER-WPT");
}

// The form opened over the root element, found again for the test.
IniEditorGUIElement* openForm(irr::IrrlichtDevice* device) {
    // Only direct children of the root are searched and the first form wins, so a test must not
    // have two forms open. A null result means that no form was opened.
    const auto& children = device->getGUIEnvironment()->getRootGUIElement()->getChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
        if (auto* form = dynamic_cast<IniEditorGUIElement*>(*it)) return form;
    return nullptr;
}

// The form tells its buttons apart by the caller of the event. The tests pass the event straight
// to OnEvent(), so no mouse position or device loop is involved.
irr::SEvent clickOn(irr::gui::IGUIElement* button) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = button;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    return event;
}

TEST_F(AutopilotInContextTest, ConfirmedSettingsTakeEffectAndAreSaved) {
    TestAutopilotSensor sensor(context.get(), &boxA);
    // The value 42 is a marker. Confirming the form reads the settings again, which resets the
    // last send time to 0, and that is how the test sees the second read.
    sensor.schedule(ASensorWithAutopilot::GPRMC).lastSendTime = 42.0;
    int accepted = 0;
    int cancelled = 0;
    sensor.editAutopilotSettings([&] { ++accepted; }, [&] { ++cancelled; });
    IniEditorGUIElement* element = openForm(device);
    ASSERT_NE(element, nullptr);
    CommonIniEditor* form = element->getForm();
    ASSERT_EQ(form->getRecordCount(), 15);
    ASSERT_NE(form->getElement(1), nullptr);
    // Element 1 belongs to record 1, the send period of slot 0. Box A does not set it, so the form
    // starts from the default.
    form->getElement(1)->setText(L"5");  // GPRMC send period
    element->OnEvent(clickOn(form->getOkButton()));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(sensor.getSchedule(ASensorWithAutopilot::GPRMC).sendPeriod, 5.0);
    EXPECT_EQ(sensor.getSchedule(ASensorWithAutopilot::GPRMC).lastSendTime, 0.0);  // read again
    // The file is opened after the click, so these checks see what was really written. The
    // untouched 2.5 and the other section must survive, as saving one sensor's form may not drop
    // anything else.
    const IniFile saved(app / "data/autopilotConfig.ini");
    EXPECT_EQ(saved.get("Box A", "GPRMC.sendPeriod"), "5");
    EXPECT_EQ(saved.get("Box A", "GPXTE.sendPeriod"), "2.5");
    EXPECT_EQ(saved.get("Box B", "useNonIntegerCourseValues"), "1");
}

TEST_F(AutopilotInContextTest, CancelledSettingsChangeNothing) {
    // The whole text is kept for comparison, so even a rewrite with the same values in another
    // layout would count as a change.
    const std::string before = TempDir::read(app / "data/autopilotConfig.ini");
    TestAutopilotSensor sensor(context.get(), &boxA);
    int accepted = 0;
    int cancelled = 0;
    sensor.editAutopilotSettings([&] { ++accepted; }, [&] { ++cancelled; });
    IniEditorGUIElement* element = openForm(device);
    ASSERT_NE(element, nullptr);
    element->getForm()->getElement(1)->setText(L"5");
    element->OnEvent(clickOn(element->getForm()->getCancelButton()));
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(sensor.getSchedule(ASensorWithAutopilot::GPRMC).sendPeriod, 1.0);
    EXPECT_EQ(TempDir::read(app / "data/autopilotConfig.ini"), before);
}

TEST_F(AutopilotInContextTest, AFormOutlivingItsSensorStillSaves) {
    // The counter stands outside the block because the callback holds a reference to it and runs
    // after the block has ended.
    int accepted = 0;
    {
        TestAutopilotSensor sensor(context.get(), &boxA);
        // The sensor dies at the end of this block while its form stays in the GUI tree. The later
        // click must save the file and report the acceptance without touching the sensor.
        sensor.editAutopilotSettings([&] { ++accepted; }, [] {});
    }
    IniEditorGUIElement* element = openForm(device);
    ASSERT_NE(element, nullptr);
    element->getForm()->getElement(1)->setText(L"7");
    element->OnEvent(clickOn(element->getForm()->getOkButton()));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(IniFile(app / "data/autopilotConfig.ini").get("Box A", "GPRMC.sendPeriod"), "7");
}

// ---- Through a serial line to an independent parser ----

bool nmeaParserAvailable() {
    // The interpreter is checked first and called by its full path, the same one that
    // parseWithReference() uses. A successful import here therefore speaks for the later run as
    // well.
    return access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import pynmea2' >/dev/null 2>&1") == 0;
}

// Reads from the far end until `lines` line ends arrived or two seconds passed.
std::string readLines(const std::string& path, int lines) {
    // O_NONBLOCK keeps a read from hanging past the deadline, and O_NOCTTY keeps the line from
    // becoming the controlling terminal of the test process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "";
    termios raw{};
    if (tcgetattr(fd, &raw) == 0) {
        // Without raw mode the terminal layer could turn each carriage return into a line feed and
        // echo the text back. The line count and the comparison with the sent text would then both
        // be wrong.
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
    }
    std::string text;
    // The deadline uses real time, because the manual clock of the fixture does not move while
    // bytes travel through the line.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        int seen = 0;
        for (char c : text) seen += c == '\n';
        if (seen >= lines) break;
        pollfd p{fd, POLLIN, 0};
        // The wait is at most 50 ms, so the deadline is looked at again even when nothing arrives.
        // A timeout and an interrupted poll are both just tried again.
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // After a timeout this is whatever had arrived by then, and the caller's comparison reports
    // the shortfall.
    return text;
}

// Each sentence parsed with its checksum checked, one output line per sentence: the identifier,
// the fields, and for fixes the values the parser derives (tab separated).
const char* const parserProgram = R"(
import sys, pynmea2
raw = open(sys.argv[1], "rb").read().decode("ascii")
for line in raw.split("\r\n")[:-1]:
    m = pynmea2.parse(line, check=True)
    out = [line[1:6]] + list(m.data)
    if line[3:6] in ("RMC", "GGA"):
        out += ["lat=%.7f" % m.latitude, "lon=%.7f" % m.longitude, "time=" + m.timestamp.isoformat()]
    if line[3:6] == "RMC":
        out += ["date=" + m.datestamp.isoformat(), "speed=%.1f" % m.spd_over_grnd, "track=%.1f" % m.true_course]
    if line[3:6] == "GGA":
        out += ["alt=%.1f" % m.altitude, "sep=%.1f" % float(m.geo_sep), "sats=%d" % int(m.num_sats)]
    print("\t".join(out))
)";

std::map<std::string, std::vector<std::string>> parseWithReference(const std::string& file, std::string& log) {
    // The program stands between single quotes for the shell, so it must not contain one itself.
    // Error output is merged into the log, so a Python traceback appears in the failure message.
    const std::string command = "/usr/bin/python3 -c '" + std::string(parserProgram) + "' " + file + " 2>&1";
    std::map<std::string, std::vector<std::string>> parsed;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return parsed;
    char buffer[1024];
    while (fgets(buffer, sizeof buffer, pipe)) log += buffer;
    const int status = pclose(pipe);
    // This is the raw wait status from pclose(), not the plain exit code: an exit code of 1 shows
    // as 256 on Linux.
    if (status != 0) log += "\n(exit status " + std::to_string(status) + ")";
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (std::getline(in, field, '\t')) fields.push_back(field);
        // Lines without a tab, such as the text of a traceback, are left out. An identifier that
        // comes twice replaces its earlier entry, so seven entries in the map mean seven different
        // sentences.
        if (fields.size() > 1) parsed[fields[0]] = std::vector<std::string>(fields.begin() + 1, fields.end());
    }
    return parsed;
}

// The match is on a whole field at any position. The values derived by the parser follow the raw
// fields, and their labels keep them from being confused with those.
bool contains(const std::vector<std::string>& fields, const std::string& value) {
    for (const std::string& f : fields)
        if (f == value) return true;
    return false;
}

TEST_F(AutopilotInContextTest, SentencesReachTheFarEndOfASerialLineAndParse) {
    if (!PtyPair::socatAvailable()) GTEST_SKIP() << "socat is not installed";
    if (!nmeaParserAvailable()) GTEST_SKIP() << "/usr/bin/python3 with pynmea2 is not installed";
    PtyPair pty(app.path());
    ASSERT_TRUE(pty.ready());
    Serial line;
    // The sensor writes to one end of the pair and the reader thread opens the other.
    ASSERT_TRUE(line.open(4800, pty.a, false, false));

    addProcedure();
    TestAutopilotSensor sensor(context.get(), &boxC);
    sensor.collect = true;
    sensor.line = &line;
    clock.advanceSecs(1.5);
    std::thread reader;
    std::string received;
    // The reader starts before anything is sent, since it is the reader that puts its end into raw
    // mode. Seven line ends are expected because the fix is valid and GPGGA and PGRMZ are built
    // too.
    reader = std::thread([&] { received = readLines(pty.b, 7); });
    // This gives the reader time to open the line and set it up before the first byte arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sensor.updateAutopilotPackages();
    // The join must come before received is read, as the thread writes that string.
    reader.join();
    EXPECT_EQ(received, sensor.sent);
    const std::string file = app.write("received.nmea", received);

    std::string log;
    const auto parsed = parseWithReference(file, log);
    // This stops the test on a short result, as the at() calls below would otherwise throw for a
    // missing sentence.
    ASSERT_EQ(parsed.size(), 7u) << log;
    const auto& rmc = parsed.at("GPRMC");
    EXPECT_TRUE(contains(rmc, "lat=-33.8568000")) << log;
    EXPECT_TRUE(contains(rmc, "lon=151.2153000")) << log;
    EXPECT_TRUE(contains(rmc, "time=09:08:07.600000")) << log;
    EXPECT_TRUE(contains(rmc, "date=2026-02-01")) << log;
    EXPECT_TRUE(contains(rmc, "speed=98.7")) << log;
    EXPECT_TRUE(contains(rmc, "track=45.6")) << log;
    const auto& gga = parsed.at("GPGGA");
    EXPECT_TRUE(contains(gga, "lat=-33.8568000")) << log;
    EXPECT_TRUE(contains(gga, "alt=120.5")) << log;
    EXPECT_TRUE(contains(gga, "sats=11")) << log;
    char separation[32];
    // The expected separation comes from the program's own geoid function, so this checks that the
    // value reaches the right field in the right form, not that the geoid model is correct.
    std::snprintf(separation, sizeof separation, "sep=%.1f", getInterpolatedUndulation(151.2153, -33.8568));
    EXPECT_TRUE(contains(gga, separation)) << log;
    // Guidance: 0.2 NM, steer left, bearings 195 and 200 true, target in the south-west.
    EXPECT_EQ(parsed.at("GPXTE"), (std::vector<std::string>{"A", "A", "0.20", "L", "N"})) << log;
    const auto& rmb = parsed.at("GPRMB");
    ASSERT_EQ(rmb.size(), 13u) << log;
    EXPECT_EQ(rmb[3], "---");
    EXPECT_EQ(rmb[4], "USER-WPT");
    // The target at -33.94 and 151.18 degrees gives 56.4000 minutes south and 10.8000 minutes
    // east. Joining the four fields checks values and hemispheres at once.
    EXPECT_EQ(rmb[5] + rmb[6] + rmb[7] + rmb[8], "3356.4000S15110.8000E");
    EXPECT_EQ(rmb[10], "200.0");
    EXPECT_EQ(rmb[11], "098.7");
    const auto& apb = parsed.at("GPAPB");
    ASSERT_EQ(apb.size(), 14u) << log;
    EXPECT_EQ(apb[7], "195.0");
    EXPECT_EQ(apb[9], "USER-WPT");
    EXPECT_EQ(apb[10], "200.0");
    // For these sentences the parser leaves the type letter as the first field, hence the Z here
    // and the V at index 1 below. The height is that of the fix: 120.5 m are 395 ft.
    EXPECT_EQ(parsed.at("PGRMZ"), (std::vector<std::string>{"Z", "395", "f", "3"})) << log;
    // No terrain known under the aircraft: no height above it, so the invalid form (taken as sea
    // level, it once told the device 400 ft over any ground).
    const auto& rmh = parsed.at("PGRMH");
    ASSERT_EQ(rmh.size(), 9u) << log;
    EXPECT_EQ(rmh[1], "V");
    // The received text is searched as well, because the parsed fields alone would not show that
    // the checksum and the framing are those of the fixed form.
    EXPECT_NE(received.find(autopilot::voidPGRMH), std::string::npos) << received;
}

}  // namespace
