/*
 * Starts a real Context on a null Irrlicht device inside a temporary application folder, under a
 * clock the tests move by hand, and checks what it sets up, stores and sends. The fixture seeds
 * the folder and the configuration first; a test may then rewrite files there before it calls
 * start(), which hands back the Context that app owns. Some tests then drive that Context frame by
 * frame with yieldAndUpdate(), moving the clock between calls. Others put recording objects in
 * place of its program starter or RPC connection, or read back the files and the log it wrote.
 * Indices, names and sizes are compared with literal tables, because settings files refer to
 * factories by position.
 */
#include "core/Context.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppContext.h"
#include "app/FactoryTables.h"
#include "menu/ConfigOverrides.h"
#include "core/EventReceiver.h"
#include "chart/ChartElementFactories.h"
#include "core/IRPC.h"
#include "core/SystemManager.h"
#include "common/RPCValues.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "sensors/IConfigOverride.h"
#include "panels/IPanelFactory.h"
#include "procedures/IProcedureFactory.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorFactory.h"
#include "sensors/ISensorForwarder.h"
#include "common/IniFile.h"
#include "gui/KeyboardLayouts.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "core/StandardConfig.h"
#include "common/utf8.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "RpcServerKit.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

// An application folder with the data a Context needs to start without any dialog: the
// first-start flag, the four user-data locations inside the folder, automatic sensor selection
// with two stored sensors, and a configuration of the given version.
class ContextTest : public ::testing::Test {
protected:
    // The clock is installed before everything else, so that time read during the start comes from
    // it. The configuration is written after the seeding, so this content is what the start finds,
    // whatever the seeding left under that name. A failed device assertion ends SetUp, and
    // GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        scopedClock = std::make_unique<ScopedClock>(clock);
        seedQuietAppFolder(dir, false);
        writeConfig("3", "3", "");
        device = createQuietNullDevice(1920, 1080);
        ASSERT_NE(device, nullptr);
    }
    // The application stops while the manual clock is still installed, so its shutdown sees the
    // same time as the test. Resetting the clock a second time, after a test has already dropped
    // it, does nothing.
    void TearDown() override {
        app.stop();
        scopedClock.reset();
    }

    // Replaces the whole file. The extra lines go in ahead of [S1], so they belong to the unnamed
    // general section that the tests read with get("", key); placed after [S1] they would become
    // sensor settings. seededMarker exists only in this text, so its absence later shows that the
    // program wrote a new configuration. Call this before start() if the start is to read the
    // values.
    void writeConfig(const std::string& major, const std::string& minor, const std::string& extra) {
        dir.write("data/config.ini", "SensorCount = 2\nmajor = " + major + "\nminor = " + minor +
                                         "\nseededMarker = 1\n" + extra + "\n[S1]\nFactoryIndex = 0\n");
    }

    // The reference points to the Context held by app, so it dangles after context.reset() or
    // app.stop(). With loadEverything false the sensor and panel factory tables stay empty, which
    // is enough for the tests of sizes, timing, addresses and ids.
    Context& start(bool loadEverything = true) {
        return app.start(dir, loadEverything, false);
    }

    // Tells only the video driver about the new size. The Context finds out at its next
    // yieldAndUpdate(), which waits for the size to settle, or at once through
    // calculateScreenDependentParams().
    void resize(unsigned w, unsigned h) { device->getVideoDriver()->OnResize(irr::core::dimension2du(w, h)); }

    // The loading screen check counts this start value as 1.0 second. Members are destroyed in
    // reverse order, so the clock outlives the ScopedClock that refers to it.
    ManualClock clock{1000000};
    std::unique_ptr<ScopedClock> scopedClock;
    // Declared before app, so the folder still exists while app is destroyed.
    TempDir dir;
    NullDeviceApp app;
    // An alias, not a second pointer: assigning device in SetUp or in a test sets app.device, the
    // device that the next start uses. The context alias works the same way, so context.reset()
    // destroys the Context that app holds.
    irr::IrrlichtDevice*& device = app.device;
    std::unique_ptr<Context>& context = app.context;
};

TEST_F(ContextTest, StartsAndShutsDownCleanly) {
    // The test programs shorten the loading screen's minimum; this test checks the program's own.
    const double shortened = std::exchange(AppContext::minimumLoadingScreenSecs, 4.0);
    // The minimum is a static value shared by the whole test program. Putting it back in a
    // destructor also covers an early return through a failed assertion, so later tests do not
    // inherit the four seconds.
    struct Restore {
        double secs;
        ~Restore() { AppContext::minimumLoadingScreenSecs = secs; }
    } restore{shortened};
    Context& c = start();
    // lmgr and logger are globals that mirror the members of the running Context. They are set by
    // the start and must be null again once the Context is gone, as checked at the end.
    EXPECT_EQ(lmgr, c.languageManager);
    EXPECT_NE(lmgr, nullptr);
    EXPECT_EQ(logger, c.appLogger);
    EXPECT_EQ(device->getEventReceiver(), static_cast<irr::IEventReceiver*>(c.eventReceiver));
    EXPECT_EQ(c.getEventReceiver(), c.eventReceiver);
    EXPECT_EQ(c.getPath("data/config.ini"), dir.path() + "/data/config.ini");
    // The logger writes into the seeded log location; the start's own entries end their lines.
    const std::string log = TempDir::read(dir.path() + "/.Vantora/Logs/log.txt");
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // the log path has to be the first line and the manager entry the second. The loop below asks
    // only that its entries are present, not where they stand.
    EXPECT_EQ(log.rfind(dir.path() + "/.Vantora/Logs/\ncpp: Create Managers\n", 0), 0u) << log;
    for (const char* entry : {"cpp: Load Font", "cpp: Set Up Factories", "cpp: Load Settings"})
        EXPECT_NE(log.find(std::string(entry) + "\n"), std::string::npos) << entry << " in\n" << log;
    // The loading screen stays at least four seconds.
    EXPECT_GE(getSecs(), 1.0 + 4.0);

    // Only the Context goes here and the device stays, so the test can still ask the device
    // whether the event receiver was detached. A receiver left in place would point to a destroyed
    // object.
    context.reset();
    EXPECT_EQ(lmgr, nullptr);
    EXPECT_EQ(logger, nullptr);
    EXPECT_EQ(device->getEventReceiver(), nullptr);
}

TEST_F(ContextTest, StartsWithoutLoadingTheSettings) {
    Context& c = start(false);
    EXPECT_EQ(c.sensorManager->getSensorFactoryCount(), 0u);
    EXPECT_TRUE(c.panelManager->getPanelFactories().empty());
    // The chart tables are always there, and the station weather symbols.
    for (int t = 0; t < Context::chartElementTypeCount; ++t) {
        EXPECT_NE(c.getChartElementFactories()[t], nullptr);
        EXPECT_NE(c.getChartElementRenderer()[t], nullptr);
    }
    EXPECT_NE(c.panelManager->getWeatherRenderer(), nullptr);
}

struct VersionCase {
    const char* major;
    const char* minor;
    bool rewritten;
};

// Adds the parameter to the shared fixture. The cases run as a suite of their own, so the plain
// ContextTest tests are not repeated for each version.
class ContextVersionTest : public ContextTest, public ::testing::WithParamInterface<VersionCase> {};

// The configuration is rewritten before the start, over the one from SetUp. A case marked
// rewritten expects three things together: the marker gone, the version set to 3.3 and a message
// in the panel manager. The other cases expect the marker kept and no message.
TEST_P(ContextVersionTest, OlderConfigurationsAreReplacedAndAnnounced) {
    writeConfig(GetParam().major, GetParam().minor, "");
    // A replaced configuration holds one sensor, so the start offers the sensor preset chooser;
    // a stopped device ends its loop at once and the start goes on.
    if (GetParam().rewritten) device->closeDevice();
    Context& c = start();
    const IniFile config(dir / "data/config.ini");
    EXPECT_EQ(config.isAvailable("", "seededMarker"), !GetParam().rewritten);
    const PanelManager::MessageContent* message = c.panelManager->getMessage(&c);
    if (GetParam().rewritten) {
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text, L"Vantora has been updated to version 3.3.");
        EXPECT_EQ(message->colour, PanelManager::GREY);
        EXPECT_EQ(message->duration, 30000);
        EXPECT_EQ(config.get("", "major"), "3");
        EXPECT_EQ(config.get("", "minor"), "3");
    } else {
        EXPECT_EQ(message, nullptr);
    }
}

// The major number decides before the minor one: 2.9 is older than 3.3 although 9 is above 3, and
// 4.0 is left alone although 0 is below 3. 3.3 itself is not replaced, and empty version entries
// count as older.
INSTANTIATE_TEST_SUITE_P(Context, ContextVersionTest,
                         ::testing::Values(VersionCase{"3", "2", true}, VersionCase{"3", "3", false},
                                           VersionCase{"4", "0", false}, VersionCase{"2", "9", true},
                                           VersionCase{"", "", true}));

// A missing configuration is no older version: the defaults are written and said so, without
// an update message.
TEST_F(ContextTest, MissingConfigurationIsReplacedWithoutAnUpdateMessage) {
    // SetUp has already written a configuration, so it is removed again. The default one that
    // takes its place brings up the sensor chooser, which is why the device is closed before the
    // start.
    std::filesystem::remove(dir / "data/config.ini");
    device->closeDevice();
    Context& c = start();
    EXPECT_EQ(IniFile(dir / "data/config.ini").get("", "PanelCount"), "311");
    EXPECT_EQ(c.panelManager->getMessage(&c), nullptr);
    EXPECT_EQ(boxesStartingWith(device->getGUIEnvironment()->getRootGUIElement(), L"There were no settings in ").size(),
              1u);
}

// Without automatic selection the chooser is offered for both counts tried. With it, only the
// exact text "1" leads to an offer; "2", "0", an empty entry and the non-number "one" all let the
// start go on without a dialog.
TEST(ContextSensorChooser, AutomatedStartsSkipTheChooserUnlessOneSensorIsStored) {
    struct Case {
        bool autoSelect;
        const char* sensorCount;
        bool offered;
    };
    const Case cases[] = {{false, "2", true}, {false, "1", true}, {true, "2", false},  {true, "1", true},
                          {true, "0", false}, {true, "", false},  {true, "one", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Context::offersSensorChooser(c.autoSelect, c.sensorCount), c.offered)
            << c.autoSelect << " " << c.sensorCount;
}

// The positions are stored in the settings files, so the tables are part of the file format.
TEST_F(ContextTest, FactoryTablesHoldTheirStoredIndices) {
    // The full start is needed here, because the sensor and panel tables stay empty with
    // start(false).
    Context& c = start();

    const std::vector<std::wstring> chartNames = {L"Airspace", L"Airway", L"Obstruction", L"Waypoint",
                                                  L"Mark",     L"NDB",    L"VOR",         L"Airport",
                                                  L"GroundGeometry", L"POI"};
    // User-made element files name their kind with the type names.
    const std::vector<std::string> descriptors = {"AIRSPACE", "AIRWAY_SEGMENT", "OBSTRUCTION", "WAYPOINT",
                                                  "MARK",     "NDB",            "VOR",         "AIRPORT",
                                                  "GROUNDGEOMETRY", "POI"};
    // The loop runs to chartElementTypeCount and indexes both lists without a size check, so a new
    // chart element type needs an entry in each list, at the position of its enum value.
    for (int t = 0; t < Context::chartElementTypeCount; ++t) {
        ASSERT_NE(c.getChartElementFactories()[t], nullptr);
        EXPECT_EQ(c.getChartElementFactories()[t]->getName(), chartNames[static_cast<size_t>(t)]);
        EXPECT_EQ(c.getChartElementFactories()[t]->getStringDescriptor(), descriptors[static_cast<size_t>(t)]);
        EXPECT_NE(c.getChartElementRenderer()[t], nullptr);
    }

    const std::vector<std::string> dataNames = {"GPS",
                                                "Attitude",
                                                "Heading",
                                                "Acceleration",
                                                "Position",
                                                "Altitude",
                                                "GroundSpeed",
                                                "VerticalSpeed",
                                                "TurnRate",
                                                "AirSpeed",
                                                "InsidePressure",
                                                "OutsidePressure",
                                                "InsideTemperature",
                                                "OutsideTemperature",
                                                "Raw",
                                                "Traffic",
                                                "Localizer",
                                                "Glideslope",
                                                "UAT Uplink",
                                                "Angle of Attack",
                                                "True and Magnetic Heading",
                                                "Engine Data",
                                                "Wideband Data"};
    // The enum value is the index into the name list, so the list has to grow with TYPE_COUNT.
    // Beyond the name, the record a factory creates must report the type of the slot it was
    // fetched from; two swapped factories would fail both checks.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        const auto type = static_cast<ISensorData::Type>(t);
        ISensorDataFactory* f = c.sensorManager->getSensorDataFactory(type);
        ASSERT_NE(f, nullptr) << t;
        EXPECT_EQ(f->getName(), dataNames[static_cast<size_t>(t)]);
        // Create() returns a raw pointer to a new record, and the test takes ownership of it so
        // that it is deleted at the end of the pass.
        std::unique_ptr<ISensorData> record(f->Create());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getType(), type);
    }

    const std::vector<std::string> sensorNames = {"Vadevavi ZazidoDoruzu",
                                                  "LogFile",
                                                  "UDP (forwarded data)",
                                                  "Flybox Autopilot + Sensors",
                                                  "FlightGear Flight Simulator",
                                                  "XPlane Flight Simulator",
                                                  "GDL90 compatible device",
                                                  "Position Simulation",
                                                  "RPCSensor",
                                                  "DAR Idazoru / Mirvak 2"};
    // The size is asserted, not just expected, because the loop after it would otherwise ask for
    // factories that do not exist. The same order is kept for the presets, panels and procedures
    // below.
    ASSERT_EQ(c.sensorManager->getSensorFactoryCount(), sensorNames.size());
    for (unsigned i = 0; i < sensorNames.size(); ++i)
        EXPECT_EQ(c.sensorManager->getSensorFactory(i)->getName(), sensorNames[i]);

    const std::vector<std::wstring> sectionTitles = {L"1. Flight Planning:", L"2. Go Flying (no extra hardware):",
                                                     L"3. Go Flying (with extra hardware):",
                                                     L"4. Flight Review / Simulation / Other:"};
    // The sizes cut the flat preset list below into sections: 1 + 2 + 9 + 3 = 15 presets. Section
    // one is index 0, section two is 1 to 2, section three 3 to 11 and section four 12 to 14. A
    // preset added in the middle shifts the indices after it and needs its section's size raised
    // as well.
    const std::vector<unsigned> sectionSizes = {1, 2, 9, 3};
    ASSERT_EQ(c.sensorManager->getConfigOverrideSectionCount(), sectionTitles.size());
    for (unsigned s = 0; s < sectionTitles.size(); ++s) {
        EXPECT_EQ(c.sensorManager->getConfigOverrideSectionTitle(s), sectionTitles[s]);
        EXPECT_EQ(c.sensorManager->getConfigOverrideSectionSize(s), sectionSizes[s]);
    }
    const std::vector<std::wstring> presetNames = {L"Flight Planning Mode\n(Position Simulation)",
                                                   L"Tablet/Phone Sensors\n(AHRS)",
                                                   L"Int. GPS/GNSS only\n(no AHRS)",
                                                   L"Quelmo Avionics Mirvak",
                                                   L"Quelmo Avionics\nPFD/Mirvak2",
                                                   L"TalosAvionics Device",
                                                   L"Levil Aviation Device",
                                                   L"Generic GDL90 Device",
                                                   L"Tablet/Phone + GDL90 Traffic/Weather",
                                                   L"PilotAware",
                                                   L"Flybox Autopilot + Sensors",
                                                   L"Elektra Solar Interface",
                                                   L"Play Flight Recording",
                                                   L"Flight Simulator",
                                                   L"Custom"};
    ASSERT_EQ(c.sensorManager->getConfigOverrideCount(), presetNames.size());
    for (unsigned i = 0; i < presetNames.size(); ++i)
        EXPECT_EQ(c.sensorManager->getConfigOverride(i)->getName(), presetNames[i]) << i;

    ASSERT_EQ(c.sensorManager->getForwarderFactoryCount(), 2);
    EXPECT_EQ(c.sensorManager->getForwarderFactory(0)->getName(), "Flight Recording");
    EXPECT_EQ(c.sensorManager->getForwarderFactory(1)->getName(), "UDP");

    const std::vector<std::string> panelNames = {"AttitudeIndicator",
                                                 "TurnCoordinator",
                                                 "2D-Map",
                                                 "3D-Map",
                                                 "Altimeter",
                                                 "Compass",
                                                 "OneSegmentPanel",
                                                 "WarningLamp",
                                                 "VerticalSpeedIndicator",
                                                 "Ground/AirSpeedIndicator",
                                                 "Slip/Skid Indicator",
                                                 "G-Meter",
                                                 "BatteryPanel",
                                                 "CheckListPanel",
                                                 "GliderPanel",
                                                 "Details",
                                                 "SideViewPanel",
                                                 "GlideInfoPanel",
                                                 "EngineIndicator",
                                                 "TextPanel",
                                                 "BarPanel"};
    const auto& panels = c.panelManager->getPanelFactories();
    ASSERT_EQ(panels.size(), panelNames.size());
    for (size_t i = 0; i < panelNames.size(); ++i) EXPECT_EQ(panels[i]->getName(), panelNames[i]);

    const std::vector<std::string> procedureNames = {"Unspecified", "Direct", "Holding", "Approach",
                                                     "Intercept Airway/Radial"};
    const auto& procedures = c.procedureManager->getProcedureFactories();
    ASSERT_EQ(procedures.size(), procedureNames.size());
    for (size_t i = 0; i < procedureNames.size(); ++i) {
        EXPECT_EQ(procedures[i]->getName(), procedureNames[i]);
        // For procedures the type number and the position in the list have to be the same value.
        EXPECT_EQ(procedures[i]->getType(), static_cast<int>(i));
    }

    // The program's tables name what sits at each stored index.
    for (const auto& e : sensorFactoryTable())
        EXPECT_EQ(c.sensorManager->getSensorFactory(static_cast<unsigned>(e.storedIndex))->getName(), e.name);
    // Rows are looked up by storedIndex and not by their place in the table, so the order of the
    // rows is free. What must hold is that the factory found at the stored index carries the name
    // in the row.
    for (const auto& e : forwarderFactoryTable())
        EXPECT_EQ(c.sensorManager->getForwarderFactory(e.storedIndex)->getName(), e.name);
    for (const auto& e : panelFactoryTable())
        EXPECT_EQ(panels[static_cast<size_t>(e.storedIndex)]->getName(), e.name);
    for (const auto& e : procedureFactoryTable())
        EXPECT_EQ(procedures[static_cast<size_t>(e.storedIndex)]->getName(), e.name);
    // Chart element factories have wide names while the table holds UTF-8, so the table name is
    // converted before the comparison.
    for (const auto& e : chartElementFactoryTable())
        EXPECT_EQ(c.getChartElementFactories()[e.type]->getName(), convertUtf8ToWString(e.name));
}

// One screen size with the layout values expected for it. The keypad margin is the side margin of
// the second entry in keyBoardDefs.
struct SizeCase {
    unsigned w, h;
    int buttonWidth, buttonHeight, dialogWidth;
    bool portrait;
    double keypadMargin;
};

// 1920x1080 and 1080x1920 give the same button and dialog sizes, so these do not depend on the
// orientation, while the portrait flag and the keypad margin do. The dialog width is not simply
// three times the rounded button width: at 800x480 that would be 234, but 235 is expected.
TEST_F(ContextTest, ScreenDependentSizes) {
    Context& c = start(false);
    const SizeCase cases[] = {{1920, 1080, 182, 71, 546, false, 2.0},
                              {800, 480, 78, 31, 235, false, 2.0},
                              {1024, 600, 99, 39, 297, false, 2.0},
                              {1080, 1920, 182, 71, 546, true, 1.0}};
    for (const SizeCase& s : cases) {
        resize(s.w, s.h);
        // Called directly, so the new values are there at once, without the settling time that
        // yieldAndUpdate() applies.
        c.calculateScreenDependentParams();
        EXPECT_EQ(c.getRecommendedButtonWidth(), s.buttonWidth) << s.w;
        EXPECT_EQ(c.getRecommendedButtonHeight(), s.buttonHeight) << s.w;
        EXPECT_EQ(c.recommendedDialogWidth, s.dialogWidth) << s.w;
        EXPECT_EQ(c.portrait, s.portrait) << s.w;
        EXPECT_EQ(c.screenPixelCount, static_cast<int>(s.w * s.h));
        // Guards the access to entry 1 in the next line.
        ASSERT_GE(keyBoardDefs.size(), 2u);
        EXPECT_EQ(keyBoardDefs[1].sideMargin, s.keypadMargin) << s.w;
    }
    // keyBoardDefs is a global that outlives this Context, and the last case left it with the
    // portrait margin of 1.0. Going back to the landscape size and recalculating sets it to 2.0
    // again for whatever runs next.
    resize(1920, 1080);
    c.calculateScreenDependentParams();
}

TEST_F(ContextTest, FramesArePacedTo36Milliseconds) {
    Context& c = start(false);
    // The first call only gives the pacing a starting point; the passes below are measured from
    // the end of the call before them.
    c.yieldAndUpdate();
    // A frame is filled up to 36 ms: after 10 ms of work the call sleeps 26 ms, after 35 ms it
    // sleeps 1 ms, and after 36 or 50 ms not at all. The closing 0 shows that lateness is not made
    // up for: after the 50 ms frame the next one still sleeps the full 36 ms, not 22.
    for (uint64_t pass : {10u, 35u, 36u, 50u, 0u}) {
        clock.advanceMilliSecs(pass);
        // Read after the clock has moved, so the difference below holds just the time spent inside
        // the call. Its sleep moves the manual clock as well, which is what makes it measurable.
        const uint64_t before = getMilliSecs();
        EXPECT_EQ(c.yieldAndUpdate(), 0);
        const uint64_t slept = getMilliSecs() - before;
        EXPECT_EQ(slept, pass >= 36 ? 0u : 36 - pass) << pass;
    }
}

// yieldAndUpdate() returns 0 when the size is unchanged, 2 while a change is waiting and 1 in the
// call that processes it. Callbacks run in that last call, in the order they were added.
TEST_F(ContextTest, ScreenChangesWaitUntilTheSizeHasSettledForOneSecond) {
    Context& c = start(false);
    std::vector<int> ran;
    c.addResizeCallback([&] { ran.push_back(0); });
    c.addResizeCallback([&] { ran.push_back(1); });

    resize(1024, 600);
    EXPECT_EQ(c.yieldAndUpdate(), 2);
    clock.advanceMilliSecs(500);
    EXPECT_EQ(c.yieldAndUpdate(), 2);
    // Back to the first size within the second: the wait starts again and one change is processed.
    resize(1920, 1080);
    EXPECT_EQ(c.yieldAndUpdate(), 2);
    // By now more than 1400 ms have passed since the first change but only a little over 900 ms
    // since the second. The result is still 2, so the wait counts from the latest change. The
    // further 200 ms take it past one second.
    clock.advanceMilliSecs(900);
    EXPECT_EQ(c.yieldAndUpdate(), 2);
    EXPECT_TRUE(ran.empty());
    clock.advanceMilliSecs(200);
    EXPECT_EQ(c.yieldAndUpdate(), 1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    // The size is back to what it was at the start, and the change was processed all the same: a
    // return to the old size does not cancel a wait that has begun.
    EXPECT_EQ(c.screenSize.Width, 1920u);
    EXPECT_EQ(c.getRecommendedButtonWidth(), 182);
    EXPECT_NE(c.inputSystem, nullptr);
    EXPECT_EQ(c.yieldAndUpdate(), 0);

    resize(800, 480);
    EXPECT_EQ(c.yieldAndUpdate(), 2);
    clock.advanceMilliSecs(1100);
    EXPECT_EQ(c.yieldAndUpdate(), 1);
    EXPECT_EQ(c.getRecommendedButtonWidth(), 78);
    // Both callbacks ran once more for the second change, so 2 + 2 entries.
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(ContextTest, AResizeCallbackMayRemoveItselfAndLaterOnes) {
    // A dialog that closes on a screen change takes its own callback and its children's along.
    Context& c = start(false);
    std::vector<int> ran;
    // The callback captures both ids by reference and reads them when it runs. By then the two add
    // calls have filled them in; a capture by value would have kept the -1.
    int first = -1;
    int second = -1;
    auto owned = std::make_shared<int>(7);
    // The callback removes its own entry while it is still running, so the Context must cope with
    // its list changing under the loop. The second callback is removed in the same round and must
    // not run any more: the result is {7}, without the 2. The shared pointer is captured by value,
    // so the closure has state that lives and dies with it.
    first = c.addResizeCallback([&, owned] {
        ran.push_back(*owned);
        c.removeResizeCallback(second);
        c.removeResizeCallback(first);
    });
    second = c.addResizeCallback([&] { ran.push_back(2); });
    resize(1024, 600);
    c.yieldAndUpdate();
    clock.advanceMilliSecs(1100);
    EXPECT_EQ(c.yieldAndUpdate(), 1);
    EXPECT_EQ(ran, (std::vector<int>{7}));
}

TEST_F(ContextTest, TheResizeLockHoldsAChangeBack) {
    Context& c = start(false);
    c.grabResizeLock();
    EXPECT_TRUE(c.isResizeLocked());
    resize(1024, 600);
    // 50 rounds of 100 ms are five seconds, far beyond the settling time, and the change still
    // waits.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(c.yieldAndUpdate(), 2);
        clock.advanceMilliSecs(100);
    }
    c.dropResizeLock();
    EXPECT_FALSE(c.isResizeLocked());
    // The settling time went on counting under the lock, so the first call after the release
    // processes the change without the clock being moved.
    EXPECT_EQ(c.yieldAndUpdate(), 1);
    EXPECT_EQ(c.getRecommendedButtonWidth(), 99);
}

TEST_F(ContextTest, ResizeCallbackIdsAreReusedFirstInFirstOut) {
    Context& c = start(false);
    EXPECT_EQ(c.addResizeCallback([] {}), 0);
    EXPECT_EQ(c.addResizeCallback([] {}), 1);
    EXPECT_EQ(c.addResizeCallback([] {}), 2);
    // Freed ids queue up as 1, then 0, and are handed out in that order before a new number is
    // made. The id 7 was not given out and the second removal of 1 finds nothing, so neither may
    // join the queue. If they did, the third add below would return 7 instead of 3.
    c.removeResizeCallback(1);
    c.removeResizeCallback(0);
    c.removeResizeCallback(7);
    c.removeResizeCallback(1);
    EXPECT_EQ(c.addResizeCallback([] {}), 1);
    EXPECT_EQ(c.addResizeCallback([] {}), 0);
    EXPECT_EQ(c.addResizeCallback([] {}), 3);
}

TEST(ContextWebAddress, OnlyWebPagesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {{"https://example.org/page?a=1&b=2", true},
                          {"http://127.0.0.1:8080/", true},
                          {"HTTPS://EXAMPLE.ORG", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"--help", false},
                          {"https://", false},
                          {"https:///path", false},
                          {"https://a b", false},
                          {"https://a\nb", false},
                          {"ftp://example.org", false},
                          {"", false}};
    for (const Case& c : cases) EXPECT_EQ(isOpenableWebAddress(c.url), c.openable) << c.url;
}

TEST_F(ContextTest, UrlsGoToTheDesktopOpenerAsOneArgument) {
    Context& c = start(false);
    std::vector<std::vector<std::string>> started;
    // Replaces the real launcher, so no browser opens and each argument list is kept for the
    // checks. Returning 0 reports a successful start.
    c.programStarter = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 0;
    };
    c.gotoURL("https://example.org/a b");
    c.gotoURL("file:///etc/passwd");
    c.gotoURL("https://example.org/x?y=$(reboot)");
    ASSERT_EQ(started.size(), 1u);
    // Of the three addresses one gets through: the first contains a space and the second is not a
    // web page. The accepted one arrives unchanged as a single argument, with $(reboot) as plain
    // text, because no shell command line is put together from it.
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.org/x?y=$(reboot)"}));

    // The web map: nothing without an address, then the place text.
    c.gotoLocationApp(ChartPosition{11.5, 48.1234567});
    EXPECT_EQ(started.size(), 1u);
    c.webMapAddress = "https://maps.example.org";
    c.gotoLocationApp(ChartPosition{11.5, 48.1234567});
    ASSERT_EQ(started.size(), 2u);
    // The two numbers appear in the opposite order from the ChartPosition arguments. 48.1234567 is
    // shortened to 48.1235, and 11.5 gets no padding zeros.
    EXPECT_EQ(started[1][1], "https://maps.example.org/maps/place/48.1235,11.5/@48.1235,11.5,14z");

    // The rating prompt opens the configured store page only.
    c.openRatingPage();
    EXPECT_EQ(started.size(), 2u);
    c.appStorePageAddress = "https://store.example.org/app";
    c.openRatingPage();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2][1], "https://store.example.org/app");
}

TEST(ContextProgramStarter, ReportsWhetherTheProgramStarted) {
    // A bare name has to be found through the search path. Failures must come back to the caller
    // too: a program that does not exist and an empty argument list both give a non-zero result.
    EXPECT_EQ(startProgramDetached({"true"}), 0);
    EXPECT_NE(startProgramDetached({"/nonexistent/vantora-no-such-program"}), 0);
    EXPECT_NE(startProgramDetached({}), 0);
    reapStartedPrograms();
}

TEST_F(ContextTest, NothingGoesToTheServerWithoutAnAddress) {
    Context& c = start(false);
    EXPECT_TRUE(c.serverRpcAddress.empty());
    EXPECT_TRUE(c.appStorePageAddress.empty());
    // Returns at once instead of waiting for a reply.
    EXPECT_FALSE(c.sendFeedback("hello"));
}

TEST_F(ContextTest, FeedbackReachesTheServerWithItsLineBreaksIntact) {
    rpcserver::RpcServer server;
    REQUIRE_RPC_SERVER(server);
    // The blocking wait runs on the real clock, like the request worker.
    scopedClock.reset();
    // The server's address is known only once it runs, so the configuration is written after the
    // server is up and before the start that reads it. The CA file lets the client verify the
    // certificate of this https server.
    writeConfig("3", "3", "serverRpcAddress = " + server.url() + "\ncaBundleFile = " + server.caFile());
    Context& c = start(false);
    EXPECT_TRUE(c.sendFeedback("first line\nsecond \"line\""));
    // Python's json read the text back with its line break (a raw one would have been refused).
    EXPECT_NE(server.stateText().find("Feedback: first line\\nsecond \\\"line\\\""), std::string::npos)
        << server.stateText();
}

TEST_F(ContextTest, AServerAddressThatIsNotHttpsIsNotConfigured) {
    writeConfig("3", "3", "serverRpcAddress = http://127.0.0.1:9/rpc");
    Context& c = start(false);
    // The refused address is dropped rather than kept, so the rest of the program sees the same
    // empty value as with no address at all, and sending feedback fails in the same way. The log
    // entry is what tells the two cases apart.
    EXPECT_TRUE(c.serverRpcAddress.empty());
    EXPECT_FALSE(c.sendFeedback("hello"));
    const std::string log = TempDir::read(dir.path() + "/.Vantora/Logs/log.txt");
    EXPECT_NE(log.find("serverRpcAddress is not an https address: the server is not configured\n"), std::string::npos)
        << log;
}

// The usage report, when the pilot allows it: one call "sendClientStats" with call id 9 and the
// installation's id, system, memory and processor count, nothing else.
TEST_F(ContextTest, TheUsageReportSaysWhatItMustAndNoMore) {
    // Takes the place of the RPC connection and answers within the call itself. It copies the
    // method, the id and the fields into its own members, since the parameters are deleted before
    // the call returns.
    struct Recorder : IRPC {
        bool callRemoteProcedure(const std::string& method, const std::vector<IRPCValue*>& params,
                                 IRemoteProcedureCaller* caller, unsigned callId, bool handOver) override {
            ++calls;
            this->method = method;
            this->callId = callId;
            this->handOver = handOver;
            // The report must be a single object. With another number or kind of parameters
            // nothing is recorded, and the comparison of the fields at the end fails.
            auto* report = params.size() == 1 ? dynamic_cast<ObjectValue*>(params[0]) : nullptr;
            if (report != nullptr) {
                for (const auto& field : report->fields) {
                    // Text and whole numbers land in the same map, numbers as their decimal text,
                    // so that one comparison covers both.
                    if (auto* text = dynamic_cast<StringValue*>(field.second)) fields[field.first] = text->value;
                    if (auto* number = dynamic_cast<LongValue*>(field.second))
                        fields[field.first] = std::to_string(number->value);
                }
            }
            // The callee owns the parameters, so they are deleted here, after the fields have been
            // copied.
            for (IRPCValue* p : params) delete p;
            if (caller != nullptr) caller->OnProcedureResult(new NULLValue(), callId);
            return true;
        }
        void registerCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
        void unregisterCallReceiver(const std::string&, IRemoteProcedureCallReceiver*) override {}
        void removeProcedureCaller(IRemoteProcedureCaller*) override {}
        void update() override {}
        int calls = 0;
        std::string method;
        unsigned callId = 0;
        bool handOver = false;
        std::map<std::string, std::string> fields;
    } recorder;
    // The start-up's own call, reached through a member pointer taken where it is accessible.
    struct Access : Context {
        // A derived class may name a protected member through itself. The resulting pointer has
        // the type of a Context member, so it can be called on the plain Context below, and no
        // Access object is created.
        static void (Context::*report())() { return &Access::sendUsageReport; }
    };
    Context& c = start(false);
    IRPC* const kept = c.rpc;
    c.rpc = &recorder;
    c.serverRpcAddress = "https://127.0.0.1:9/rpc";
    // The server address is already set at this point, so zero calls can only come from the
    // missing permission and not from a missing address.
    c.sendUsageStatistics = false;
    (c.*Access::report())();
    EXPECT_EQ(recorder.calls, 0) << "not allowed by the pilot";
    c.sendUsageStatistics = true;
    (c.*Access::report())();
    // The original connection goes back before the assertions, because a failed one leaves the
    // function. The recorder is a local object, and the Context lives on until TearDown and must
    // not keep a pointer to it.
    c.rpc = kept;
    ASSERT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.method, "sendClientStats");
    EXPECT_EQ(recorder.callId, 9u);
    EXPECT_TRUE(recorder.handOver);
    const std::map<std::string, std::string> expected = {
        {"deviceID", c.getInstallationId()},
        {"os", "Linux"},
        {"memory", std::to_string(static_cast<long>(c.systemManager->getSystemMemory()))},
        {"cpuCount", std::to_string(c.systemManager->getCPUCoreCount())}};
    // The whole map is compared, so an additional text or whole-number field fails the test just
    // as a missing one does.
    EXPECT_EQ(recorder.fields, expected);
}

TEST_F(ContextTest, TheInstallationIdIsRandomAndKept) {
    Context& c = start(false);
    // The id is 32 lowercase hexadecimal digits. It is made at the first request and stored in
    // installation.ini, from where later requests get the same value.
    const std::string id = c.getInstallationId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(c.getInstallationId(), id);
    EXPECT_EQ(IniFile(dir / "data/installation.ini").get("", "installationId"), id);

    // A damaged entry is replaced by a fresh id.
    dir.write("data/installation.ini", "installationId = 1234\n");
    // The same running Context returns a new id after the file was changed on disk, so the file is
    // read again for the request. An entry of four digits does not count as an id.
    const std::string fresh = c.getInstallationId();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, id);

    // A damaged file is kept aside before the new id is written, and the pilot is told.
    dir.write("data/installation.ini", std::string("\x01\xff", 2));
    EXPECT_NE(c.getInstallationId(), fresh);
    // Counts the files that have both the expected name prefix and the original two bytes. The
    // copy must hold the damaged content exactly, and there must be one of it.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        if (entry.path().filename().string().rfind("installation.ini.damaged-", 0) == 0)
            kept += TempDir::read(entry.path().string()) == std::string("\x01\xff", 2) ? 1 : 0;
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(shownBoxesWhere(device->getGUIEnvironment()->getRootGUIElement(),
                              [](const std::wstring& text) { return text.find(L"were damaged") != std::wstring::npos; })
                  .size(),
              1u);
}

TEST_F(ContextTest, SettingsAreReadFromTheGeneralSection) {
    writeConfig("3", "3", "preLandingReminder = Fuel pump on\nwebMapAddress = https://maps.example.org\n");
    Context& c = start();
    EXPECT_EQ(c.preLandingReminder, L"Fuel pump on");
    EXPECT_EQ(c.webMapAddress, "https://maps.example.org");

    IniFile changed;
    changed.set("", "preLandingReminder", "Gear down");
    c.reloadAllSettings(&changed, false);
    EXPECT_EQ(c.preLandingReminder, L"Gear down");
    // The new settings have no webMapAddress, and the value loaded at the start does not survive:
    // a reload clears what the given settings leave out instead of merging the two.
    EXPECT_TRUE(c.webMapAddress.empty());
}

TEST_F(ContextTest, RequiredFilesThatExistPass) {
    Context& c = start(false);
    // A missing file would end the program inside this call, so getting past it is the whole
    // check.
    c.assertExistance(dir / "data/config.ini");
    SUCCEED();
}

// The configuration the program writes itself (at the first start, or in place of a missing one)
// counts as whole: each save of that session keeps the file it replaces, so a file cut later
// gets back the setup of the save before.
TEST_F(ContextTest, TheFirstSessionKeepsAPreviousCopy) {
    const std::string path = dir / "data/config.ini";
    for (const bool freshInstall : {true, false}) {
        SCOPED_TRACE(freshInstall ? "fresh install" : "configuration missing");
        // The first round removes the first-start flag and leaves the configuration from SetUp in
        // place; the start must write the standard one over it. The second round keeps the flag
        // and removes the configuration itself.
        std::filesystem::remove(dir / (freshInstall ? firstStartFlagFile() : std::string("data/config.ini")));
        // A copy left by the round before would make the existence check below pass by itself.
        std::filesystem::remove(path + ".previous");
        // The standard configuration offers the sensor chooser; a stopped device ends it at once.
        device->closeDevice();
        start();
        IniFile setup(path);
        ASSERT_EQ(setup.get("", "PanelCount"), "311") << "the standard configuration";
        setup.set("", "SensorCount", "2");
        setup.setSection("S1", {{"FactoryIndex", "0"}, {"seededSensor", "1"}});
        ASSERT_TRUE(setup.save(path));
        EXPECT_TRUE(std::filesystem::exists(path + ".previous")) << "the first save kept the file it replaced";

        // Two saves are needed. The first puts the standard configuration aside as the previous
        // copy; the second replaces that copy with the setup holding the seeded sensor. Recovery
        // goes back one save, so only after the second one is there a sensor to get back.
        IniFile later(path);
        later.set("", "preLandingReminder", "Fuel pump on");
        ASSERT_TRUE(later.save(path));
        // The session ends before the file is cut, so the damage is done to a file that no running
        // Context is using.
        app.stop();

        const std::string whole = TempDir::read(path);
        // Keeps the first half of the bytes, like a write that stopped midway.
        dir.write("data/config.ini", whole.substr(0, whole.size() / 2));
        IniFile recovered;
        const SettingsRecovery recovery =
            recoverSettingsFile(path, recovered, Context::configurationRules(), std::time(nullptr));
        EXPECT_EQ(recovery.state, SettingsInspection::State::Damaged);
        // Compared with the setup from the first save, which is what the previous copy holds after
        // the second.
        EXPECT_EQ(recovered.getSection("S1"), setup.getSection("S1"));
        EXPECT_EQ(recovered.get("", "SensorCount"), "2");

        // The old device was closed and went with app.stop(), so the next round needs a new one.
        // After the last round it is left for TearDown.
        device = createQuietNullDevice(1920, 1080);
        ASSERT_NE(device, nullptr);
    }
}

using ContextDeathTest = ContextTest;

// The alias gives the suite a name ending in DeathTest, which GoogleTest runs ahead of other
// suites, while the fixture stays the same. In the threadsafe style the child starts the test
// program afresh and goes through SetUp again before it reaches the statement. Closing the device
// ends the wait for the window at once, and the parent then checks for exit code 1.
TEST_F(ContextDeathTest, AMissingRequiredFileEndsTheProgramWhenTheWindowCloses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Context& c = start(false);
    const std::string missing = dir / "data/data-missing.ini";
    EXPECT_EXIT(
        {
            // The death test's child runs this test in a folder of its own, and exit() skips
            // the fixture's clean-up: the folder goes when the child ends.
            static std::string childFolder;
            childFolder = dir.path();
            std::atexit([] {
                // An atexit handler cannot capture, so the path is in a static string. That string
                // is constructed before the handler is registered, so it is destroyed after the
                // handler has run. The error_code form keeps a failed removal from throwing, since
                // an exception leaving the handler would terminate the child and change its exit
                // status.
                std::error_code ec;
                std::filesystem::remove_all(childFolder, ec);
            });
            device->closeDevice();
            c.assertExistance(missing);
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace

