#include "menu/ConfigOverrides.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ConcurrentImageLoader.h"
#include "core/Context.h"
#include "EngineInput.h"
#include "core/EventReceiver.h"
#include "sensors/ISensorFactory.h"
#include "common/IniFile.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "common/timing.h"

using irr::gui::IGUIElement;

namespace {

// A sensor kind with a fixed list of data types; its settings form answers as the test says.
class TypedFactory : public ISensorFactory {
public:
    TypedFactory(std::string name, std::vector<ISensorData::Type> types)
        : name(std::move(name)), types(std::move(types)) {}
    void loadSetupFromIni(IniFile*, std::string) override {}
    bool setup(IniFile* ini, std::string section) override {
        ++setupRuns;
        if (onSetup) return onSetup(ini, section);
        return true;
    }
    ISensor* Create() override { return nullptr; }
    std::string getName() override { return name; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return types; }
    bool isDataTypeSupported(ISensorData::Type type) override {
        for (ISensorData::Type t : types)
            if (t == type) return true;
        return false;
    }

    std::string name;
    std::vector<ISensorData::Type> types;
    std::function<bool(IniFile*, const std::string&)> onSetup;
    int setupRuns = 0;
};

std::vector<ISensorData::Type> allTypes() {
    std::vector<ISensorData::Type> types;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) types.push_back(static_cast<ISensorData::Type>(t));
    return types;
}

IniFile iniFrom(const std::string& text) {
    IniFile ini;
    ini.setFromString(text.c_str());
    return ini;
}

// "D0 = n" ... "D22 = n" except the listed types, which take the listed values.
std::string defaultsText(int n, const std::vector<std::pair<int, int>>& except = {}) {
    std::string text;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        int value = n;
        for (const auto& e : except)
            if (e.first == t) value = e.second;
        text += "D" + std::to_string(t) + " = " + std::to_string(value) + "\n";
    }
    return text;
}

const char* const kInertialDefaults =
    "AccSigma = 0.33\nAngularSigma = 1.5\nFallbackSpeed = 120\nMagSigma = 0.33\nMaxAcc = 1\n"
    "RollContribution = 0.25\nUseGPSFilter = 1\nautoCalibFactor = 0.4\nautoCalibRecoveryTime = 36000\ngpsK = 1\n"
    "lmodeSelected = 0\nrestAccThreshhold = 0.1\nrestGyrThreshhold = 0.24\nslerpPerSecond = 0.7\ntimeout = 2000\n";

// Settings with three configured sensors, a forwarder and a section beyond the sensor count.
const char* const kThreeSensors =
    "SensorCount = 4\nD0 = 2\nD4 = 3\nD15 = 3\nForwarderCount = 1\nseededMarker = 1\n"
    "[F1]\nForwarderFactory = 1\n"
    "[S1]\nFactoryName = UDP (forwarded data)\nFactoryIndex = 2\nport = 1991\n"
    "[S2]\nFactoryName = FlightGear Flight Simulator\nFactoryIndex = 4\n"
    "[S3]\nFactoryName = GDL90 compatible device\nFactoryIndex = 6\nport = 4000\n"
    "[S9]\nkeep = 1\n";
IGUIElement* findByText(IGUIElement* root, const std::wstring& text) {
    if (root->getText() && text == root->getText()) return root;
    for (IGUIElement* child : root->getChildren())
        if (IGUIElement* found = findByText(child, text)) return found;
    return nullptr;
}

IGUIElement* findVisibleByText(IGUIElement* root, const std::wstring& text) {
    if (!root->isVisible()) return nullptr;
    if (root->getText() && text == root->getText()) return root;
    for (IGUIElement* child : root->getChildren())
        if (IGUIElement* found = findVisibleByText(child, text)) return found;
    return nullptr;
}

// A visible element whose text holds part.
IGUIElement* findShowing(IGUIElement* root, const std::wstring& part) {
    if (!root->isVisible()) return nullptr;
    if (root->getText() && std::wstring(root->getText()).find(part) != std::wstring::npos) return root;
    for (IGUIElement* child : root->getChildren())
        if (IGUIElement* found = findShowing(child, part)) return found;
    return nullptr;
}

// Visible children other than the main menu's bar buttons.
unsigned visibleChildren(IGUIElement* root) {
    unsigned n = 0;
    for (IGUIElement* child : root->getChildren())
        n += child->isVisible() && child->getType() != irr::gui::EGUIET_BUTTON ? 1 : 0;
    return n;
}

// The application on the null device in a scratch folder (with the program's media), and a sensor
// registry of the program's kinds, in the program's order, with data types the test chooses.
class ConfigOverridesTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedQuietAppFolder(dir, true, std::string(quietConfig) + "makerPageAddress = http://127.0.0.1:9/maker\n");
        device = createQuietNullDevice(1280, 720);
        ASSERT_NE(device, nullptr);
        app.start(dir);
        ASSERT_NE(context->sensorManager, nullptr);
        // Nothing here may start a browser.
        context->programStarter = [](const std::vector<std::string>&) { return 1; };

        registry = std::make_unique<SensorManager>(nullptr, "/nonexistent/");
        using T = ISensorData::Type;
        const auto add = [&](const char* name, std::vector<ISensorData::Type> types) {
            auto* factory = new TypedFactory(name, std::move(types));
            registry->addSensorFactory(factory);
            return factory;
        };
        add("Vadevavi ZazidoDoruzu", allTypes());
        replay = add("LogFile", {T::GPS, T::POSITION, T::ALTITUDE});
        add("UDP (forwarded data)", {});
        add("Flybox Autopilot + Sensors", {T::ATTITUDE, T::HEADING, T::POSITION});
        add("FlightGear Flight Simulator", {T::GPS, T::POSITION});
        add("XPlane Flight Simulator", {T::GPS, T::POSITION, T::AIR_SPEED});
        add("GDL90 compatible device", {T::TRAFFIC, T::UAT_UPLINK});
        add("Position Simulation", {T::POSITION, T::GROUND_SPEED});
        add("RPCSensor", {T::AIR_SPEED, T::ENGINE});
        add("DAR Idazoru / Mirvak 2", {T::ANGLE_OF_ATTACK, T::EXTENDED_HEADING});
        programRegistry = context->sensorManager;
        context->sensorManager = registry.get();
    }
    void TearDown() override {
        if (context) context->sensorManager = programRegistry;
        context.reset();
        registry.reset();
        app.stop();
    }

    IGUIElement* root() { return device->getGUIEnvironment()->getRootGUIElement(); }

    // Runs work from inside whatever modal loop is running, once per frame until it returns true:
    // the image loader hands decoded images over inside Context::yieldAndUpdate.
    void duringModalLoop(std::function<bool()> work) {
        context->imageLoader->loadImage(testpaths::sourceDir() + "/media/white.png",
                                        [this, work](irr::video::IImage* image) {
                                            if (image) image->drop();
                                            if (!work()) duringModalLoop(work);
                                        });
    }
    // Clicks the list entry with that text as soon as the dialog shows it.
    void answerList(const std::wstring& entry) {
        auto passes = std::make_shared<int>(0);
        duringModalLoop([this, entry, passes] {
            // Never hang the suite: a dialog that does not show the entry is stopped.
            if (++*passes > 500) {
                ADD_FAILURE() << "the list never showed the entry";
                device->closeDevice();
                return true;
            }
            IGUIElement* button = findVisibleByText(root(), entry);
            if (!button) return false;
            postClick(device, button->getAbsolutePosition().getCenter());
            return true;
        });
    }

    TempDir dir;
    NullDeviceApp app;
    irr::IrrlichtDevice*& device = app.device;
    std::unique_ptr<Context>& context = app.context;
    std::unique_ptr<SensorManager> registry;
    SensorManager* programRegistry = nullptr;
    TypedFactory* replay = nullptr;
};

TEST(FindSensorFactory, FirstExactNameWins) {
    TypedFactory a("GDL90 compatible device", {}), b("LogFile", {}), b2("LogFile", {});
    const std::vector<ISensorFactory*> factories = {&a, &b, &b2};
    const struct {
        const char* name;
        int position;
    } cases[] = {
        {"LogFile", 1},  // two of that name: the lower position
        {"GDL90 compatible device", 0},
        {"logfile", -1},  // case counts
        {"LogFile ", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(findSensorFactory(factories, c.name), c.position) << c.name;
    EXPECT_EQ(findSensorFactory({}, "LogFile"), -1);
}

TEST(DeleteAllSensorConfigs, RemovesTheSectionsBelowTheStoredCountOnly) {
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } cases[] = {
        {"three stored sensors",
         "SensorCount = 3\nD0 = 2\nD7 = 1\n[S1]\na = 1\n[S2]\nb = 2\n[S7]\nc = 3\n[F1]\nx = 1\n",
         "SensorCount = 1\nD0 = 2\nD7 = 1\n[S7]\nc = 3\n[F1]\nx = 1\n"},
        {"S0 counts as well", "SensorCount = 2\n[S0]\na = 1\n[S1]\nb = 2\n", "SensorCount = 1\n"},
        {"no count", "D0 = 1\n[S1]\na = 1\n", "SensorCount = 1\nD0 = 1\n[S1]\na = 1\n"},
        {"count not a number", "SensorCount = many\n[S1]\na = 1\n", "SensorCount = 1\n[S1]\na = 1\n"},
        {"leading number read", "SensorCount = 2x\n[S1]\na = 1\n[S2]\nb = 1\n", "SensorCount = 1\n[S2]\nb = 1\n"},
        {"negative count", "SensorCount = -4\n[S1]\na = 1\n", "SensorCount = 1\n[S1]\na = 1\n"},
        {"huge count", "SensorCount = 99999999999999999999999\n[S1]\na = 1\n[S123456789]\nb = 1\n[Sx]\nc = 1\n",
         "SensorCount = 1\n[Sx]\nc = 1\n"},
        {"only plain numbers", "SensorCount = 5\n[S01]\na = 1\n[S1a]\nb = 1\n[s1]\nc = 1\n",
         "SensorCount = 1\n[S01]\na = 1\n[S1a]\nb = 1\n[s1]\nc = 1\n"},
    };
    for (const auto& c : cases) {
        IniFile file = iniFrom(c.before);
        deleteAllSensorConfigs(&file);
        EXPECT_EQ(file.toString(), iniFrom(c.after).toString()) << c.what;
    }
}

TEST(InertialDefaults, OverwriteTheirKeysAndKeepTheRest) {
    IniFile file = iniFrom("[S1]\nAccSigma = 9\nconfigMode = MIRVAK\nown = x\n[S2]\nAccSigma = 9\n");
    setFlightStateIMUDefaultValues("S1", &file);
    EXPECT_EQ(file.toString(),
              iniFrom(std::string("[S1]\nconfigMode = MIRVAK\nown = x\n") + kInertialDefaults + "[S2]\nAccSigma = 9\n")
                  .toString());
}

TEST(MissingSensors, TheMessageNamesEachMissingSensorInOrder) {
    const std::wstring head = L"Error: A gyroscope, accelerometer, magnetometer and GPS/GNSS receiver is required.\n";
    const struct {
        bool gyro, acc, mag, gnss;
        std::wstring tail;
    } cases[] = {
        {true, true, false, false, L"Magnetometer is missing.\nGNSS/GPS is missing.\n"},
        {false, true, true, true, L"Gyroscope is missing.\n"},
        {false, false, false, false,
         L"Gyroscope is missing.\nAccelerometer is missing.\nMagnetometer is missing.\nGNSS/GPS is missing.\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(makeMissingSensorsText(c.gyro, c.acc, c.mag, c.gnss), head + c.tail);
    NullDevice dev;
    EXPECT_TRUE(handleSensors(dev.device, true, true, true, true));
    EXPECT_TRUE(dev.root()->getChildren().empty()) << "nothing to say when all are there";
}

class MinimalPreset : public IConfigOverride {
public:
    std::wstring getName() override { return L"minimal"; }
};

TEST(ConfigOverrideContract, DefaultsOfTheInterface) {
    MinimalPreset preset;
    IniFile file = iniFrom(kThreeSensors);
    EXPECT_EQ(preset.getIcon(), nullptr);
    EXPECT_EQ(preset.getWebsiteURL(), "");
    EXPECT_FALSE(preset.isApplicableWebsiteURL());
    EXPECT_EQ(preset.getWebsiteButtonLabel(), L"Website");
    EXPECT_EQ(preset.getDescription(), L"No description available.");
    EXPECT_TRUE(preset.OnConfigChosen(&file));
    EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
}

// Every preset that asks nothing, from settings holding three sensors.
TEST_F(ConfigOverridesTest, EachPresetWritesItsSensorEntries) {
    // Kept: the forwarder, the other keys, and the sections of sensors 2 and 3 for the presets that
    // only rewrite sensor 1, section S9 (beyond the old count) for all.
    const std::string forwarder = "ForwarderCount = 1\nseededMarker = 1\n[F1]\nForwarderFactory = 1\n[S9]\nkeep = 1\n";
    const std::string others = forwarder +
                               "[S2]\nFactoryName = FlightGear Flight Simulator\nFactoryIndex = 4\n"
                               "[S3]\nFactoryName = GDL90 compatible device\nFactoryIndex = 6\nport = 4000\n";
    const std::string gdl90 = "SensorCount = 2\nD0 = 2\nD4 = 3\nD15 = 1\nD18 = 1\n" + forwarder +
                              "[S1]\nFactoryName = GDL90 compatible device\nFactoryIndex = 6\n";
    const struct {
        const char* what;
        std::function<IConfigOverride*(Context*)> make;
        std::string after;
    } cases[] = {
        {"flight planning", [](Context* c) { return new PositionSimulatorConfig(c); },
         "SensorCount = 2\nD0 = 2\nD4 = 1\nD6 = 1\nD15 = 3\n" + others +
             "[S1]\nFactoryName = Position Simulation\nFactoryIndex = 7\nport = 1991\n"},
        {"FlyBox", [](Context* c) { return new FlyBoxConfig(c); },
         "SensorCount = 2\nD0 = 2\nD1 = 1\nD2 = 1\nD4 = 1\nD15 = 3\n" + others +
             "[S1]\nFactoryName = Flybox Autopilot + Sensors\nFactoryIndex = 3\nport = 1991\n"},
        {"USB unit", [](Context* c) { return new Mirvak2Config(c); },
         "SensorCount = 2\nD0 = 2\nD4 = 3\nD15 = 3\nD19 = 1\nD20 = 1\n" + others +
             "[S1]\nFactoryName = DAR Idazoru / Mirvak 2\nFactoryIndex = 9\nport = 1991\n"},
        {"Elektra Solar", [](Context* c) { return new ElektraSolarConfig(c); },
         "SensorCount = 2\nD0 = 2\nD4 = 3\nD9 = 1\nD15 = 3\nD21 = 1\n" + others +
             "[S1]\nFactoryName = RPCSensor\nFactoryIndex = 8\nport = 48753\nflavor = Elektra Solar\n"
             "ipAddress = 127.0.0.1\n"},
        {"generic GDL90", [](Context* c) { return new GDL90Config(c); }, gdl90 + "port = 4000\nflavor = Generic\n"},
        {"Talos", [](Context* c) { return new TalosConfig(c); }, gdl90 + "port = 4000\nflavor = Talos\n"},
        {"Levil", [](Context* c) { return new LevilConfig(c); }, gdl90 + "port = 43211\nflavor = Levil\n"},
        {"PilotAware", [](Context* c) { return new PilotAwareConfig(c); },
         gdl90 + "port = 4000\nflavor = PilotAware\n"},
        {"internal GNSS", [](Context* c) { return new InternalGNSSConfig(c); },
         "SensorCount = 2\n" + defaultsText(1) + forwarder +
             "[S1]\nFactoryName = Vadevavi ZazidoDoruzu\nFactoryIndex = 0\nconfigMode = INTERNAL_GNSS_ONLY\n" +
             kInertialDefaults},
    };
    for (const auto& c : cases) {
        std::unique_ptr<IConfigOverride> preset(c.make(context.get()));
        IniFile file = iniFrom(kThreeSensors);
        EXPECT_TRUE(preset->OnConfigChosen(&file)) << c.what;
        EXPECT_EQ(file.toString(), iniFrom(c.after).toString()) << c.what;
        EXPECT_EQ(visibleChildren(root()), 0u) << c.what << ": nothing asked, nothing shown";
    }
}

// The fixed positions some presets write must match the program's own registry, or the sensor
// manager would build a different sensor than the one named.
TEST_F(ConfigOverridesTest, WrittenFactoryIndexNamesTheWrittenFactoryInTheProgramsRegistry) {
    context->sensorManager = programRegistry;
    const std::function<IConfigOverride*(Context*)> makers[] = {
        [](Context* c) { return new PositionSimulatorConfig(c); },
        [](Context* c) { return new FlyBoxConfig(c); },
        [](Context* c) { return new Mirvak2Config(c); },
        [](Context* c) { return new ElektraSolarConfig(c); },
        [](Context* c) { return new GDL90Config(c); },
        [](Context* c) { return new LevilConfig(c); },
        [](Context* c) { return new InternalGNSSConfig(c); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<IConfigOverride> preset(make(context.get()));
        IniFile file = iniFrom(kThreeSensors);
        ASSERT_TRUE(preset->OnConfigChosen(&file));
        const int index = std::stoi(file.get("S1", "FactoryIndex"));
        ISensorFactory* factory = programRegistry->getSensorFactory(static_cast<unsigned>(index));
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->getName(), file.get("S1", "FactoryName"));
    }
}

TEST_F(ConfigOverridesTest, AMissingSensorKindWritesNothing) {
    SensorManager empty(nullptr, "/nonexistent/");
    context->sensorManager = &empty;
    const std::function<IConfigOverride*(Context*)> makers[] = {
        [](Context* c) { return new GDL90Config(c); },
        [](Context* c) { return new TalosConfig(c); },
        [](Context* c) { return new InternalGNSSConfig(c); },
        [](Context* c) { return new QuelmoAvionicsMirvakConfig(c); },
        [](Context* c) { return new LogFileConfig(c); },
        [](Context* c) { return new GLD90WeatherTraffic(c); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<IConfigOverride> preset(make(context.get()));
        IniFile file = iniFrom(kThreeSensors);
        EXPECT_FALSE(preset->OnConfigChosen(&file));
        EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
    }
    EXPECT_EQ(visibleChildren(root()), 0u) << "no dialog before the kinds are known";
}

// The internal sensors as the probe found them.
class ProbedInternalSensors : public InternalSensorConfig {
public:
    ProbedInternalSensors(Context* context, bool gyro, bool acc, bool mag, bool gnss) : InternalSensorConfig(context) {
        gyroAvailable = gyro;
        accAvailable = acc;
        magAvailable = mag;
        gnssAvailable = gnss;
    }
};

TEST_F(ConfigOverridesTest, InternalSensorsAreOnlyChosenWhenAllFourAreThere) {
    {
        ProbedInternalSensors preset(context.get(), true, true, false, false);
        IniFile file = iniFrom(kThreeSensors);
        EXPECT_FALSE(preset.OnConfigChosen(&file));
        EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
        EXPECT_NE(findShowing(root(), L"required.\nMagnetometer is missing.\nGNSS/GPS is missing."), nullptr)
            << "the message box names the missing sensors";
    }
    {
        // This build has no probe for the device's own sensors: none counts as present.
        InternalSensorConfig preset(context.get());
        IniFile file = iniFrom(kThreeSensors);
        EXPECT_FALSE(preset.OnConfigChosen(&file));
        EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
    }
    ProbedInternalSensors preset(context.get(), true, true, true, true);
    IniFile file = iniFrom(kThreeSensors);
    EXPECT_TRUE(preset.OnConfigChosen(&file));
    EXPECT_EQ(file.toString(),
              iniFrom(std::string("ForwarderCount = 1\nseededMarker = 1\nSensorCount = 2\n") + defaultsText(1) +
                      "[F1]\nForwarderFactory = 1\n[S9]\nkeep = 1\n"
                      "[S1]\nFactoryName = Vadevavi ZazidoDoruzu\nFactoryIndex = 0\nconfigMode = INTERNAL_AHRS\n" +
                      kInertialDefaults)
                  .toString());
}

class ReachableUnit : public QuelmoAvionicsMirvakConfig {
public:
    using QuelmoAvionicsMirvakConfig::QuelmoAvionicsMirvakConfig;
    bool reachable = true;

protected:
    bool reachUnit() override { return reachable; }
};

TEST_F(ConfigOverridesTest, TheWiFiUnitIsOnlyChosenOnceItAnswered) {
    {
        // No unit answers here: the connection attempt runs its whole four seconds, on a clock
        // that its own pauses move on instead of the test's time.
        ManualClock clock(1000000);
        ScopedClock onManualClock(clock);
        QuelmoAvionicsMirvakConfig preset(context.get());
        IniFile file = iniFrom(kThreeSensors);
        EXPECT_FALSE(preset.OnConfigChosen(&file));
        EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
        EXPECT_NE(findShowing(root(),
                              L"Error: Mirvak not connected.\nPlease check your wifi settings and\nmake sure "
                              L"the Mirvak is turned on."),
                  nullptr);
    }
    ReachableUnit preset(context.get());
    IniFile file = iniFrom("SensorCount = 1\n");
    EXPECT_TRUE(preset.OnConfigChosen(&file));
    EXPECT_EQ(file.toString(),
              iniFrom(std::string("SensorCount = 2\n") + defaultsText(1) +
                      "[S1]\nFactoryName = Vadevavi ZazidoDoruzu\nFactoryIndex = 0\nconfigMode = MIRVAK\n" +
                      kInertialDefaults)
                  .toString());
}

TEST_F(ConfigOverridesTest, FlightSimulatorIsAskedFromAList) {
    const std::string kept = "ForwarderCount = 1\nseededMarker = 1\n[F1]\nForwarderFactory = 1\n[S9]\nkeep = 1\n";
    const struct {
        const wchar_t* answer;
        bool chosen;
        std::string after;
    } cases[] = {
        {L"XPlane", true,
         "SensorCount = 2\nD0 = 1\nD4 = 1\nD9 = 1\nD15 = 3\n" + kept +
             "[S1]\nFactoryName = XPlane Flight Simulator\nFactoryIndex = 5\n"},
        {L"FlightGear", true,
         "SensorCount = 2\nD0 = 1\nD4 = 1\nD15 = 3\n" + kept +
             "[S1]\nFactoryName = FlightGear Flight Simulator\nFactoryIndex = 4\n"},
        {L"Cancel", false, kThreeSensors},
    };
    for (const auto& c : cases) {
        FlightSimulatorConfig preset(context.get());
        IniFile file = iniFrom(kThreeSensors);
        answerList(c.answer);
        EXPECT_EQ(preset.OnConfigChosen(&file), c.chosen);
        EXPECT_EQ(file.toString(), iniFrom(c.after).toString());
        EXPECT_EQ(findByText(root(), L"Please select your Flight Simulator:"), nullptr) << "the list is gone";
    }
}

TEST_F(ConfigOverridesTest, DeviceStoppingDuringTheListAbandonsTheChoice) {
    FlightSimulatorConfig preset(context.get());
    IniFile file = iniFrom(kThreeSensors);
    duringModalLoop([this] {
        device->closeDevice();
        return true;
    });
    EXPECT_FALSE(preset.OnConfigChosen(&file));
    EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
}

class ProbedCombination : public GLD90WeatherTraffic {
public:
    ProbedCombination(Context* context, bool all) : GLD90WeatherTraffic(context) {
        gyroAvailable = accAvailable = magAvailable = gnssAvailable = all;
    }
};

TEST_F(ConfigOverridesTest, CombinationWithTheReceiverTakesTrafficAndUplinksFromIt) {
    const std::string receiver =
        "[S2]\nFactoryName = GDL90 compatible device\nFactoryIndex = 6\nport = 4000\n"
        "flavor = Generic\n";
    const std::string kept = "ForwarderCount = 1\nseededMarker = 1\n";
    const std::string keptSections = "[F1]\nForwarderFactory = 1\n[S9]\nkeep = 1\n";
    const struct {
        const char* what;
        bool sensorsPresent;
        const wchar_t* answer;
        bool chosen;
        std::string after;
    } cases[] = {
        {"GNSS only", false, L"GPS/GNNS only", true,
         kept + "SensorCount = 3\n" + defaultsText(1, {{15, 2}, {18, 2}}) + keptSections +
             "[S1]\nFactoryName = Vadevavi ZazidoDoruzu\nFactoryIndex = 0\nconfigMode = INTERNAL_GNSS_ONLY\n" +
             kInertialDefaults + receiver},
        {"full AHRS", true, L"Tablet/Phone Sensors with AHRS", true,
         kept + "SensorCount = 3\n" + defaultsText(1, {{15, 2}, {18, 2}}) + keptSections +
             "[S1]\nFactoryName = Vadevavi ZazidoDoruzu\nFactoryIndex = 0\nconfigMode = INTERNAL_AHRS\n" +
             kInertialDefaults + receiver},
        {"full AHRS without the sensors", false, L"Tablet/Phone Sensors with AHRS", false, kThreeSensors},
        {"cancelled", true, L"Cancel", false, kThreeSensors},
    };
    for (const auto& c : cases) {
        ProbedCombination preset(context.get(), c.sensorsPresent);
        IniFile file = iniFrom(kThreeSensors);
        answerList(c.answer);
        EXPECT_EQ(preset.OnConfigChosen(&file), c.chosen) << c.what;
        EXPECT_EQ(file.toString(), iniFrom(c.after).toString()) << c.what;
    }
}

TEST_F(ConfigOverridesTest, RecordingReplayTakesTheRecordingFromTheReplayForm) {
    const std::string before =
        "SensorCount = 3\nD0 = 2\n[S1]\nFactoryName = UDP (forwarded data)\nFactoryIndex = 2\n"
        "fileName = earlier.dat\nport = 1991\n[S2]\nFactoryName = RPCSensor\nFactoryIndex = 8\n";
    // Confirmed: the form's section is S1 and starts from what S1 held.
    std::string seen;
    replay->onSetup = [&](IniFile* ini, const std::string& section) {
        seen = section + ":" + ini->get(section, "fileName");
        ini->set(section, "fileName", "flight.dat");
        return true;
    };
    LogFileConfig preset(context.get());
    IniFile file = iniFrom(before);
    EXPECT_TRUE(preset.OnConfigChosen(&file));
    EXPECT_EQ(seen, "S1:earlier.dat");
    EXPECT_EQ(file.toString(),
              iniFrom("SensorCount = 2\nD0 = 1\nD4 = 1\nD5 = 1\n[S1]\nFactoryName = LogFile\nFactoryIndex = 1\n"
                      "fileName = flight.dat\nport = 1991\n[S2]\nFactoryName = RPCSensor\nFactoryIndex = 8\n")
                  .toString());

    // Abandoned: the sensor entries stay; what the form itself wrote is its business.
    replay->onSetup = [](IniFile*, const std::string&) { return false; };
    IniFile untouched = iniFrom(before);
    EXPECT_FALSE(preset.OnConfigChosen(&untouched));
    EXPECT_EQ(untouched.toString(), iniFrom(before).toString());
}

TEST_F(ConfigOverridesTest, CustomSetupLeftWithoutConfirmingChangesNothing) {
    context->sensorManager = programRegistry;
    CustomConfig preset(context.get());
    IniFile file = iniFrom(kThreeSensors);
    device->closeDevice();
    EXPECT_FALSE(preset.OnConfigChosen(&file));
    EXPECT_EQ(file.toString(), iniFrom(kThreeSensors).toString());
}

TEST_F(ConfigOverridesTest, IconsLoadAndOnlyConfiguredWebPagesAreOffered) {
    context->sensorManager = programRegistry;
    std::vector<std::unique_ptr<IConfigOverride>> presets;
    presets.emplace_back(new PositionSimulatorConfig(context.get()));
    presets.emplace_back(new InternalSensorConfig(context.get()));
    presets.emplace_back(new InternalGNSSConfig(context.get()));
    presets.emplace_back(new QuelmoAvionicsMirvakConfig(context.get()));
    presets.emplace_back(new Mirvak2Config(context.get()));
    presets.emplace_back(new TalosConfig(context.get()));
    presets.emplace_back(new LevilConfig(context.get()));
    presets.emplace_back(new GDL90Config(context.get()));
    presets.emplace_back(new GLD90WeatherTraffic(context.get()));
    presets.emplace_back(new PilotAwareConfig(context.get()));
    presets.emplace_back(new FlyBoxConfig(context.get()));
    presets.emplace_back(new ElektraSolarConfig(context.get()));
    presets.emplace_back(new LogFileConfig(context.get()));
    presets.emplace_back(new FlightSimulatorConfig(context.get()));
    std::vector<irr::video::ITexture*> icons;
    for (const auto& preset : presets) {
        irr::video::ITexture* icon = preset->getIcon();
        ASSERT_NE(icon, nullptr) << "icon of " << preset->getName().size();
        // The null driver's textures have no size: decode the file itself.
        irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(icon->getName().getPath());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension(), irr::core::dimension2du(128, 128));
        image->drop();
        for (irr::video::ITexture* other : icons) EXPECT_NE(icon, other) << "each preset has its own icon";
        icons.push_back(icon);
        EXPECT_NE(preset->getDescription(), L"No description available.");
        EXPECT_EQ(preset->getWebsiteButtonLabel(), L"Website");
    }
    EXPECT_EQ(CustomConfig(context.get()).getIcon(), nullptr) << "the chooser's gear stands in";

    // Only the maker's home page is configured in this installation.
    EXPECT_FALSE(presets[3]->isApplicableWebsiteURL());
    EXPECT_TRUE(presets[4]->isApplicableWebsiteURL());
    EXPECT_EQ(presets[4]->getWebsiteURL(), "http://127.0.0.1:9/maker");
    for (size_t i = 0; i < presets.size(); ++i)
        if (i != 3 && i != 4) {
            EXPECT_FALSE(presets[i]->isApplicableWebsiteURL()) << i;
        }
}

}  // namespace
