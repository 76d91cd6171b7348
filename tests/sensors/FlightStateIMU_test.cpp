// The main attitude sensor's kind (settings, estimator modes, setup screen) and the sensor itself
// (chooser, engines, the Mirvak unit reached by tryConnectToMirvak), on the null device. The unit's
// ports are chosen free for each start of the application and stored in its settings, so suites
// running at the same time never share them.
#include "sensors/FlightStateIMU.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeMirvakUnit.h"
#include "FakeScreen.h"
#include "FolderContext.h"
#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "core/EventReceiver.h"
#include "fusion/Attitude_Data.h"
#include "fusion/LocGs_Data.h"
#include "gui/CMBox.h"
#include "gui/ComboBox.h"
#include "menu/ConfigOverrides.h"
#include "panels/PanelManager.h"
#include "sensors/FlightStateIMUFactory.h"
#include "sensors/RadioClient.h"
#include "sensors/SensorFusionClient.h"
#include "sensors/SensorManager.h"

namespace flight_state_imu_test {

using namespace irr;
using fakemirvak::Bytes;

// ---- The kind's tables, without a program ----

TEST(FlightStateIMUFactoryTable, TypesEstimatorsAndModeList) {
    FlightStateIMUFactory factory(nullptr);
    const auto types = factory.getSupportedDataTypes();
    ASSERT_EQ(types.size(), 23u);
    EXPECT_EQ(types[9], ISensorData::RAW);
    EXPECT_EQ(types[14], ISensorData::AIR_SPEED);
    for (int t = 0; t < 24; ++t) {
        const bool expected = (t <= 8) || t == 10 || t == 12 || t == 14 || t == 15 || t == 18;
        EXPECT_EQ(factory.isDataTypeSupported(static_cast<ISensorData::Type>(t)), expected) << t;
    }
    ASSERT_EQ(factory.getRotationEstimationCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(factory.getRotationEstimationFactory(i)->getType(), i);
    const auto list = factory.makeModeList();
    ASSERT_EQ(list.size(), 27u);
    EXPECT_EQ(list[0], L"automatic");
    EXPECT_EQ(list[1].rfind(L"gyro+(", 0), 0u);
    EXPECT_EQ(list[25], L"Particle-like filter");
    EXPECT_EQ(list[26], L"DeltaRotations");
    EXPECT_EQ(FlightStateIMUFactory::rowHeightFor(800, 60), 66);
    EXPECT_EQ(FlightStateIMUFactory::rowHeightFor(400, 40), 30);
}

TEST(FlightStateIMUFactoryTable, ModeListIndexGivesEstimatorModeAndType) {
    FlightStateIMUFactory factory(nullptr);
    struct Case {
        int index, mode, type;
    };
    for (const Case& c : {Case{0, 0, 3}, Case{1, 1, 0}, Case{12, 1, 11}, Case{13, 2, 0}, Case{24, 2, 11},
                          Case{25, 3, 0}, Case{26, 4, 1}, Case{40, 4, 3}}) {
        IniFile ini;
        ini.set("S1", "lmodeSelected", std::to_string(c.index));
        factory.loadSetupFromIni(&ini, "S1");
        const FusionSettings f = factory.makeFusionSettings();
        EXPECT_EQ(f.estimatorMode, c.mode) << c.index;
        EXPECT_EQ(static_cast<int>(f.estimatorType), c.type) << c.index;
        EXPECT_EQ(f.externalBufferSize, 512);
    }
}

TEST(FlightStateIMUFactoryTable, LoadingTakesDefaultsForMissingKeysAndZeroForNonNumbers) {
    FlightStateIMUFactory factory(nullptr);
    IniFile empty;
    factory.loadSetupFromIni(&empty, "S1");
    const FlightStateIMUFactory::Settings& s = factory.getSettings();
    EXPECT_EQ(s.timeout, 2000);
    EXPECT_EQ(s.AccSigma, 0.33);
    EXPECT_EQ(s.AngularSigma, 1.5);
    EXPECT_TRUE(s.UseGPSFilter);
    EXPECT_EQ(s.restGyrThreshhold, 0.24);
    EXPECT_EQ(s.autoCalibRecoveryTime, 36000);
    EXPECT_EQ(s.configMode, 0);

    struct Case {
        std::string mode;
        int expected;
    };
    for (const Case& c : {Case{"INTERNAL_AHRS", 2}, Case{"internal_ahrs", 0}, Case{"INTERNAL_AHRS ", 0},
                          Case{"MIRVAK", 1}, Case{"EXT_GNSS_ONLY", 5}, Case{"", 0}}) {
        IniFile ini;
        ini.set("S1", "configMode", c.mode);
        factory.loadSetupFromIni(&ini, "S1");
        EXPECT_EQ(factory.getSettings().configMode, c.expected) << c.mode;
    }
    IniFile odd;
    odd.set("S1", "timeout", "abc");
    odd.set("S1", "AccSigma", "x1");
    odd.set("S1", "UseGPSFilter", "2");
    factory.loadSetupFromIni(&odd, "S1");
    EXPECT_EQ(factory.getSettings().timeout, 0);
    EXPECT_EQ(factory.getSettings().AccSigma, 0.0);
    EXPECT_TRUE(factory.getSettings().UseGPSFilter);
    odd.set("S1", "UseGPSFilter", "no");
    factory.loadSetupFromIni(&odd, "S1");
    EXPECT_FALSE(factory.getSettings().UseGPSFilter);
}

// The unit's address and ports from the program's settings: a port not stored, or stored as
// something that is no port, is the unit's own.
TEST(FlightStateIMUMirvakLinks, PortsComeFromTheSettingsElseTheUnitsOwn) {
    const struct {
        const char* stored;
        MirvakLinks expected;
    } cases[] = {
        {"", {"", 8639, 5327, 27815, 18723, 47352}},
        {"mirvakAddress = 127.0.0.3\nmirvakFusionPort = 1\nmirvakFusionDataPort = 65535\nmirvakBeaconPort = 3\n"
         "mirvakRadioPort = 4\nmirvakRadioDataPort = 5\n",
         {"127.0.0.3", 1, 65535, 3, 4, 5}},
        {"mirvakFusionPort = 0\nmirvakFusionDataPort = 70863\nmirvakBeaconPort = x\nmirvakRadioPort = -1\n"
         "mirvakRadioDataPort = \n",
         {"", 8639, 5327, 27815, 18723, 47352}},
    };
    irr::IrrlichtDevice* device = createQuietNullDevice(64, 64);
    ASSERT_NE(device, nullptr);
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("data/config.ini", c.stored);
        FolderContext context(device, dir.path());
        const MirvakLinks links = readMirvakLinks(&context);
        EXPECT_EQ(links.address, c.expected.address) << c.stored;
        EXPECT_EQ(std::vector<int>({links.fusionPort, links.fusionDataPort, links.beaconPort, links.radioPort,
                                    links.radioDataPort}),
                  std::vector<int>({c.expected.fusionPort, c.expected.fusionDataPort, c.expected.beaconPort,
                                    c.expected.radioPort, c.expected.radioDataPort}))
            << c.stored;
    }
    device->drop();
    const MirvakLinks none = readMirvakLinks(nullptr);
    EXPECT_EQ(none.fusionPort, 8639);
    EXPECT_EQ(none.radioDataPort, 47352);
}

TEST(FlightStateIMUText, ChooserTestResultLines) {
    EXPECT_EQ(FlightStateIMU::makeTestResultText(false, false, false, true, true),
              L"Raw Gyroscope:     not available\nRaw Accelerometer: not available\n"
              L"Raw Magnetometer:  not available\nGPS / GNSS:        available");
    EXPECT_EQ(FlightStateIMU::makeTestResultText(true, true, true, true, false).substr(0, 10), L"Gyroscope:");
}

// ---- With a program on the null device ----

// A step that lets the loop run a few more waits (the events posted by the step before are
// handled in the next pass; a pass waits more than once).
std::function<bool()> passes(int n) {
    auto left = std::make_shared<int>(n);
    return [left] { return --*left <= 0; };
}

// Runs one step per frame wait of a modal loop, in order; the last step repeats.
struct Script {
    std::deque<std::function<bool()>> steps;  // a step returns true when done
    void run() {
        if (steps.empty()) return;
        if (steps.front()() && steps.size() > 1) steps.pop_front();
    }
};

// One start of the application serves the suite's tests: each test makes its own sensor on a
// fresh probe of the internal sensors, and the boxes it leaves go after it. A test that resizes the
// screen (or fails) leaves the next one a fresh start.
class FlightStateIMUApp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scoped = std::make_unique<ScopedClock>(clock); }
    static void TearDownTestSuite() {
        app.stop();
        dir.reset();
        scoped.reset();
    }

    void SetUp() override {
        resetInternalSensorAvailability();
        // The probe waits for the fusion thread of a short-lived engine; a clock whose sleeping
        // only moves time would give up before that thread runs, so it probes (once, the result
        // is kept) on the real clock before the program starts.
        setClock(nullptr);
        {
            FlightStateIMUFactory probeFactory(nullptr);
            bool gyro = false, acc = false, mag = false, gps = false;
            checkInternalSensorAvailability(nullptr, &probeFactory, gyro, acc, mag, gps);
        }
        setClock(&clock);
        if (!app.context) {
            dir = std::make_unique<TempDir>();
            seedQuietAppFolder(*dir);
            ports = fakemirvak::freePorts();
            dir->write("data/config.ini",
                       std::string(quietConfig) + "mirvakAddress = 127.0.0.1\n" + ports.settingsText());
            app.device = createQuietNullDevice(1280, 720);
            ASSERT_NE(app.device, nullptr);
            app.start(*dir);
        }
        app.context->eventReceiver->getEventQueue().clear();
        for (gui::IGUIElement* child : root()->getChildren()) before.push_back(child);
        clock.onSleep = [this] { script.run(); };
    }
    void TearDown() override {
        clock.onSleep = nullptr;
        if (!app.context) return;
        const core::list<gui::IGUIElement*> children = root()->getChildren();
        for (gui::IGUIElement* child : children)
            if (dynamic_cast<CMBox*>(child) != nullptr && std::find(before.begin(), before.end(), child) == before.end())
                root()->removeChild(child);
        if (HasFailure() || app.device->getVideoDriver()->getScreenSize() != core::dimension2du(1280, 720)) app.stop();
    }
    Context& context() { return *app.context; }
    gui::IGUIElement* root() { return app.device->getGUIEnvironment()->getRootGUIElement(); }
    FlightStateIMUFactory* factory() {
        return dynamic_cast<FlightStateIMUFactory*>(context().sensorManager->getSensorFactory(0));
    }
    void post(gui::IGUIElement* caller, gui::EGUI_EVENT_TYPE type) {
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.EventType = type;
        app.device->postEventFromUser(event);
    }
    // Clicks the shown button with that text (a box's OK, a chooser button).
    std::function<bool()> click(const wchar_t* text) {
        return [this, text] {
            gui::IGUIButton* b = buttonSaying(root(), text);
            if (!b) return false;
            post(b, gui::EGET_BUTTON_CLICKED);
            return true;
        };
    }
    std::unique_ptr<FlightStateIMU> make(FlightStateIMU::ConfigMode mode) {
        FlightStateIMUFactory* f = factory();
        IniFile ini;
        f->loadSetupFromIni(&ini, "S0");
        return std::make_unique<FlightStateIMU>(mode, &context(), f, f->makeFusionSettings());
    }

    inline static HookedClock clock{1000ull * 1000 * 1000};
    inline static std::unique_ptr<ScopedClock> scoped;
    inline static std::unique_ptr<TempDir> dir;
    inline static NullDeviceApp app;
    // The unit's ports of this start of the application.
    inline static fakemirvak::Ports ports;
    std::vector<gui::IGUIElement*> before;  // the root's children when the test began
    Script script;
};

TEST_F(FlightStateIMUApp, SetupScreenShowsDefaultsAndOkWritesShortestTexts) {
    FlightStateIMUFactory* f = factory();
    ASSERT_NE(f, nullptr) << "registered at index 0";
    const auto& s = f->getScreen();
    ASSERT_NE(s.window, nullptr);
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(s.rowHeight, FlightStateIMUFactory::rowHeightFor(720, context().getRecommendedButtonHeight()));
    IniFile ini;
    ini.set("S0", "MaxAcc", "2.000");
    ini.set("S0", "AccSigma", "0.330");
    ini.set("S0", "autoCalibRecoveryTime", "1234567");
    ini.set("S0", "configMode", "MIRVAK");
    std::wstring shown;
    bool maxAccAfterOff = true, maxAccAfterOn = false;
    script.steps = {[&] {
                        EXPECT_TRUE(s.window->isVisible());
                        // Above every element added since it was built (the panels' buttons).
                        gui::IGUIElement* topmost = nullptr;
                        for (gui::IGUIElement* child : root()->getChildren())
                            if (child->isVisible()) topmost = child;
                        EXPECT_EQ(topmost, s.window);
                        EXPECT_EQ(context().eventReceiver->getBackButton(), s.cancel);
                        shown = std::wstring(s.maxAcc->getText()) + L"|" + s.accSigma->getText() + L"|" +
                                s.gpsK->getText() + L"|" + s.restAcc->getText() + L"|" + s.timeout->getText() +
                                L"|" + s.mode->getItem(static_cast<u32>(s.mode->getSelected()));
                        s.gpsFilter->setChecked(false);
                        post(s.gpsFilter, gui::EGET_CHECKBOX_CHANGED);
                        return true;
                    },
                    passes(3),
                    [&] {
                        maxAccAfterOff = s.maxAcc->isEnabled();
                        s.gpsFilter->setChecked(true);
                        post(s.gpsFilter, gui::EGET_CHECKBOX_CHANGED);
                        return true;
                    },
                    passes(3),
                    [&] {
                        maxAccAfterOn = s.maxAcc->isEnabled();
                        post(s.help, gui::EGET_BUTTON_CLICKED);
                        return true;
                    },
                    [&] {
                        // In the help: leave it with its own back button.
                        if (!context().panelManager->isManualVisible()) return false;
                        post(context().eventReceiver->getBackButton(), gui::EGET_BUTTON_CLICKED);
                        return true;
                    },
                    [&] {
                        if (context().panelManager->isManualVisible() || !s.window->isVisible()) return false;
                        post(s.ok, gui::EGET_BUTTON_CLICKED);
                        return true;
                    },
                    [] { return true; }};
    EXPECT_TRUE(f->setup(&ini, "S0"));
    EXPECT_EQ(shown, L"2|0.330|1.0|.1|2000|automatic");
    EXPECT_FALSE(maxAccAfterOff);
    EXPECT_TRUE(maxAccAfterOn);
    EXPECT_FALSE(s.window->isVisible());
    const std::pair<const char*, const char*> written[] = {
        {"UseGPSFilter", "1"},   {"MaxAcc", "2"},         {"gpsK", "1"},
        {"slerpPerSecond", "0.7"}, {"RollContribution", "0.25"}, {"FallbackSpeed", "120"},
        {"AccSigma", "0.33"},    {"MagSigma", "0.33"},    {"AngularSigma", "1.5"},
        {"lmodeSelected", "0"},  {"timeout", "2000"},     {"autoCalibFactor", "0.4"},
        {"restAccThreshhold", "0.1"}, {"restGyrThreshhold", "0.24"}, {"autoCalibRecoveryTime", "1234567"},
        {"configMode", "MIRVAK"}};
    for (const auto& [key, value] : written) EXPECT_EQ(ini.get("S0", key), value) << key;

    // Cancel, and the back key (the same button), change nothing.
    IniFile untouched;
    untouched.set("S0", "timeout", "7");
    script.steps = {[&] {
                        s.timeout->setText(L"99");
                        post(context().eventReceiver->getBackButton(), gui::EGET_BUTTON_CLICKED);
                        return true;
                    },
                    [] { return true; }};
    EXPECT_FALSE(f->setup(&untouched, "S0"));
    EXPECT_EQ(untouched.get("S0", "timeout"), "7");
    EXPECT_FALSE(untouched.isAvailable("S0", "MaxAcc"));
}

TEST_F(FlightStateIMUApp, ChooserOnThisMachineRefusesAttitudeAndTakesGnssOnly) {
    auto sensor = make(FlightStateIMU::ASK_USER);
    EXPECT_EQ(sensor->getEngine(), nullptr);
    EXPECT_EQ(context().sensorManager->getActiveRadioManager(), sensor->getRadioClient());
    // Nothing is current: no engine, and no radio record either.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
        EXPECT_EQ(sensor->getWarning(static_cast<ISensorData::Type>(t)), ISensor::WRONG) << t;
    EXPECT_EQ(sensor->getSensorDetails(), "n/A");
    std::wstring result;
    video::SColor colour;
    int errorBoxes = 0;
    script.steps = {[&] {
                        gui::IGUIButton* internal = buttonSaying(root(), L"Internal sensors");
                        if (!internal) return false;
                        std::vector<gui::IGUIElement*> all;
                        collect(root(), all);
                        for (gui::IGUIElement* e : all)
                            if (e->getText() && std::wstring(e->getText()).find(L"GPS / GNSS:") != std::wstring::npos) {
                                result = e->getText();
                                colour = static_cast<gui::IGUIStaticText*>(e)->getOverrideColor();
                            }
                        EXPECT_EQ(internal->getID(), context().skin->getButtonStyle("confirmation"));
                        EXPECT_EQ(context().eventReceiver->getBackButton(), internal);
                        post(internal, gui::EGET_BUTTON_CLICKED);
                        return true;
                    },
                    passes(3),
                    [&] {
                        errorBoxes = static_cast<int>(
                            boxesSaying(root(), L"Error: Your device does not have the required sensors for AHRS.").size());
                        return true;
                    },
                    click(L"OK"), click(L"GNSS only"), [] { return true; }};
    EXPECT_FALSE(sensor->Update());
    EXPECT_EQ(result, FlightStateIMU::makeTestResultText(false, false, false, true, true));
    EXPECT_EQ(colour, video::SColor(0xffff0000));
    EXPECT_EQ(errorBoxes, 1);
    ASSERT_NE(sensor->getEngine(), nullptr);
    EXPECT_EQ(sensor->getMode(), FlightStateIMU::INTERNAL_AHRS);
    EXPECT_FALSE(sensor->hasAttitude());
}

TEST_F(FlightStateIMUApp, ScreenSizeChangeClosesTheChooserAndTheNextUpdateReopensIt) {
    auto sensor = make(FlightStateIMU::ASK_USER);
    int opened = 0;
    script.steps = {[&] {
                        if (!buttonSaying(root(), L"GNSS only")) return false;
                        ++opened;
                        app.device->getVideoDriver()->OnResize(core::dimension2du(1000, 700));
                        return true;
                    },
                    [] { return true; }};
    EXPECT_FALSE(sensor->Update());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(sensor->getEngine(), nullptr);
    EXPECT_EQ(buttonSaying(root(), L"GNSS only"), nullptr) << "closed";
    script.steps = {click(L"GNSS only"), [] { return true; }};
    sensor->Update();
    EXPECT_NE(sensor->getEngine(), nullptr);
}

// An engine that has data when told and counts the gyro calibrations asked of it.
struct PromptEngine : ISensorFusion {
    bool hasData = false;
    bool calibrated = false;
    int gyroCalibrations = 0;
    void setFallbackSpeed(double) override {}
    ISensorData* getData(ISensorData::Type) override { return nullptr; }
    bool isDataTypeSupported(ISensorData::Type) override { return false; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    ISensor::WarningLevel getWarning(ISensorData::Type) override { return ISensor::GOOD; }
    bool hasCurrentData(ISensorData::Type) override { return false; }
    std::string getSensorDetails() override { return ""; }
    int getCalibrationVersion() override { return 0; }
    core::vector3d<double> getInstallationCalibration() override { return {}; }
    void OnCalibrationEvent(CALIBRATION_EVENT event, double*, unsigned) override {
        if (event == CALIBRATE_GYRO) ++gyroCalibrations;
    }
    bool Update(std::string&, int&, bool&) override { return hasData; }
    bool manualGyroCalibrationDone() override { return calibrated; }
};

// The gyro calibration prompt: only with attitude, only on an update with data, only while the
// engine was not calibrated, and once per sensor; "Calibrate now" starts the calibration.
TEST_F(FlightStateIMUApp, GyroPromptAtMostOnceAndOnlyWithAttitudeAndData) {
    struct Case {
        bool attitude, calibrated;
        int prompts;  // over an update without data and two with data
    };
    for (const Case& c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        auto sensor = make(FlightStateIMU::ASK_USER);
        auto fake = std::make_unique<PromptEngine>();
        PromptEngine* engine = fake.get();
        engine->calibrated = c.calibrated;
        sensor->useEngine(std::move(fake), c.attitude);
        int prompts = 0;
        // The box's own answers, as its buttons give them.
        auto prompt = [&] {
            for (CMBox* box : boxesStartingWith(root(), L"Calibration:"))
                if (box->isVisible()) return box;
            return static_cast<CMBox*>(nullptr);
        };
        script.steps = {[&] {
                            CMBox* box = prompt();
                            if (!box) return false;
                            EXPECT_NE(buttonSaying(box, L"Calibrate now"), nullptr);
                            ++prompts;
                            box->OnPositive();
                            return true;
                        },
                        [] { return true; }};
        EXPECT_FALSE(sensor->Update());
        EXPECT_EQ(prompts, 0) << "no data yet";
        engine->hasData = true;
        EXPECT_TRUE(sensor->Update());
        script.steps = {[&] {  // a prompt shown again (a fault) is counted and cancelled
                            CMBox* box = prompt();
                            if (!box) return false;
                            ++prompts;
                            box->OnNegative();
                            return true;
                        },
                        [] { return true; }};
        EXPECT_TRUE(sensor->Update());
        EXPECT_EQ(prompts, c.prompts) << c.attitude << c.calibrated;
        EXPECT_EQ(engine->gyroCalibrations, c.prompts);
        EXPECT_EQ(prompt(), nullptr) << "the prompt is gone";
    }
}

// The unit on its ports: data for the fusion link at every frame wait.
TEST_F(FlightStateIMUApp, MirvakModeWithAndWithoutTheUnit) {
    {
        // No unit: the error box, no engine.
        int boxes = 0;
        script.steps = {[&] {
                            boxes = static_cast<int>(boxesSaying(root(), L"Error: Mirvak not connected.\nPlease check your wifi settings and\nmake sure the Mirvak is turned on.").size());
                            return boxes > 0;
                        },
                        [] { return true; }};
        auto sensor = make(FlightStateIMU::MIRVAK);
        EXPECT_EQ(sensor->getEngine(), nullptr);
        // The box is added after the last wait; look now.
        EXPECT_EQ(boxesStartingWith(root(), L"Error: Mirvak not connected.").size(), 1u);
        for (CMBox* box : boxesStartingWith(root(), L"Error: Mirvak not connected.")) box->remove();
    }
    fakemirvak::Unit unit("127.0.0.1", ports.fusion, ports.radio);
    Attitude_Data attitude;
    attitude.timeStamp = 5;
    int length = 0;
    const void* form = attitude.serialize(&length);
    const Bytes datagram = fakemirvak::join({fakemirvak::record(ISensorData::ATTITUDE, form, length),
                                             fakemirvak::status(false, 1, 0, 0, 0, {{16, 2}, {1, 0}, {2, 0}})});
    script.steps = {[&] {
                        unit.data.sendTo(ports.fusionData, datagram);
                        return false;
                    }};
    auto sensor = make(FlightStateIMU::MIRVAK);
    script.steps = {[] { return true; }};
    ASSERT_NE(sensor->getEngine(), nullptr);
    EXPECT_EQ(sensor->getMode(), FlightStateIMU::MIRVAK);
    ASSERT_NE(sensor->getData(ISensorData::ATTITUDE), nullptr);
    EXPECT_EQ(static_cast<Attitude_Data*>(sensor->getData(ISensorData::ATTITUDE))->timeStamp, 5u);
    EXPECT_EQ(sensor->getWarning(ISensorData::LOCALIZER), ISensor::WRONG) << "no localizer record yet";
    EXPECT_EQ(sensor->getWarning(ISensorData::ATTITUDE), ISensor::GOOD);

    // A radio record reaches getData once the radio link is up (the listener's backlog completes
    // the connection; the clock moves so a link dropped by the jumps above is retried).
    LocGs_Data loc(true);
    loc.amplitude90Hz = 0.3f;
    loc.amplitude150Hz = 0.2f;
    const void* locForm = loc.serialize(&length);
    for (int i = 0; i < 2000 && !sensor->getData(ISensorData::LOCALIZER); ++i) {
        unit.data.sendTo(ports.radioData, fakemirvak::radioStatus({6}, {2}, {109500000}));
        unit.data.sendTo(ports.radioData, fakemirvak::radioRecord(0, ISensorData::LOCALIZER, locForm, length));
        unit.data.sendTo(ports.fusionData, datagram);
        sensor->Update();
        clock.advanceMilliSecs(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(sensor->getData(ISensorData::LOCALIZER), nullptr);
    EXPECT_FLOAT_EQ(static_cast<LocGs_Data*>(sensor->getData(ISensorData::LOCALIZER))->amplitude90Hz, 0.3f);
    EXPECT_EQ(sensor->getWarning(ISensorData::LOCALIZER), ISensor::GOOD) << "the unit's 2 is overruled";
}

// The unit found late: absent at start it leaves the sensor without an engine and a box saying
// so, and a failed try while that box is open adds no second one. The chooser then comes with the
// next update; once its "Connect the Mirvak" reaches the unit, the box goes too: its cause is
// gone, and it must not lie over the live instruments.
TEST_F(FlightStateIMUApp, TheNotConnectedBoxGoesWhenTheUnitConnects) {
    const std::wstring notConnected = L"Error: Mirvak not connected.";
    script.steps = {[] { return true; }};
    auto sensor = make(FlightStateIMU::MIRVAK);
    ASSERT_EQ(sensor->getEngine(), nullptr);
    ASSERT_EQ(boxesStartingWith(root(), notConnected).size(), 1u);
    EXPECT_EQ(tryConnectToMirvak(&context(), 120), nullptr);
    EXPECT_EQ(boxesStartingWith(root(), notConnected).size(), 1u) << "one box says it once";

    fakemirvak::Unit unit("127.0.0.1", ports.fusion, ports.radio);
    Attitude_Data attitude;
    int length = 0;
    const void* form = attitude.serialize(&length);
    const Bytes datagram = fakemirvak::record(ISensorData::ATTITUDE, form, length);
    script.steps = {click(L"Connect the Mirvak"), [&] {
                        unit.data.sendTo(ports.fusionData, datagram);
                        return false;
                    }};
    sensor->Update();  // the chooser, until the unit is connected
    script.steps = {[] { return true; }};
    ASSERT_NE(sensor->getEngine(), nullptr);
    EXPECT_EQ(sensor->getMode(), FlightStateIMU::MIRVAK);
    EXPECT_TRUE(boxesStartingWith(root(), notConnected).empty());
}

// The Mirvak preset against a unit that announces itself from another address than the
// configured one: the preset is written, and neither message of its test client (the connection
// message and the address hint) outlives that client.
TEST_F(FlightStateIMUApp, MirvakPresetFindsTheUnitByItsBeaconAndLeavesNoMessageBehind) {
    fakemirvak::Unit unit("127.0.0.2", ports.fusion, ports.radio);
    fakemirvak::UdpSender beacon("127.0.0.2");
    Attitude_Data attitude;
    int length = 0;
    const void* form = attitude.serialize(&length);
    const Bytes datagram = fakemirvak::record(ISensorData::ATTITUDE, form, length);
    script.steps = {[&] {
        beacon.sendText(ports.beacon, "Vantora-Mirvak");
        unit.data.sendTo(ports.fusionData, datagram);
        return false;
    }};
    FakeScreen screen;
    IScreenServices* const programScreen = context().screen;
    context().screen = &screen;
    QuelmoAvionicsMirvakConfig preset(&context());
    IniFile file;
    const bool chosen = preset.OnConfigChosen(&file);
    context().screen = programScreen;
    script.steps = {[] { return true; }};
    EXPECT_TRUE(chosen);
    EXPECT_EQ(file.get("S1", "configMode"), "MIRVAK");
    ASSERT_EQ(screen.messages.size(), 2u) << "the connection message and the hint";
    int shownBefore = 0;
    for (const auto& entry : screen.messages) {
        EXPECT_EQ(entry.second.text, "") << "cleared";
        if (entry.second.times >= 2) ++shownBefore;
    }
    EXPECT_GE(shownBefore, 1) << "the hint was shown, then cleared";
}

}  // namespace flight_state_imu_test
