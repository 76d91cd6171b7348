// The map panel itself: its construction on a screen, its options and factory, and its frame
// (traffic, own ship and nose, buttons, scale bar, motion and the return after inactivity).
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "DrawerRecording.h"
#include "FakeTexture.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Traffic_Data.h"
#include "gui/Skin.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DFactory.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace {

// A null device of the screen size with a map context in a fresh folder.
struct CoreMapApp {
    // The driver type decides much of what the tests see: the null driver opens no window and
    // gives maps that draw directly, so one render call is a whole pass. The size matters too,
    // because symbol sizes and margins derive from it: 1280 x 720 makes a screen size of 960, the
    // square root of the pixel count.
    explicit CoreMapApp(irr::u32 width = 1280, irr::u32 height = 720) {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(width, height);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<MapTestContext>(device, dir.path());
        // The element-creation window is laid out from these two numbers: three buttons make its
        // 300 pixels of width, nine rows its 360 of height. Changing them breaks the expectations
        // on that window.
        context->recommendedButtonWidth = 100;
        context->recommendedButtonHeight = 40;
    }
    ~CoreMapApp() {
        // The destructor body runs before the members are destroyed, so the context, which was
        // built on the device, has to be released by hand before the device is dropped.
        context.reset();
        device->drop();
    }
    // Copying is ruled out because the destructor drops the raw device pointer; a copy would drop
    // it a second time.
    CoreMapApp(const CoreMapApp&) = delete;
    CoreMapApp& operator=(const CoreMapApp&) = delete;

    // Declared before the context, so the folder is still there while the context is destroyed.
    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<MapTestContext> context;
};

// A sensor manager whose one sensor is the default of position, heading, altitude and traffic,
// at 50 N 10 E, 0 m, heading 0, without traffic (and of the ground speed, 0 kt, when asked); the
// context's until it goes.
struct CoreMapSensors {
    // Everything must be queued and registered before the settings are loaded in the last step,
    // since loading is what makes the sensors. The manager starts with a path inside the scratch
    // folder that does not exist, which keeps the machine's own battery state out of the test.
    explicit CoreMapSensors(Context* context, bool withGroundSpeed = false)
        : context(context), manager(nullptr, scratch / "no-battery/") {
        registerSensorDataFactories(&manager);
        // As the factory added to this manager it answers to index 0, the FactoryIndex named in
        // section S1 below; a later test fetches it again by that index to queue another sensor.
        auto* kind = new ScriptedSensorFactory();
        sensor = new FakeSensor("fake");
        position = sensor->add(new Position_Data(10.0, 50.0, 0));
        heading = sensor->add(new Heading_Data(0.0, 0));
        altitude = sensor->add(new Altitude_Data(0.0, 0));
        traffic = sensor->add(new Traffic_Data());
        // Without the flag the sensor has no ground speed record and the pointer stays null, so a
        // test that wants to set the speed must ask for it here.
        if (withGroundSpeed) speed = sensor->add(new GroundSpeed_Data(0.0, 0));
        kind->pending.push_back(sensor);
        manager.addSensorFactory(kind);
        IniFile ini;
        // SensorCount includes the null sensor at index 0, so one real sensor makes 2. Each D
        // entry names the default sensor of one data type by index: 1 is the sensor of section S1,
        // 0 would be the null sensor. The two texts differ in D6, the entry for the ground speed.
        ini.setFromString(withGroundSpeed
                              ? "SensorCount = 2\nD2 = 1\nD4 = 1\nD5 = 1\nD6 = 1\nD15 = 1\n[S1]\nFactoryIndex = 0\n"
                              : "SensorCount = 2\nD2 = 1\nD4 = 1\nD5 = 1\nD15 = 1\n[S1]\nFactoryIndex = 0\n");
        manager.loadSensorSettingsFromIni(&ini, false);
        context->sensorManager = &manager;
    }
    // The context holds a plain pointer to the manager, which is a member here and dies right
    // after this body; clearing it keeps the context from pointing at a destroyed manager. The
    // context must therefore outlive this object.
    ~CoreMapSensors() { context->sensorManager = nullptr; }
    CoreMapSensors(const CoreMapSensors&) = delete;
    CoreMapSensors& operator=(const CoreMapSensors&) = delete;

    // A target `feet` above the own altitude (0 m) at the position; unknownAltitude: no height.
    void addTarget(uint32_t address, double longitude, double latitude, double feet, const std::string& name,
                   bool unknownAltitude = false) {
        // The address is the key, so a second call with the same address rewrites that target
        // instead of adding another.
        TrafficElement& t = traffic->traffic[address];
        t.icaoAddress = address;
        t.longitude = longitude;
        t.latitude = latitude;
        // This value stands for a height that is not known. The map shows such a target with a
        // question mark and does not apply the height filter to it, although the number itself is
        // far outside any filter.
        t.altitude = unknownAltitude ? -100000.0 : feet;
        t.capabilityIndex = 1000;  // the height is GNSS altitude, compared with the own
        // A fixed north-east track gives the symbol's rotation something to show: under a track-up
        // map turned by 90 degrees it is drawn at 90 - 45 = 45 degrees.
        t.groundtrack = 45.f;
        t.name = name;
    }

    Context* context;
    // Has to stand before the manager, whose constructor argument is a path inside this folder;
    // members are initialised in the order of their declaration.
    TempDir scratch;
    SensorManager manager;
    // The manager deletes the sensor when it unloads its setup. The record pointers below belong
    // to that sensor, so after an unload they must not be used either. Until then tests write
    // through them to move the aircraft without making new records.
    FakeSensor* sensor = nullptr;
    Position_Data* position = nullptr;
    Heading_Data* heading = nullptr;
    Altitude_Data* altitude = nullptr;
    GroundSpeed_Data* speed = nullptr;
    Traffic_Data* traffic = nullptr;
};

// The texts come in the order they were drawn, which the traffic test compares, and they are those
// of the latest frame, since the map starts its list again with each one.
std::vector<std::string> textsOf(const Map2D& map) {
    std::vector<std::string> texts;
    for (const Map2D::TextDraw& t : map.drawnTexts) texts.push_back(t.text);
    return texts;
}

// Returns the first match, or null when the text was not drawn. The pointer leads into the map's
// own list, so it must be used before the next frame is rendered.
const Map2D::TextDraw* findText(const Map2D& map, const std::string& text) {
    for (const Map2D::TextDraw& t : map.drawnTexts)
        if (t.text == text) return &t;
    return nullptr;
}

// A small PNG of one colour, written through the engine.
void writePng(irr::IrrlichtDevice* device, const std::string& path, irr::video::SColor colour) {
    irr::video::IImage* image =
        device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
    image->fill(colour);
    device->getVideoDriver()->writeImageToFile(image, path.c_str());
    // createImage hands its reference to the caller, so it is released here once the file is
    // written.
    image->drop();
}

}  // namespace

// ---- Construction ----

TEST(Map2DCore, ScreenMetricsOfAFullHDScreen) {
    // The screen size is the geometric mean of the sides: the square root of 1920 x 1080 is 1440.
    // The other lengths are shares of it: 0.79057 x 0.05 x 1440 = 56.92, cut to 56 for the radius
    // and doubled and cut to 113 for the aircraft symbol.
    CoreMapApp app(1920, 1080);
    Map2D map(app.context.get());
    EXPECT_DOUBLE_EQ(map.screenSize, 1440.0);
    EXPECT_EQ(map.symbolRadius, 56);
    EXPECT_EQ(map.aircraftSymbolSize, irr::core::dimension2d<int>(113, 113));
    EXPECT_FLOAT_EQ(map.pickRadius, 36.f);
    EXPECT_NEAR(map.trafficSymbolSize, 56.92, 0.005);
    EXPECT_NEAR(map.zoom, 0.01295, 0.000005);
    // One hundredth of the screen size. The long-tap tolerance is two hundredths and the pinch
    // threshold a tenth; those two are kept squared, so they compare with squared distances.
    EXPECT_DOUBLE_EQ(map.tapTolerance, 14.4);
    EXPECT_DOUBLE_EQ(map.longTapTolerance2, 28.8 * 28.8);
    EXPECT_DOUBLE_EQ(map.pinchPanThreshold2, 144.0 * 144.0);
    // The null driver has no frame-buffer objects: the map draws directly.
    EXPECT_FALSE(map.useRTT);
    EXPECT_EQ(map.viewMode, Map2D::IDLE);
    EXPECT_EQ(map.savedMode, Map2D::IDLE);
    EXPECT_TRUE(map.restartPending);
    EXPECT_EQ(map.snappedElement, -999999999);
    EXPECT_EQ(map.listSelectedId, -999999999);
    EXPECT_EQ(map.selectionPriority, -1);
    EXPECT_GE(map.selectionIds.capacity(), 64u);
    ASSERT_NE(map.labelOptimizer, nullptr);
    // Terrain detail level 0 without a panel manager: 256 x 256.
    ASSERT_NE(map.terrainImage, nullptr);
    EXPECT_EQ(map.terrainImage->getDimension(), irr::core::dimension2d<irr::u32>(256, 256));
}

TEST(Map2DCore, CompassAndLockPicturesFollowTheSkinMode) {
    CoreMapApp app;
    // The pictures have to be on disk before a map is made, because the map looks them up in its
    // constructor. Ten are written; the zoom widget's is left out on purpose for the check of a
    // missing file.
    std::filesystem::create_directories(app.dir / "media");
    for (const char* name :
         {"compass_bg", "compass_needle", "compass_needle2", "compass_bg_modern", "compass_needle_modern",
          "compass_needle2_modern", "lockbutton_closed", "lockbutton_open", "lockbutton_closed_flat",
          "lockbutton_open_flat"})
        writePng(app.device, app.dir / (std::string("media/") + name + ".png"), irr::video::SColor(0xff00ff00));
    Drawer2D* drawer = app.context->drawer;
    irr::gui::IGUISkin* base = app.device->getGUIEnvironment()->createSkin(irr::gui::EGST_WINDOWS_CLASSIC);
    // The function that turns names into paths sends the skin to a folder that is not there, so
    // the skin's own pictures stay apart from the ones written above.
    auto* skin = new Skin(base, app.device, drawer, [](const std::string& name) { return "/nowhere/" + name; },
                          Skin::DARK);
    app.context->skin = skin;
    // Compares by bare file name, since the folder is a new temporary one in each run; a null
    // texture gets a name of its own so that a failed load reads clearly in the message.
    auto name = [](irr::video::ITexture* t) {
        return t == nullptr ? std::string("(none)")
                            : std::filesystem::path(t->getName().getPath().c_str()).filename().string();
    };
    // The mode is set before the map is made, and each mode gets a new map, as the choice happens
    // at construction. Dark and light share one set; the modern mode has its own, with the suffix
    // _modern for the compass and _flat for the lock.
    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        skin->setMode(mode);
        Map2D map(app.context.get());
        const bool modern = mode == Skin::MODERN_DARK;
        EXPECT_EQ(name(map.compassBgTexture), modern ? "compass_bg_modern.png" : "compass_bg.png") << mode;
        EXPECT_EQ(name(map.compassNeedleTexture), modern ? "compass_needle_modern.png" : "compass_needle.png");
        EXPECT_EQ(name(map.compassNeedle2Texture), modern ? "compass_needle2_modern.png" : "compass_needle2.png");
        EXPECT_EQ(name(map.lockClosedTexture), modern ? "lockbutton_closed_flat.png" : "lockbutton_closed.png");
        EXPECT_EQ(name(map.lockOpenTexture), modern ? "lockbutton_open_flat.png" : "lockbutton_open.png");
        // A file that is not there leaves its member null.
        EXPECT_EQ(map.zoomWidgetTexture, nullptr);
    }
    // The context's pointer is cleared before the skin is dropped, so nothing reaches the skin
    // through the context while the device is torn down.
    app.context->skin = nullptr;
    skin->drop();
}

TEST(Map2DCore, RedrawRequestsAndTheTrackOnlyInTrackUp) {
    CoreMapApp app;
    Map2D map(app.context.get());
    // The three notifications share one signature, so one loop can call them through member
    // pointers. The flag is cleared before each call; otherwise the first success would hide a
    // later notification that does nothing.
    void (Map2D::*notifications[])() = {&Map2D::OnChartChanged, &Map2D::OnChartStyleChanged,
                                        &Map2D::OnProcedureChanged};
    for (auto notify : notifications) {
        map.redrawRequested = false;
        (map.*notify)();
        EXPECT_TRUE(map.redrawRequested);
    }
    map.OnFISDataChanged(false);
    EXPECT_FALSE(map.redrawRequested);
    map.OnFISDataChanged(true);
    EXPECT_TRUE(map.redrawRequested);

    // The stored track stays at 123 through all four modes; the getter answers 0, north up,
    // outside track-up. Callers that turn the map should therefore go through the getter and not
    // read the field.
    map.topTrack = 123.0;
    for (int mode : {Map2D::INTERACTIVE, Map2D::DRAGGING, Map2D::IDLE, Map2D::TRACK_UP}) {
        map.viewMode = mode;
        EXPECT_EQ(map.getTopTrack(), mode == Map2D::TRACK_UP ? 123.0 : 0.0) << mode;
    }
}

TEST(Map2DCore, ItsWindowsAndButtonsGoWithIt) {
    CoreMapApp app;
    irr::gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    // The environment may have elements of its own, so the test counts the difference: 7 buttons +
    // 2 windows = 9 more while the map lives, and the same number as before once its scope ends.
    const std::size_t before = root->getChildren().size();
    {
        Map2D map(app.context.get());
        // Seven menu buttons, the options window and the element-creation window; all hidden.
        EXPECT_EQ(root->getChildren().size(), before + 9);
        for (irr::gui::IGUIElement* child : root->getChildren()) EXPECT_FALSE(child->isVisible());
        // Without its screen definition the options window is there, empty.
        ASSERT_NE(map.optionsWindow, nullptr);
        EXPECT_EQ(map.optionsElements.size(), 40u);
        // The element-creation window: 3 buttons wide and 9 rows plus 30 pixels high with a
        // margin of 2 % of the screen size, centred on the screen.
        const int m = static_cast<int>(0.02 * map.screenSize);
        EXPECT_EQ(map.createWindowRect.getWidth(), 300 + 2 * m);
        EXPECT_EQ(map.createWindowRect.getHeight(), 9 * 40 + 30 + 2 * m);
        EXPECT_EQ(map.createWindowRect.getCenter(), irr::core::vector2d<int>(640, 360));
        ASSERT_NE(map.markedPositionCheckBox, nullptr);
        EXPECT_TRUE(map.markedPositionCheckBox->isChecked());
        EXPECT_FALSE(map.aircraftPositionCheckBox->isChecked());
    }
    EXPECT_EQ(root->getChildren().size(), before);
    // A map without a device is still a map.
    Map2D bare(nullptr);
    EXPECT_EQ(bare.optionsWindow, nullptr);
}

// ---- Options and factory ----

TEST(Map2DCore, TheSettingsFormHasTheThirtyRecordsInOrder) {
    const std::wstring& spec = Map2DFactory::settingsFormText();
    std::vector<std::wstring> records;
    std::size_t start = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        // A semicolon ends a record unless a backslash stands before it: the choices of bgType are
        // separated by escaped ones and must stay in one record. The ending semicolon is kept in
        // the record, and the next one starts right after it.
        if (spec[i] == L';' && (i == 0 || spec[i - 1] != L'\\')) {
            records.push_back(spec.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    ASSERT_EQ(records.size(), 30u);
    EXPECT_EQ(records[0], L"bgType,Background Map: ,none\\;vfr\\;low ifr\\;high ifr\\;auto,ONE_OF;");
    EXPECT_EQ(records[14], L"airspacesBelow,Render only airspaces below [ft]: ,9999,INT;");
    EXPECT_EQ(records[23], L"coastlines,Render Coastlines,0,BOOLEAN;");
    EXPECT_EQ(records[29], L"textSize,Text Size 1=100%: ,1,DOUBLE;");
    // These keys are also the names under which the values are read from and written to the
    // settings file, so renaming one would lose the value a user has stored.
    const std::vector<std::wstring> keys = {
        L"bgType",      L"drawNose", L"noseLength",     L"terrainEnable", L"lowObstacles", L"privateAirports",
        L"heliports",   L"succeedingProcedures", L"lowIFR", L"highIFR",   L"airspaces",    L"marks",
        L"chartElements", L"descriptions", L"airspacesBelow", L"closed",  L"glider",       L"irrelevant",
        L"airways",     L"taxiways", L"highways",       L"railways",      L"water",        L"coastlines",
        L"countryborders", L"pois",  L"cities",         L"peaks",         L"trafficFilterAlt", L"textSize"};
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(records[i].substr(0, records[i].find(L',')), keys[i]) << i;
}

TEST(Map2DCore, ReadingSectionsIntoMaps) {
    CoreMapApp app;
    Map2DFactory factory(app.context.get());
    EXPECT_EQ(factory.getName(), "2D-Map");
    // These are the constructor's values. Loading a section replaces them even where the section
    // lacks the key, which is why the empty section below gives 0 and false and not 10000 and
    // true.
    EXPECT_EQ(factory.bgType, IArea::AUTO);  // before any section
    EXPECT_EQ(factory.airspacesBelow, 10000);
    EXPECT_TRUE(factory.coastlines);

    IniFile ini;
    // An empty section: everything off but cities and peaks.
    factory.loadSetupFromIni(&ini, "P0");
    // The map takes its options from the factory at the moment of Create, so the section has to be
    // loaded first. The map also keeps a pointer to the factory, so the factory must outlive it;
    // here it does by being declared earlier.
    std::unique_ptr<IPanel> panel(factory.Create());
    auto* map = dynamic_cast<Map2D*>(panel.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->factory, &factory);
    EXPECT_EQ(map->getName(), "2D-Map");
    const Map2D::MapOptions& o = map->options;
    const bool flags[] = {o.terrainEnable, o.lowObstacles, o.chartElements, o.descriptions, o.privateAirports,
                          o.heliports, o.glider, o.closed, o.succeedingProcedures, o.lowIFR, o.highIFR, o.airspaces,
                          o.irrelevant, o.marks, o.airways, o.taxiways, o.highways, o.railways, o.water, o.coastlines,
                          o.countryborders, o.pois};
    for (bool f : flags) EXPECT_FALSE(f);
    EXPECT_TRUE(o.cities);
    EXPECT_TRUE(o.peaks);
    EXPECT_FALSE(map->drawNose);
    EXPECT_EQ(map->noseLength, 0);
    EXPECT_EQ(map->airspacesBelow, 0);
    EXPECT_EQ(map->trafficFilterAlt, 0);
    EXPECT_FLOAT_EQ(map->textSize, 1.f);
    // A missing key counts like an unknown word, and both fall back to VFR.
    EXPECT_EQ(map->bgType, IArea::VFR);
    // The fixed values of every factory-made map.
    EXPECT_EQ(map->symbolRadius, static_cast<int>(0.79057 * 0.05 * map->screenSize));
    EXPECT_DOUBLE_EQ(map->maxDegAreaOverScreenArea, 10000.0);
    EXPECT_FALSE(map->translucent);
    EXPECT_EQ(map->translucentAlpha, 128);

    struct Case {
        const char* bgType;
        int expected;
    };
    // The words are compared with their case: "None" is not "none" and gets the fallback. "VFR" in
    // capitals gives the right kind through that same fallback.
    for (const Case& c : {Case{"none", IArea::NONE}, Case{"None", IArea::VFR}, Case{"VFR", IArea::VFR},
                          Case{"vfr", IArea::VFR}, Case{"low ifr", IArea::IFR}, Case{"high ifr", IArea::IFRH},
                          Case{"auto", IArea::AUTO}, Case{"", IArea::VFR}, Case{"satellite", IArea::VFR}}) {
        ini.set("P1", "bgType", c.bgType);
        factory.loadSetupFromIni(&ini, "P1");
        EXPECT_EQ(factory.bgType, c.expected) << c.bgType;
    }
    struct Number {
        const char* text;
        float textSize;
        int nose;
    };
    // Numbers are read as far as they make sense: "2x" gives 2 and "abc" gives 0, without an
    // error. Whole numbers stop at the point, so "1.5" is a nose length of 1. A flag is on for any
    // value but 0, which makes "-3" switch the nose on.
    for (const Number& n : {Number{"1.5", 1.5f, 1}, Number{"abc", 0.f, 0}, Number{"2x", 2.f, 2}, Number{"-3", -3.f, -3}}) {
        ini.set("P2", "textSize", n.text);
        ini.set("P2", "noseLength", n.text);
        ini.set("P2", "drawNose", n.text);
        factory.loadSetupFromIni(&ini, "P2");
        EXPECT_FLOAT_EQ(factory.textSize, n.textSize) << n.text;
        EXPECT_EQ(factory.noseLength, n.nose) << n.text;
        EXPECT_EQ(factory.drawNose, n.nose != 0) << n.text;
    }

    // The form's defaults are not the constructor's: 9999 and no coastlines.
    const std::wstring& spec = Map2DFactory::settingsFormText();
    IniFile defaults;
    std::size_t start = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        if (spec[i] != L';' || (i > 0 && spec[i - 1] == L'\\')) continue;
        const std::wstring record = spec.substr(start, i - start);
        start = i + 1;
        // A record reads key, title, default, type. The default lies between the second comma and
        // the last one, so a title must not contain a comma. For "textSize,Text Size 1=100%:
        // ,1,DOUBLE" this gives "1".
        const std::size_t c1 = record.find(L','), c2 = record.find(L',', c1 + 1), c3 = record.rfind(L',');
        std::wstring value = record.substr(c2 + 1, c3 - c2 - 1);
        // For a choice the third field lists the alternatives, and the first is the default:
        // "none\;vfr\;low ifr" and so on is cut at the first escaped semicolon and leaves "none".
        if (value.find(L"\\;") != std::wstring::npos) value = value.substr(0, value.find(L"\\;"));
        // Narrowing character by character is enough because the keys and defaults are plain
        // ASCII.
        defaults.set("P3", std::string(record.begin(), record.begin() + static_cast<long>(c1)),
                     std::string(value.begin(), value.end()));
    }
    factory.loadSetupFromIni(&defaults, "P3");
    EXPECT_EQ(factory.airspacesBelow, 9999);
    EXPECT_FALSE(factory.coastlines);
    EXPECT_EQ(factory.bgType, IArea::NONE);
    EXPECT_TRUE(factory.drawNose);
    EXPECT_EQ(factory.noseLength, 10);
}

TEST(Map2DCore, StoringAMapWritesItsThirtyKeysAndKeepsTheOthers) {
    CoreMapApp app;
    Map2DFactory factory(app.context.get());
    IniFile ini;
    // Ten keys: five the map does not know and must leave alone, and five of its own thirty.
    // Storing adds the 25 that are missing, which makes 5 + 30 = 35.
    ini.setFromString(
        "[P1]\nFactoryIndex = 2\nuseRTT = 0\ntransparency = 1\ntranspval = 77\nplaneSize = 0.2\nbgType = auto\n"
        "textSize = 1\nairspacesBelow = 4500\ncoastlines = 1\ntaxiways = 1\n");
    // A copy, since storing rewrites the section in place; a reference would compare the new
    // values with themselves.
    const IniSectionMap before = ini.getSection("P1");
    factory.loadSetupFromIni(&ini, "P1");
    std::unique_ptr<Map2D> map(static_cast<Map2D*>(factory.Create()));
    // Changed on the map after Create, so the factory still holds the old values. Finding them in
    // the section proves that storing reads the map.
    map->options.marks = true;
    map->textSize = 1.25f;
    map->applyCurrentConfiguration(&ini, "P1");
    const IniSectionMap& after = ini.getSection("P1");
    for (const char* key : {"FactoryIndex", "useRTT", "transparency", "transpval", "planeSize"})
        EXPECT_EQ(after.at(key), before.at(key)) << key;
    EXPECT_EQ(after.size(), 5u + 30u);
    EXPECT_EQ(after.at("bgType"), "auto");
    // Numbers are written in their short form, 1.25 here and plain 1 at the end, not with trailing
    // zeros, so an untouched value keeps its text.
    EXPECT_EQ(after.at("textSize"), "1.25");
    EXPECT_EQ(after.at("marks"), "1");
    EXPECT_EQ(after.at("airspacesBelow"), "4500");
    EXPECT_EQ(after.at("highways"), "0");
    // Storing also makes the current options the saved ones in the map.
    EXPECT_TRUE(map->savedOptions.marks);

    // Read back, the map is the same.
    factory.loadSetupFromIni(&ini, "P1");
    std::unique_ptr<Map2D> again(static_cast<Map2D*>(factory.Create()));
    EXPECT_EQ(again->bgType, IArea::AUTO);
    EXPECT_FLOAT_EQ(again->textSize, 1.25f);
    EXPECT_TRUE(again->options.marks);
    EXPECT_TRUE(again->options.coastlines);
    EXPECT_EQ(again->airspacesBelow, 4500);
    again->textSize = 1.f;
    again->applyCurrentConfiguration(&ini, "P1");
    EXPECT_EQ(ini.get("P1", "textSize"), "1");
}

TEST(Map2DCore, WithoutItsPictureThePreviewDrawsNothing) {
    CoreMapApp app;
    Map2DFactory factory(app.context.get());
    EXPECT_EQ(factory.previewTexture, nullptr);
    DrawerRecording rec;
    factory.renderPreview(irr::core::rect<int>(0, 0, 100, 50));
    EXPECT_TRUE(rec.calls.empty());
    FakeTexture picture(irr::core::dimension2d<irr::u32>(64, 32));
    factory.previewTexture = &picture;
    // The picture is stretched to the target rectangle: its own 64 x 32 pixels play no part, and
    // the draw starts at (10, 20) with a size of 100 x 50.
    factory.renderPreview(irr::core::rect<int>(10, 20, 110, 70));
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(10.f, 20.f));
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(100.f, 50.f));
    // The picture is a local object that is destroyed before the factory, so the factory lets go
    // of it first.
    factory.previewTexture = nullptr;
}

// ---- The frame ----

TEST(Map2DCore, TrafficColoursByAltitudeDifference) {
    struct Case {
        double feet;
        irr::u32 dark, light;
    };
    // The sign makes no difference, as the size of the height difference picks the colour: 250 is
    // still in the first band, 350, 450, 600 and 750 are each one band further, and 5000 keeps the
    // colour of the last. The second argument picks the palette: 0 the dark column, 1 and 2 the
    // light one.
    const Case cases[] = {
        {0.0, 0xffff0000, 0xffcc3b54},   {-250.0, 0xffff0000, 0xffcc3b54}, {350.0, 0xffff8000, 0xffd47953},
        {450.0, 0xffffff00, 0xffdcb652}, {-600.0, 0xff80ff00, 0xff8c9954}, {750.0, 0xff00ff00, 0xff3b7b56},
        {5000.0, 0xff00ff00, 0xff3b7b56},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Map2D::calcTrafficColor(c.feet, 0).color, c.dark) << c.feet;
        EXPECT_EQ(Map2D::calcTrafficColor(c.feet, 1).color, c.light) << c.feet;
        EXPECT_EQ(Map2D::calcTrafficColor(c.feet, 2).color, c.light) << c.feet;
    }
}

TEST(Map2DCore, ScaleBarLengths) {
    struct Case {
        double wanted, shown;
    };
    // The lengths go in steps of 1, 2 and 5 from 0.1 to 1000, and the nearest one wins. A value
    // midway takes the shorter: 3.5 lies between 2 and 5 and gives 2, 0.15 gives 0.1. Outside the
    // range the end value is used.
    for (const Case& c : {Case{0.01, 0.1}, Case{0.1, 0.1}, Case{0.15, 0.1}, Case{0.4, 0.5}, Case{3.0, 2.0},
                          Case{3.5, 2.0}, Case{4.0, 5.0}, Case{1000.0, 1000.0}, Case{5000.0, 1000.0}})
        EXPECT_DOUBLE_EQ(Map2D::chooseScaleLength(c.wanted), c.shown) << c.wanted;
}

// The order of the members is part of the fixture. The clock comes first, so the map and the
// sensors are made under manual time; the map comes last, so it is destroyed while its textures,
// the sensors and the context still exist.
struct Map2DCoreFrame : ::testing::Test {
    Map2DCoreFrame() : sensors(app.context.get()), map(app.context.get()) {
        // Each picture is a separate object, which lets a test recognise what was drawn by
        // comparing texture pointers in the recording.
        map.trafficTexture = &trafficPicture;
        map.planeTexture = &planePicture;
        map.noseSegmentTexture = &tick;
        map.noseSegmentBigTexture = &bigTick;
        map.noseTexture = &nosePicture;
    }
    // Renders without updating the sensor manager, and without moving the clock. The map reads the
    // records as the test left them, and time passes just where a test advances it.
    void frame() { map.render(irr::core::rect<int>(0, 0, 1000, 500)); }

    ManualClock clock{1000000000};
    ScopedClock scope{clock};
    CoreMapApp app;
    CoreMapSensors sensors;
    FakeTexture trafficPicture{irr::core::dimension2d<irr::u32>(32, 32)};
    FakeTexture planePicture{irr::core::dimension2d<irr::u32>(64, 64)};
    FakeTexture tick{irr::core::dimension2d<irr::u32>(4, 16)};
    FakeTexture bigTick{irr::core::dimension2d<irr::u32>(6, 24)};
    FakeTexture nosePicture{irr::core::dimension2d<irr::u32>(8, 8)};
    Map2D map;
};

TEST_F(Map2DCoreFrame, TrafficIsFilteredByHeightButNeverWhenTheHeightIsUnknown) {
    // One target for each outcome: a name and a height, a height without a name, an unknown
    // height, and one 20 degrees east that lies outside the panel and must add neither symbol nor
    // text.
    sensors.addTarget(1, 10.01, 50.0, 500.0, "near");
    sensors.addTarget(2, 9.99, 50.0, -1500.0, "");
    sensors.addTarget(3, 10.0, 50.01, 0.0, "lost", true);
    sensors.addTarget(4, 30.0, 50.0, 0.0, "far away");  // off the panel
    struct Case {
        int filter;
        std::vector<std::string> texts;
        int symbols;
    };
    // Filter 0 means no filter. At 1000 the target 1500 feet below goes, so the size of the
    // difference counts; at 400 the one at +500 goes as well. The target without a height stays in
    // all three.
    for (const Case& c : {Case{0, {"+500", "near", "-1500", "?", "lost"}, 3},
                          Case{1000, {"+500", "near", "?", "lost"}, 2}, Case{400, {"?", "lost"}, 1}}) {
        map.trafficFilterAlt = c.filter;
        DrawerRecording rec;
        frame();
        std::vector<std::string> traffic;
        // The progress text is no traffic label, so it is left out of the comparison.
        for (const std::string& t : textsOf(map))
            if (t != "Drawing...") traffic.push_back(t);
        EXPECT_EQ(traffic, c.texts) << c.filter;
        int symbols = 0;
        for (const Drawer2DCall& d : rec.draws) symbols += d.texture == &trafficPicture ? 1 : 0;
        EXPECT_EQ(symbols, c.symbols) << c.filter;
    }
    // Unknown height: the first colour; the others by their difference.
    EXPECT_EQ(findText(map, "?")->colour, Map2D::calcTrafficColor(0.0, 0));
    map.trafficFilterAlt = 0;
    frame();
    EXPECT_EQ(findText(map, "+500")->colour, Map2D::calcTrafficColor(500.0, 0));
    EXPECT_EQ(findText(map, "-1500")->colour, irr::video::SColor(0xff00ff00));
    // The texts of one frame only.
    const std::size_t count = map.drawnTexts.size();
    frame();
    EXPECT_EQ(map.drawnTexts.size(), count);
}

// A receiver whose traffic list is no longer current (its last targets kept) shows none of them:
// they may have moved anywhere since.
TEST_F(Map2DCoreFrame, NoTargetFromATrafficListThatIsNotCurrent) {
    sensors.addTarget(1, 10.01, 50.0, 500.0, "near");
    const auto targets = [&] {
        DrawerRecording rec;
        frame();
        int symbols = 0;
        for (const Drawer2DCall& d : rec.draws) symbols += d.texture == &trafficPicture ? 1 : 0;
        return symbols;
    };
    EXPECT_EQ(targets(), 1);
    EXPECT_NE(findText(map, "near"), nullptr);
    // Silences this one data type: the position stays current and the target stays in the list, so
    // its disappearance can come from the check of the traffic record alone.
    sensors.sensor->silentTypes = {ISensorData::TRAFFIC};
    EXPECT_EQ(targets(), 0);
    EXPECT_EQ(findText(map, "near"), nullptr);
}

TEST_F(Map2DCoreFrame, OwnShipCentredNorthUpAndLowerInTrackUpWithTheTrafficTurned) {
    sensors.heading->heading = 90.0;
    sensors.addTarget(1, 10.05, 50.0, 0.0, "east");
    auto drawsOf = [](const DrawerRecording& rec, irr::video::ITexture* t) {
        std::vector<Drawer2DCall> found;
        for (const Drawer2DCall& d : rec.draws)
            if (d.texture == t) found.push_back(d);
        return found;
    };
    {
        DrawerRecording rec;
        frame();
        const auto plane = drawsOf(rec, &planePicture);
        ASSERT_EQ(plane.size(), 1u);
        EXPECT_EQ(plane[0].pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
        // Headings count clockwise and the drawer's rotation the other way, so a heading of 90 is
        // drawn as -90 on a north-up map. Track-up has the map turned by the heading instead,
        // which leaves the symbol at 0.
        EXPECT_FLOAT_EQ(plane[0].rotation, -90.f);
        const auto target = drawsOf(rec, &trafficPicture);
        ASSERT_EQ(target.size(), 1u);
        EXPECT_GT(target[0].pos.X, 500.f);
        EXPECT_FLOAT_EQ(target[0].pos.Y, 250.f);
    }
    // Measured while the map is still north-up. The turn keeps distances, so the same number of
    // pixels must appear upwards from the aircraft in track-up.
    const float east = map.calcScreenCoordinatesf32(10.05, 50.0, false).X - 500.f;
    // The saved mode is the one the map goes back to after inactivity; setting both keeps the two
    // in step.
    map.viewMode = map.savedMode = Map2D::TRACK_UP;
    DrawerRecording rec;
    frame();
    const auto plane = drawsOf(rec, &planePicture);
    ASSERT_EQ(plane.size(), 1u);
    // Three quarters of the way down, 0.75 x 500 = 375, so more of the panel shows what lies
    // ahead.
    EXPECT_EQ(plane[0].pos, irr::core::vector2d<irr::f32>(500.f, 375.f));
    EXPECT_FLOAT_EQ(plane[0].rotation, 0.f);
    // Flying east, east is up: the target straight above the own ship.
    const auto target = drawsOf(rec, &trafficPicture);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_NEAR(target[0].pos.X, 500.f, 1.f);
    EXPECT_NEAR(target[0].pos.Y, 375.f - east, 1.f);
    // The heading of 90 that turns the map, less the target's own track of 45.
    EXPECT_FLOAT_EQ(target[0].rotation, 90.f - 45.f);
}

TEST_F(Map2DCoreFrame, NoseTicksStopAtThePanelDiagonal) {
    map.drawNose = true;
    for (int length : {10, 100000}) {
        map.noseLength = length;
        DrawerRecording rec;
        frame();
        int ticks = 0, big = 0;
        for (const Drawer2DCall& d : rec.draws) {
            ticks += d.texture == &tick ? 1 : 0;
            big += d.texture == &bigTick ? 1 : 0;
        }
        // The zoom is in pixels per metre and a nautical mile has 1852 m, so this is the distance
        // between two ticks.
        const double perNM = map.zoom * 1852.0;
        // There is one tick per mile before the end, so a length of 10 has 9. No tick can be seen
        // further away than the panel's diagonal, the root of 1000² + 500², about 1118 pixels;
        // that bound keeps a length of 100000 from costing as many draws. Every fifth tick is the
        // big one.
        const int visible = std::min(length - 1, static_cast<int>(std::sqrt(1000.0 * 1000.0 + 500.0 * 500.0) / perNM));
        EXPECT_EQ(ticks + big, visible) << length;
        EXPECT_EQ(big, visible / 5) << length;
        // The nose is one line however long it is.
        ASSERT_EQ(rec.of(Drawer2DCall::DRAW_LINE).size(), 1u);
    }
}

// Without a current position (the receiver gone silent, its last record kept) the own aircraft,
// its nose and the range circle are not drawn where the aircraft no longer is, and the distance
// from it to the map's centre is no number.
TEST_F(Map2DCoreFrame, NoOwnShipWithoutACurrentPosition) {
    map.drawNose = true;
    map.noseLength = 10;
    // The distance text belongs to the interactive view; an idle frame does not show it. The time
    // of the last interaction is set to now, or the map would fall back to the saved mode and lose
    // the text.
    map.viewMode = Map2D::INTERACTIVE;
    map.lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
    const auto distanceText = [&]() -> std::string {
        for (const std::string& t : textsOf(map))
            if (t.rfind("Distance: ", 0) == 0) return t;
        return "none";
    };
    const auto ownShipDraws = [&](const DrawerRecording& rec) {
        int n = 0;
        for (const Drawer2DCall& d : rec.draws)
            n += d.texture == &planePicture || d.texture == &tick || d.texture == &bigTick ? 1 : 0;
        for (const Drawer2DCall& d : rec.of(Drawer2DCall::DRAW_LINE)) n += d.texture == &nosePicture ? 1 : 0;
        return n;
    };
    {
        DrawerRecording rec;
        frame();
        EXPECT_EQ(ownShipDraws(rec), 1 + 9 + 1) << "the symbol, nine ticks and the nose line";
        EXPECT_EQ(distanceText(), "Distance: 0.0 NM");
    }
    // Silences all data types but leaves the records in place, so the old position is still
    // readable and the map has to ask whether it is current.
    sensors.sensor->silent = true;
    DrawerRecording rec;
    frame();
    EXPECT_EQ(ownShipDraws(rec), 0);
    EXPECT_EQ(distanceText(), "Distance: n/A");
}

TEST(Map2DCore, AMapMadeAgainWithoutAPositionOpensWhereTheLastOneWasDrawn) {
    ManualClock clock{1000000000};
    ScopedClock scope{clock};
    CoreMapApp app;
    CoreMapSensors sensors(app.context.get());
    Map2DFactory factory(app.context.get());
    const irr::core::rect<int> panel(0, 0, 1000, 500);
    struct View {
        double west, north, east, south;
    };
    const auto viewOf = [](const Map2D& map) { return View{map.viewWest, map.viewNorth, map.viewEast, map.viewSouth}; };
    // A frame of the program: the sensors, then the map.
    const auto frame = [&](Map2D& map) {
        sensors.manager.Update();
        map.render(panel);
    };

    // A map never drawn leaves no place behind: the next one still opens at the start.
    std::unique_ptr<Map2D> undrawn(static_cast<Map2D*>(factory.Create()));
    undrawn.reset();
    // One made now and first shown after the position has gone (a map on another page).
    std::unique_ptr<Map2D> shownLater(static_cast<Map2D*>(factory.Create()));
    std::unique_ptr<Map2D> first(static_cast<Map2D*>(factory.Create()));
    // The built-in start longitude, still there because no frame has read the sensor yet.
    EXPECT_EQ(first->aircraftPosition.longitude, 9.1);
    frame(*first);
    EXPECT_EQ(first->aircraftPosition.longitude, 10.0);
    EXPECT_EQ(first->aircraftPosition.latitude, 50.0);

    // The pilot moves the map; then the recording ends and the sensor has no position at all.
    first->panOffset = ChartPosition{0.25, -0.125};
    // Goes further than a silent sensor: the slot is emptied, so the map finds no record to read.
    // The fixture's position pointer is stale from here until a new record is added near the end.
    delete sensors.sensor->records[ISensorData::POSITION];
    sensors.sensor->records[ISensorData::POSITION] = nullptr;
    frame(*first);
    ASSERT_FALSE(first->positionCurrent);
    const View shown = viewOf(*first);
    EXPECT_NEAR(0.5 * (shown.west + shown.east), 10.25, 1e-9);
    first.reset();  // a settings change rebuilds the panels

    // Made after the drawn map has gone, so it takes over that map's place with its pan. The views
    // are compared edge by edge, which covers the zoom as well as the centre.
    std::unique_ptr<Map2D> again(static_cast<Map2D*>(factory.Create()));
    frame(*again);
    const View now = viewOf(*again);
    EXPECT_DOUBLE_EQ(now.west, shown.west);
    EXPECT_DOUBLE_EQ(now.north, shown.north);
    EXPECT_DOUBLE_EQ(now.east, shown.east);
    EXPECT_DOUBLE_EQ(now.south, shown.south);
    // The map that was never drawn stands over the aircraft's last known position, unpanned.
    frame(*shownLater);
    EXPECT_FALSE(shownLater->positionCurrent);
    EXPECT_NEAR(0.5 * (shownLater->viewWest + shownLater->viewEast), 10.0, 1e-9);
    EXPECT_EQ(shownLater->aircraftPosition.latitude, 50.0);
    // A position coming back puts the aircraft under the pilot's pan again.
    sensors.position = sensors.sensor->add(new Position_Data(11.0, 51.0, 0));
    frame(*again);
    // The kept pan is applied to the new position: 11 + 0.25 = 11.25.
    EXPECT_NEAR(0.5 * (again->viewWest + again->viewEast), 11.25, 1e-9);
}

// OK in the aircraft setup makes the sensors again. A source before its first fix hands out its
// start record, not current (the USB unit and the internal fusion: -1, -1; the serial GNSS
// receiver: -10, -10; no source at all leaves the null sensor's): the map, the one drawn and one
// made again, stays over the aircraft's last known place, turned by its last known heading.
TEST(Map2DCore, SensorsMadeAgainBeforeAFixLeaveTheMapAtTheLastKnownPlace) {
    struct Case {
        const char* what;
        bool source;  // else the null sensor is the default
        double longitude, latitude;
    };
    const Case cases[] = {
        {"the USB unit or the internal fusion", true, -1.0, -1.0},
        {"the serial GNSS receiver", true, -10.0, -10.0},
        {"no source", false, 0.0, 0.0},
    };
    const irr::core::rect<int> panel(0, 0, 1000, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock{1000000000};
        ScopedClock scope{clock};
        CoreMapApp app;
        CoreMapSensors sensors(app.context.get());
        Map2DFactory factory(app.context.get());
        const auto frame = [&](Map2D& map) {
            clock.advanceSecs(0.1);
            sensors.manager.Update();
            map.render(panel);
        };
        const auto centreOf = [](const Map2D& map) {
            return std::vector<double>{0.5 * (map.viewWest + map.viewEast), 0.5 * (map.viewNorth + map.viewSouth)};
        };
        std::unique_ptr<Map2D> drawn(static_cast<Map2D*>(factory.Create()));
        // A heading other than 0 is needed: the new sensor's start record says 0, so the final
        // check of 90 shows that the map did not take that over.
        sensors.heading->heading = 90.0;
        frame(*drawn);
        ASSERT_TRUE(drawn->positionCurrent);
        const std::vector<double> place = centreOf(*drawn);
        EXPECT_NEAR(place[0], 10.0, 1e-9);

        auto* kind = static_cast<ScriptedSensorFactory*>(sensors.manager.getSensorFactory(0));
        // The replacement waits in the factory before the settings are loaded. With no source
        // nothing is queued, and the settings name no sensor but the null one.
        if (c.source) {
            auto* fresh = new FakeSensor("before its first fix");
            fresh->add(new Position_Data(c.longitude, c.latitude, 0));
            fresh->add(new Heading_Data(0.0, 0));
            // Silent from the beginning, so its start record can be read but does not count as
            // current.
            fresh->silent = true;
            kind->pending.push_back(fresh);
        }
        IniFile ini;
        ini.setFromString(c.source ? "SensorCount = 2\nD2 = 1\nD4 = 1\n[S1]\nFactoryIndex = 0\n"
                                   : "SensorCount = 1\nD2 = 0\nD4 = 0\n");
        // Deletes the old sensor with its records; the fixture's record pointers are stale from
        // here on.
        sensors.manager.unload();
        sensors.sensor = nullptr;  // deleted with the old setup
        sensors.manager.loadSensorSettingsFromIni(&ini, false);
        // The case is worth nothing unless the position has stopped being current, so the test
        // ends here if it has not.
        ASSERT_FALSE(sensors.manager.hasCurrentData(ISensorData::POSITION));

        frame(*drawn);
        std::unique_ptr<Map2D> again(static_cast<Map2D*>(factory.Create()));
        frame(*again);
        // One map lived through the change and the other was made after it; both must show the
        // place from before.
        for (const Map2D* map : {drawn.get(), again.get()}) {
            EXPECT_FALSE(map->positionCurrent);
            const std::vector<double> centre = centreOf(*map);
            EXPECT_NEAR(centre[0], place[0], 1e-9);
            EXPECT_NEAR(centre[1], place[1], 1e-9);
            // Reads the stored track, not the getter, which answers 0 outside track-up.
            EXPECT_EQ(map->topTrack, 90.0);
        }
    }
}

// The terrain's warning colours and the map's own altitude come from current records only: an
// altitude never measured is 0 (not the record's start value), one that stopped is the last
// measured (not what the record says since), and a ground speed that is not current says nothing
// of being on the ground, so the warnings stand as far as the altitude allows.
TEST(Map2DCore, TerrainWarningsAndTheOwnAltitudeFromCurrentRecordsOnly) {
    ManualClock clock{1000000000};
    ScopedClock scope{clock};
    CoreMapApp app;
    CoreMapSensors sensors(app.context.get(), true);
    Map2D map(app.context.get());
    map.setView({10.0, 50.0}, 1.0, 1000, 500);
    FakeTexture terrain{irr::core::dimension2d<irr::u32>(16, 16)};
    map.terrainTexture = &terrain;
    // The terrain image covers 9 to 11 E and 49 to 51 N around the view's centre, so there is
    // something to show.
    map.terrainImageNW = {9.0, 51.0};
    map.terrainImageSE = {11.0, 49.0};
    map.options.terrainEnable = true;
    // A material built into the engine, so the test does not depend on a shader.
    map.materialTerrain2D = map.materialTerrain2DForRasterChart = irr::video::EMT_SOLID;
    using T = ISensorData;
    struct Case {
        const char* what;
        double recordMetres, knots;
        std::set<T::Type> silent;
        bool warnings;
        double altitude;
    };
    // The cases run in this order on one map, and the last one depends on those before it: the
    // record then says 1500 m, but the answer is the 1200 m measured while the altitude was
    // current. The third and fourth differ just in whether the 10 knots are current.
    const Case cases[] = {
        {"no altitude measured yet", 400.0, 100.0, {T::ALTITUDE}, false, 0.0},
        {"flying", 1200.0, 100.0, {}, true, 1200.0},
        {"slow on the ground", 1200.0, 10.0, {}, false, 1200.0},
        {"a ground speed that is not current", 1200.0, 10.0, {T::GROUND_SPEED}, true, 1200.0},
        {"the altitude stopped", 1500.0, 100.0, {T::ALTITUDE}, false, 1200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sensors.altitude->altitude = c.recordMetres;
        sensors.speed->groundSpeed = c.knots;
        sensors.sensor->silentTypes = c.silent;
        clock.advanceSecs(0.1);
        // The records and the silenced types are set first, then the clock moves and the manager
        // updates, so the layer is worked out from the state of this case.
        sensors.manager.Update();
        const Map2D::TerrainLayer layer = map.terrainLayerNow();
        ASSERT_TRUE(layer.shown);
        EXPECT_EQ(layer.warnings, c.warnings);
        EXPECT_EQ(layer.altitude, c.altitude);
    }
    map.terrainTexture = nullptr;  // not the engine's
}

TEST_F(Map2DCoreFrame, TheCentreButtonShowsAfterAPanAlongEitherAxis) {
    map.viewMode = Map2D::INTERACTIVE;
    // The manual clock does not move in this test, so setting the time once keeps the map
    // interactive through all frames.
    map.lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
    struct Case {
        double lon, lat;
        bool shown;
    };
    // Each axis is tried alone, because a check of one of them would miss half of the pans. An
    // offset of 1e-7 degrees counts as no pan, so rounding left over from recentring does not
    // bring the button back.
    for (const Case& c : {Case{0.0, 0.0, false}, Case{0.001, 0.0, true}, Case{0.0, -0.001, true},
                          Case{0.001, 0.001, true}, Case{1e-7, 1e-7, false}}) {
        map.panOffset = ChartPosition{c.lon, c.lat};
        frame();
        // A hidden button has an empty rectangle, which also leaves nothing to tap.
        EXPECT_EQ(map.centreRect.getArea() > 0, c.shown) << c.lon << " " << c.lat;
        if (c.shown) {
            // Right above the lock button.
            EXPECT_EQ(map.centreRect.LowerRightCorner.Y, map.lockRect.UpperLeftCorner.Y);
            EXPECT_EQ(map.centreRect.getWidth(), map.lockRect.getWidth());
        }
    }
}

TEST_F(Map2DCoreFrame, BackToTheSavedModeAfterFiveSecondsWithoutInteraction) {
    for (int mode : {Map2D::INTERACTIVE, Map2D::DRAGGING}) {
        map.viewMode = mode;
        map.savedMode = Map2D::TRACK_UP;
        map.lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
        frame();  // the centre selection settles (a new centre starts at the first row)
        // Leftovers of an interaction, which the return to the saved mode has to clear; otherwise
        // an armed tap or a moving map would carry on in the other mode.
        map.selectedRow = 3;
        map.tapArmed = true;
        map.mouseSpeed = irr::core::vector2d<double>(10.0, 0.0);
        // Exactly 5000 ms is not yet too long; the one millisecond more below is what triggers the
        // return.
        clock.advanceMilliSecs(5000);
        frame();
        EXPECT_EQ(map.viewMode, mode);
        EXPECT_EQ(map.selectedRow, 3u);
        clock.advanceMilliSecs(1);
        frame();
        EXPECT_EQ(map.viewMode, Map2D::TRACK_UP);
        EXPECT_EQ(map.selectedRow, 0u);
        EXPECT_FALSE(map.tapArmed);
        EXPECT_EQ(map.mouseSpeed, irr::core::vector2d<double>(0.0, 0.0));
    }
}

TEST_F(Map2DCoreFrame, RecentringEasesInAndOutOverAThirdOfASecond) {
    map.viewMode = Map2D::INTERACTIVE;
    map.lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
    map.recentreActive = true;
    map.recentreStart = getSecs();
    map.recentreFrom = ChartPosition{1.0, -2.0};
    // The pan is led from (1, -2) back to no offset, so both axes have to follow the same curve.
    map.recentreTo = ChartPosition{0.0, 0.0};
    struct Step {
        double seconds, share;
        bool active;
    };
    // The seconds are added up: 0, 0.075, 0.15 and 0.3 after the start. The share is 3t² - 2t³
    // with t as the part of 0.3 s: at 0.075 s t is 0.25 and the share 0.1875 - 0.03125 = 0.15625.
    // At t = 1 the move ends and switches itself off.
    for (const Step& s : {Step{0.0, 0.0, true}, Step{0.075, 0.15625, true}, Step{0.075, 0.5, true},
                          Step{0.15, 1.0, false}}) {
        clock.advanceSecs(s.seconds);
        frame();
        EXPECT_NEAR(map.panOffset.longitude, 1.0 - s.share, 1e-6) << s.seconds;
        EXPECT_NEAR(map.panOffset.latitude, -2.0 * (1.0 - s.share), 1e-6);
        EXPECT_EQ(map.recentreActive, s.active);
    }
}

TEST_F(Map2DCoreFrame, DirectDrawingCountsEachFrameAWholePass) {
    ASSERT_FALSE(map.useRTT);
    map.labels.emplace_back();
    // Stands for an element handled in an earlier pass. If it were still marked after the frame,
    // the next pass would skip that element.
    map.handledIndices.insert(7);
    frame();
    EXPECT_FALSE(map.restartPending);
    EXPECT_TRUE(map.passComplete);
    EXPECT_TRUE(map.handledIndices.empty());
    // The progress text is for a pass spread over several frames; a direct frame is complete when
    // it returns.
    EXPECT_EQ(findText(map, "Drawing..."), nullptr);
    // The own position and the view follow the sensor.
    EXPECT_DOUBLE_EQ(map.aircraftPosition.longitude, 10.0);
    EXPECT_NEAR(0.5 * (map.viewNorth + map.viewSouth), 50.0, 1e-9);
}

// ---- On the screen ----

TEST(Map2DCoreScreen, OwnShipCentredAndTrafficTurnedTrackUp) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(640, 480));
    // Needs a real OpenGL window. Without one the test is skipped, but in CI it fails, so that
    // missing graphics cannot go unnoticed there.
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    TempDir dir;
    MapTestContext context(win.device(), dir.path());
    CoreMapSensors sensors(&context);
    sensors.heading->heading = 90.0;
    sensors.addTarget(1, 10.1, 50.0, 1000.0, "");
    irr::video::IVideoDriver* driver = win.driver();
    // One plain colour per picture lets a single pixel tell which symbol covers it. The driver
    // keeps the texture and the caller gives up just the image.
    auto solid = [&](const char* name, irr::video::SColor colour) {
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(16, 16));
        image->fill(colour);
        irr::video::ITexture* texture = driver->addTexture(name, image);
        image->drop();
        return texture;
    };
    Map2D map(&context, 0.05, 10000.f, IArea::NONE, 0.1, false, 0, false, 128, false);
    map.planeTexture = solid("plane", irr::video::SColor(0xffff0000));
    map.trafficTexture = solid("traffic", irr::video::SColor(0xffffffff));
    const irr::video::SColor background(0xff518949), plane(0xffff0000), traffic(0xff87a3ff);
    // Leaves the scene open, because the pixels have to be read before endScene shows the buffer;
    // each use below ends the scene after its checks.
    auto draw = [&] {
        driver->beginScene(true, true, irr::video::SColor(0xff000000));
        map.render(irr::core::rect<int>(0, 0, 640, 480));
    };
    draw();
    // Taken after the first frame, since rendering is what puts the view over the aircraft; 320 is
    // half the window's width.
    const int east = static_cast<int>(map.calcScreenCoordinatesf32(10.1, 50.0, false).X) - 320;
    // The target must be clear of the aircraft's symbol, or a sample point could hit the wrong
    // one.
    ASSERT_GT(east, 30);
    win.expectPixels({{"own ship in the centre", 320, 240, plane},
                      {"traffic east of it", 320 + east, 240, traffic},
                      {"nothing above it", 320, 240 - east, background},
                      {"corner", 20, 20, background}});
    driver->endScene();

    map.viewMode = map.savedMode = Map2D::TRACK_UP;
    draw();
    // 0.75 x 480 = 360 is the aircraft's row in track-up. The target has moved from the right of
    // it to above it by the same number of pixels, and its former side is background again.
    win.expectPixels({{"own ship at three quarters", 320, 360, plane},
                      {"traffic ahead (east is up)", 320, 360 - east, traffic},
                      {"the centre is free", 320, 240 + 25, background},
                      {"nothing east of the ship", 320 + east, 360, background}});
    driver->endScene();
}
