// The GDL 90 attitude calibration screen: built hidden with the sensor, driven through its modal
// loop by queued GUI events on the null device, and drawn once in a real window.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Attitude_Data.h"
#include "gui/CMBox.h"
#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "FakeSensors.h"
#include "sensors/GDL90CalibrationScreen.h"
#include "sensors/GDL90Sensor.h"
#include "GDL90Stream.h"
#include "GLTestWindow.h"
#include "GuiTreeSearch.h"
#include "sensors/ISensorDataReceiver.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "Screenshots.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/flightMath.h"
#include "common/timing.h"

using namespace irr;
using gui::IGUIElement;

namespace {

// The fixture keeps one application and its settings folder alive across tests, while each test
// builds its own sensor on a loopback port. A test calls calibrate(), which blocks in
// OnCalibrate() while PassHook, registered with the sensor manager, calls the test's lambda once
// per pass. The lambda posts clicks and edits in one pass and checks their effect in the next, so
// pass numbers are the timeline of a test. TearDown() unhooks the test's objects from the shared
// context and decides whether the application may be used again. The suites at the end of each
// half do without the fixture: one checks the number texts, the other looks at pixels of a
// rendered frame.
const wchar_t* const kNotConnected = L"Error: GDL90 interface in use but no GDL90 device connected.";
const wchar_t* const kTalosHint = L"Please use the free Talos A-EFIS app for calibration.";
const char* const kProductPage = "http://127.0.0.1:9/unit";

// Runs once in every pass of a modal loop (the loop updates the sensor manager once per pass);
// gives up and stops the device when the screen never closes.
class PassHook : public ISensorDataReceiver {
public:
    // The count goes up before the action runs, so actions see passes from 1 to 400. From pass 401
    // on the action no longer runs; closing the device is what ends the loop then, because the
    // screen also leaves when its device stops.
    void OnSensorUpdate(SensorManager*) override {
        ++pass;
        if (pass > 400) {
            ADD_FAILURE() << "the screen did not close";
            if (device) device->closeDevice();
            return;
        }
        // The hook stays registered for the whole test, also while no screen is open, and calling
        // an empty std::function would throw.
        if (action) action(pass);
    }
    int pass = 0;
    std::function<void(int)> action;
    IrrlichtDevice* device = nullptr;
};

// A sensor kind that supports attitude, so the sensor keeps an attitude record.
class AttitudeKind : public ScriptedSensorFactory {
public:
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {ISensorData::ATTITUDE}; }
    bool isDataTypeSupported(ISensorData::Type type) override { return type == ISensorData::ATTITUDE; }
};

// Sends heartbeats to the sensor over loopback until it counts as connected.
bool connect(GDL90Sensor& sensor) {
    // The sensor was opened on port 0, so the number the system picked has to be read back before
    // anything can be sent to it. Zero or less means there is no socket to reach.
    const int port = sensor.getLocalUdpPort(0);
    if (port <= 0) return false;
    gdl90stream::LoopbackSender sender(port);
    // A datagram may not be readable right after it was sent, so one heartbeat and one Update()
    // need not be enough. After 50 attempts the loop gives up and the caller gets false.
    for (int attempt = 0; attempt < 50 && !sensor.isConnected(); ++attempt) {
        sender.send(gdl90stream::Heartbeat().frame());
        sensor.Update();
        if (!sensor.isConnected()) delay(2);
    }
    return sensor.isConnected();
}

// Port 0 lets the system choose a free port, so tests can run beside each other or beside a
// program that holds a fixed port. connect() and the attitude test ask the sensor for the real
// number.
GDL90Sensor::Source anyLoopbackPort() {
    GDL90Sensor::Source source;
    source.port = 0;
    source.talosUdpPort = 0;
    source.talosTcpPort = 0;
    return source;
}

// One start of the application on the null device serves the suite's tests: each test makes its
// own sensor and starts with the start's settings file, an empty event queue and the start's back
// button; the message boxes it leaves go after it. A test that resizes, turns or stops the screen
// (or fails) leaves the next one a fresh start.
class GDL90CalibrationTest : public ::testing::Test {
protected:
    // The manual clock is installed before the application starts and taken away after it stops,
    // so the application sees one clock for its whole life. The folder likewise outlives the
    // application that has files in it.
    static void SetUpTestSuite() {
        scopedClock = std::make_unique<ScopedClock>(clock);
        folder = std::make_unique<TempDir>();
    }
    static void TearDownTestSuite() {
        app.stop();
        folder.reset();
        scopedClock.reset();
    }

    void SetUp() override {
        // The settings file is written back for each test, because a test may have replaced it
        // while the application kept running. start() gets the same text, so a fresh application
        // and a reused one begin alike.
        dir.write("data/config.ini", startConfig());
        if (!context) start(startConfig());
        // A failed ASSERT inside start() returns from start() alone, so SetUp() has to check the
        // result again before it uses the context.
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->eventReceiver, nullptr);
        ASSERT_NE(context->panelManager, nullptr);
        // Events left by the test before would otherwise be handled in the first pass of this
        // test's screen.
        context->eventReceiver->getEventQueue().clear();
        startBackButton = context->eventReceiver->getBackButton();
        // TearDown() compares against this list to tell the message boxes of this test from
        // elements that belong to the application. The vector starts empty because each test gets
        // a new fixture object.
        for (IGUIElement* child : root()->getChildren()) before.push_back(child);
        // Replaces the starting of external programs by a record of their arguments, so no browser
        // opens. The lambda holds this fixture, which is why TearDown() must clear it before the
        // fixture goes.
        context->programStarter = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 0;
        };
        hook.device = app.device;
        context->sensorManager->registerSensorDataReceiver(&hook);
    }
    void TearDown() override {
        // The hook is a member of the fixture while the sensor manager lives on into the next
        // test, so it must be unregistered before the fixture is destroyed. The sensor holds a
        // plain pointer to the context and therefore goes before a possible app.stop().
        if (context && context->sensorManager) context->sensorManager->unregisterSensorDataReceiver(&hook);
        sensor.reset();
        if (!context) return;
        context->programStarter = nullptr;
        context->eventReceiver->setBackButton(startBackButton);
        // A copy of the list, because removeChild() changes the root's own list while the loop
        // runs.
        const core::list<IGUIElement*> children = root()->getChildren();
        for (IGUIElement* child : children)
            if (dynamic_cast<CMBox*>(child) != nullptr && std::find(before.begin(), before.end(), child) == before.end())
                root()->removeChild(child);
        // Reuse needs a landscape screen of 1280 x 720 and a test that passed. A test that turns
        // or resizes the screen is noticed here by itself; one that stops the device has to set
        // changesTheScreen, since neither size nor orientation shows it.
        if (changesTheScreen || HasFailure() || context->portrait ||
            app.device->getVideoDriver()->getScreenSize() != core::dimension2du(1280, 720)) {
            app.stop();
            // The member dir still refers to the folder destroyed here, so nothing may use it
            // after this line. The next fixture object binds its own dir to the new folder.
            folder = std::make_unique<TempDir>();  // the media link and the files of a first start again
        }
    }

    static std::string startConfig() { return std::string(quietConfig) + "makerPageAddress = " + kProductPage + "\n"; }
    void start(const std::string& config) {
        seedQuietAppFolder(dir, true, config);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
    }
    void makeSensor(GDL90Sensor::Flavor flavor, ISensorFactory* kind = nullptr) {
        // The sensor builds its calibration screen in its constructor, so settings the screen
        // depends on must be in the file before this call. Without a kind the sensor has no
        // declared data types.
        sensor = std::make_unique<GDL90Sensor>(context.get(), anyLoopbackPort(), kind, nullptr, flavor);
        ASSERT_NE(sensor->getCalibrationScreen(), nullptr);
    }
    void makeConnectedSensor(GDL90Sensor::Flavor flavor = GDL90Sensor::Generic, ISensorFactory* kind = nullptr) {
        makeSensor(flavor, kind);
        ASSERT_TRUE(connect(*sensor)) << "no heartbeat arrived over loopback";
    }

    GDL90CalibrationScreen* screen() { return sensor->getCalibrationScreen(); }
    IGUIElement* element(const char* id) { return screen()->getElement(id); }
    std::wstring text(const char* id) { return element(id)->getText(); }
    // The event goes through the device to the application's event receiver, as a real click
    // would, and is handled by the screen's loop. Its effect is therefore checked in the next
    // pass, not right after the call.
    void post(IGUIElement* caller, gui::EGUI_EVENT_TYPE kind) {
        ASSERT_NE(caller, nullptr);
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = kind;
        app.device->postEventFromUser(event);
    }
    void click(const char* id) { post(element(id), gui::EGET_BUTTON_CLICKED); }
    // Irrlicht's setText() changes the text without telling anyone, so the change event has to be
    // posted separately. The same holds for setSelected() in choose(). The text also skips the
    // filtering of typed keys.
    void type(const char* id, const wchar_t* typed) {
        element(id)->setText(typed);
        post(element(id), gui::EGET_EDITBOX_CHANGED);
    }
    void choose(int interpretation) {
        static_cast<gui::IGUIComboBox*>(element("calt"))->setSelected(interpretation);
        post(element("calt"), gui::EGET_COMBO_BOX_CHANGED);
    }
    // Runs the screen with an action in every pass.
    void calibrate(const std::function<void(int)>& action) {
        hook.pass = 0;
        hook.action = action;
        // Blocks until the screen closes. True is expected for each way out, also when the sensor
        // is not connected and no screen opens, so tests judge the outcome by the offsets and the
        // pass count.
        EXPECT_TRUE(sensor->OnCalibrate());
        // The action refers to local variables of the test. Clearing it keeps later sensor
        // updates, such as those of yieldAndUpdate(), from running it again.
        hook.action = nullptr;
    }
    IGUIElement* root() { return app.device->getGUIEnvironment()->getRootGUIElement(); }

    inline static ManualClock clock{100000000};
    inline static std::unique_ptr<ScopedClock> scopedClock;
    inline static std::unique_ptr<TempDir> folder;
    inline static NullDeviceApp app;
    // Bound when the fixture object is made, so the static folder must exist by then:
    // SetUpTestSuite() makes the first one and TearDown() each replacement.
    TempDir& dir = *folder;
    // A reference to the application's own pointer, not to the object, so a start or stop of the
    // application shows here at once.
    std::unique_ptr<Context>& context = app.context;
    gui::IGUIButton* startBackButton = nullptr;
    std::vector<IGUIElement*> before;  // the root's children when the test began
    bool changesTheScreen = false;     // set by a test that leaves the application unlike a start
    PassHook hook;
    std::vector<std::vector<std::string>> started;
    std::unique_ptr<GDL90Sensor> sensor;
};

TEST_F(GDL90CalibrationTest, NotConnectedShowsTheErrorBoxAndNoScreen) {
    makeSensor(GDL90Sensor::Generic);
    ASSERT_FALSE(sensor->isConnected());
    calibrate([](int) {});
    // The hook is registered, so a count of 0 proves that OnCalibrate() returned without a single
    // pass of the loop.
    EXPECT_EQ(hook.pass, 0) << "no screen loop";
    EXPECT_FALSE(screen()->getWindow()->isVisible());
    const std::vector<CMBox*> boxes = boxesSaying(root(), kNotConnected);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE((buttonSaying(boxes[0], L"OK") != nullptr));
    EXPECT_FALSE(PanelManagerProbe::attitudeOverlayOn(*context->panelManager));
}

TEST_F(GDL90CalibrationTest, ScreenIsBuiltHiddenOverTheWholeScreenWithItsElements) {
    makeSensor(GDL90Sensor::Generic);
    gui::IGUIWindow* window = screen()->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->getDrawTitlebar());
    EXPECT_FALSE(window->getDrawBackground());
    EXPECT_FALSE(window->getCloseButton()->isVisible());
    EXPECT_EQ(window->getAbsolutePosition(), core::rect<s32>(0, 0, 1280, 720));

    const Skin* skin = context->skin;
    ASSERT_NE(skin, nullptr);
    const struct {
        const char* id;
        gui::EGUI_ELEMENT_TYPE type;
        const char* style;  // null: the default look
    } elements[] = {
        {"ttitle", gui::EGUIET_STATIC_TEXT, nullptr},
        {"troll", gui::EGUIET_STATIC_TEXT, nullptr},
        {"tpitch", gui::EGUIET_STATIC_TEXT, nullptr},
        {"talt", gui::EGUIET_STATIC_TEXT, nullptr},
        {"eroll", gui::EGUIET_EDIT_BOX, nullptr},
        {"epitch", gui::EGUIET_EDIT_BOX, nullptr},
        {"brollplus", gui::EGUIET_BUTTON, "roll_leftNormal"},
        {"brollminus", gui::EGUIET_BUTTON, "roll_rightNormal"},
        {"bpitchplus", gui::EGUIET_BUTTON, "pitch_downNormal"},
        {"bpitchminus", gui::EGUIET_BUTTON, "pitch_upNormal"},
        {"calt", gui::EGUIET_COMBO_BOX, nullptr},
        {"thint", gui::EGUIET_STATIC_TEXT, nullptr},
        {"tad", gui::EGUIET_STATIC_TEXT, nullptr},
        {"bgetonline", gui::EGUIET_BUTTON, nullptr},
        {"bcancel", gui::EGUIET_BUTTON, "cancellation"},
        {"bok", gui::EGUIET_BUTTON, "confirmation"},
    };
    // Being reachable by id is not enough: an element outside the window would stay visible when
    // the window is hidden. All descendants are gathered so each element can be looked for among
    // them.
    std::vector<IGUIElement*> inWindow;
    collect(window, inWindow);
    for (const auto& e : elements) {
        IGUIElement* el = element(e.id);
        ASSERT_NE(el, nullptr) << e.id;
        EXPECT_EQ(el->getType(), e.type) << e.id;
        EXPECT_NE(std::find(inWindow.begin(), inWindow.end(), el), inWindow.end()) << e.id;
        EXPECT_GT(el->getAbsolutePosition().getArea(), 0) << e.id;
        if (e.style != nullptr) {
            // The skin finds a button's look by its element ID. An unknown style has to fail here,
            // because a negative index could equal the -1 that Irrlicht gives elements without an
            // ID, and the comparison below would pass for the wrong reason.
            ASSERT_GE(skin->getButtonStyle(e.style), 0) << e.style;
            EXPECT_EQ(el->getID(), skin->getButtonStyle(e.style)) << e.id;
        }
    }
    // The step buttons are told apart by their style, so a caption would be drawn over the symbol.
    for (const char* step : {"brollplus", "brollminus", "bpitchplus", "bpitchminus"}) EXPECT_EQ(text(step), L"");

    auto* calt = static_cast<gui::IGUIComboBox*>(element("calt"));
    ASSERT_EQ(calt->getItemCount(), 3u);
    EXPECT_EQ(std::wstring(calt->getItem(0)), L"Auto");
    EXPECT_EQ(std::wstring(calt->getItem(1)), L"MSL");
    EXPECT_EQ(std::wstring(calt->getItem(2)), L"WGS84 Ellipsoid");
    EXPECT_EQ(calt->getSelected(), 0);

    // The gauge gets the largest square of the definition's rectangle, on the right half.
    const core::rect<s32> gauge = screen()->getAttitudeRect();
    // One pixel of difference is allowed for rounding when the square is fitted into the
    // rectangle. Its height must exceed 360, and its left edge must be at 640 or beyond.
    EXPECT_LE(std::abs(gauge.getWidth() - gauge.getHeight()), 1);
    EXPECT_GT(gauge.getHeight(), 720 / 2);
    EXPECT_GE(gauge.UpperLeftCorner.X, 1280 / 2);
    EXPECT_LE(gauge.LowerRightCorner.X, 1280);
    EXPECT_LE(gauge.LowerRightCorner.Y, 720);
    EXPECT_FALSE(gauge.isRectCollided(element("bok")->getAbsolutePosition()));
}

TEST_F(GDL90CalibrationTest, FlavourDecidesTheHintAndThePointerToTheMakersUnit) {
    const struct {
        GDL90Sensor::Flavor flavor;
        bool hint;
        bool pointer;
    } cases[] = {{GDL90Sensor::Generic, false, true},
                 {GDL90Sensor::Talos, true, false},
                 {GDL90Sensor::Levil, false, false},
                 {GDL90Sensor::PilotAware, false, true},
                 {GDL90Sensor::uAvionix, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flavor));
        makeSensor(c.flavor);
        // The hint element exists for each flavour; without a hint its text is empty. The product
        // pointer, by contrast, is switched by visibility.
        EXPECT_EQ(text("thint"), c.hint ? std::wstring(kTalosHint) : std::wstring());
        EXPECT_EQ(element("tad")->isVisible(), c.pointer);
        EXPECT_EQ(element("bgetonline")->isVisible(), c.pointer);
        // The screen belongs to the sensor, so this removes one flavour's screen before the next
        // is built.
        sensor.reset();
    }
}

TEST_F(GDL90CalibrationTest, WithoutAnOpenableAddressThePointerIsHidden) {
    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        // The address is taken from the file when the screen is built, so rewriting the file
        // before makeSensor() is enough and the application need not restart. An empty address, a
        // local file and a script address each hide both elements.
        dir.write("data/config.ini", std::string(quietConfig) + "makerPageAddress = " + address + "\n");
        makeSensor(GDL90Sensor::Generic);
        EXPECT_FALSE(element("tad")->isVisible());
        EXPECT_FALSE(element("bgetonline")->isVisible());
        sensor.reset();
    }
}

TEST_F(GDL90CalibrationTest, RollPlusThreeTimesFromZeroShowsThreeAndOkKeepsIt) {
    makeConnectedSensor();
    gui::IGUIButton* otherBack = app.device->getGUIEnvironment()->addButton(core::rect<s32>(0, 0, 10, 10));
    // A back button other than the application's own shows that closing the screen puts back
    // whatever was set when it opened.
    context->eventReceiver->setBackButton(otherBack);
    calibrate([&](int pass) {
        if (pass == 1) {
            EXPECT_TRUE(screen()->getWindow()->isVisible());
            EXPECT_EQ(text("eroll"), L"0.0");
            EXPECT_EQ(text("epitch"), L"0.0");
            EXPECT_EQ(context->eventReceiver->getBackButton(), element("bcancel"));
            EXPECT_TRUE(PanelManagerProbe::attitudeOverlayOn(*context->panelManager));
            EXPECT_EQ(PanelManagerProbe::attitudeOverlayRect(*context->panelManager), screen()->getAttitudeRect());
            // The three clicks wait in the queue together and are all handled before pass 2: 0.0
            // becomes 1.0, 2.0 and then 3.0.
            for (int i = 0; i < 3; ++i) click("brollplus");
        }
        if (pass == 2) {
            EXPECT_EQ(text("eroll"), L"3.0");
            EXPECT_EQ(sensor->getRollOffset(), 3.0);
            // The queue keeps its order, so the pitch step from 0.0 to -1.0 is applied before OK
            // closes the screen. Swapped, the step would come after the closing.
            click("bpitchminus");
            click("bok");
        }
    });
    // OK ends the loop without another sensor update, otherwise the hook would have counted a
    // third pass.
    EXPECT_EQ(hook.pass, 2);
    EXPECT_EQ(sensor->getRollOffset(), 3.0);
    EXPECT_EQ(sensor->getPitchOffset(), -1.0);
    EXPECT_EQ(text("epitch"), L"-1.0");
    EXPECT_FALSE(screen()->getWindow()->isVisible());
    EXPECT_FALSE(PanelManagerProbe::attitudeOverlayOn(*context->panelManager));
    EXPECT_EQ(context->eventReceiver->getBackButton(), otherBack);
    otherBack->remove();

    // Opened again: the boxes show the kept offsets.
    calibrate([&](int pass) {
        EXPECT_EQ(text("eroll"), L"3.0");
        EXPECT_EQ(text("epitch"), L"-1.0");
        if (pass == 1) click("bcancel");
    });
}

TEST_F(GDL90CalibrationTest, CancelRestoresAllThreeAndOkKeepsThem) {
    makeConnectedSensor();
    for (const char* closing : {"bcancel", "bok"}) {
        SCOPED_TRACE(closing);
        // Set anew in each round, because the OK round must start from the same values as the
        // Cancel round. The last argument is the index in the altitude list, so 1 is MSL.
        sensor->setCalibration(1.5, -2.0, 1);
        calibrate([&](int pass) {
            if (pass == 1) {
                EXPECT_EQ(text("eroll"), L"1.5");
                EXPECT_EQ(text("epitch"), L"-2.0");
                EXPECT_EQ(static_cast<gui::IGUIComboBox*>(element("calt"))->getSelected(), 1);
                type("eroll", L"4");
                // Two decimals on purpose: the boxes are written with one, so 7.25 arrives at the
                // sensor unrounded only if a typed text is read as it stands and not written back
                // first.
                type("epitch", L"7.25");
                choose(2);
            }
            if (pass == 2) {
                // Edits reach the sensor while the screen is still open, so the gauge can follow
                // them. Cancel therefore has to put back the old values, while OK has nothing left
                // to store.
                EXPECT_EQ(sensor->getRollOffset(), 4.0);
                EXPECT_EQ(sensor->getPitchOffset(), 7.25);
                EXPECT_EQ(sensor->getAltitudeInterpretation(), 2);
                click(closing);
            }
        });
        const bool kept = std::string(closing) == "bok";
        EXPECT_EQ(sensor->getRollOffset(), kept ? 4.0 : 1.5);
        EXPECT_EQ(sensor->getPitchOffset(), kept ? 7.25 : -2.0);
        EXPECT_EQ(sensor->getAltitudeInterpretation(), kept ? 2 : 1);
    }
}

// The input system already strips what cannot belong to a decimal number; a lone sign is what
// is left that still is no number.
TEST_F(GDL90CalibrationTest, ATextThatIsNoNumberIsZeroAndStaysUntilAStepRewritesIt) {
    makeConnectedSensor();
    // Starts at 5.0 so that the steps can be told apart: the lone sign makes the offset 0.0, and
    // the minus step gives 0.0 - 1.0 = -1.0. A step counted from the old offset would show 4.0.
    sensor->setCalibration(5.0, 0.0, 0);
    calibrate([&](int pass) {
        if (pass == 1) type("eroll", L"-");
        if (pass == 2) {
            EXPECT_EQ(sensor->getRollOffset(), 0.0);
            EXPECT_EQ(text("eroll"), L"-");
            click("brollminus");
        }
        if (pass == 3) {
            EXPECT_EQ(text("eroll"), L"-1.0");
            click("bok");
        }
    });
    EXPECT_EQ(sensor->getRollOffset(), -1.0);
}

// The two functions are static and need no sensor or application, so this test has a suite name of
// its own; GoogleTest does not allow TEST and TEST_F to share one.
TEST(GDL90CalibrationText, OffsetsAreWrittenWithOneDecimalAndReadAsDecimalNumbers) {
    IrrlichtDevice* device = createQuietNullDevice(320, 200);
    ASSERT_NE(device, nullptr);
    gui::IGUIEditBox* box = device->getGUIEnvironment()->addEditBox(L"", core::rect<s32>(0, 0, 100, 20));
    const struct {
        double value;
        const wchar_t* shown;
    } written[] = {{2, L"2.0"}, {-1.5, L"-1.5"}, {0.04, L"0.0"}, {123.46, L"123.5"}, {-30, L"-30.0"}};
    // Rounding to one decimal goes to the nearest value: 123.46 becomes 123.5 and 0.04 becomes
    // 0.0.
    for (const auto& w : written) {
        GDL90CalibrationScreen::putInEditBox(box, w.value);
        EXPECT_EQ(std::wstring(box->getText()), w.shown) << w.value;
    }
    // No box is a permitted argument: the call must simply return.
    GDL90CalibrationScreen::putInEditBox(nullptr, 1.0);
    device->drop();

    const struct {
        const wchar_t* typed;
        double value;
    } read[] = {{L"2.5", 2.5}, {L"-3", -3.0}, {L" 4", 4.0},    {L"1.5deg", 1.5}, {L"abc", 0.0},
                {L"", 0.0},    {L"-", 0.0},   {L"1e999", 0.0}, {L"nan", 0.0},    {L"inf", 0.0}};
    // Reading takes the leading number and ignores what follows, so "1.5deg" is 1.5. A value that
    // overflows, such as 1e999, and the words nan and inf give 0.0, which keeps an offset finite.
    for (const auto& r : read) {
        const std::wstring typed = r.typed;
        EXPECT_EQ(GDL90CalibrationScreen::readEditBox(r.typed), r.value) << std::string(typed.begin(), typed.end());
    }
    EXPECT_EQ(GDL90CalibrationScreen::readEditBox(nullptr), 0.0);
}

TEST_F(GDL90CalibrationTest, GetOnlineToastsAndOpensTheConfiguredPage) {
    makeConnectedSensor();
    ASSERT_EQ(screen()->getProductPage(), kProductPage);
    calibrate([&](int pass) {
        if (pass == 1) click("bgetonline");
        if (pass == 2) {
            EXPECT_TRUE(screen()->getWindow()->isVisible()) << "the screen stays open";
            click("bcancel");
        }
    });
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", kProductPage}));
    // The panel manager files a message under its sender, here the sensor, so the lookup needs the
    // same pointer and must come before the sensor is destroyed.
    const PanelManager::MessageContent* toast = context->panelManager->getMessage(sensor.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text, L"Browser starting...");
    EXPECT_EQ(toast->colour, PanelManager::GREY);
    EXPECT_EQ(toast->duration, 5000);
}

TEST_F(GDL90CalibrationTest, APendingScreenChangeRestoresAndLeaves) {
    makeConnectedSensor();
    calibrate([&](int pass) {
        if (pass == 1) {
            click("brollplus");
            choose(1);
        }
        // The new size is only announced here. The screen must leave its loop with the change
        // still pending and restore the values as Cancel does, so the roll step to 1.0 and the
        // choice of MSL are undone.
        if (pass == 2) app.device->getVideoDriver()->OnResize(core::dimension2du(720, 1280));
    });
    EXPECT_EQ(hook.pass, 2);
    EXPECT_EQ(sensor->getRollOffset(), 0.0);
    EXPECT_EQ(sensor->getAltitudeInterpretation(), 0);
    EXPECT_FALSE(screen()->getWindow()->isVisible());
    EXPECT_FALSE(PanelManagerProbe::attitudeOverlayOn(*context->panelManager));

    // The change goes through afterwards and the screen is rebuilt for the new size, hidden.
    int result = 0;
    for (int i = 0; i < 20 && result != 1; ++i) {
        // Time stands still unless the test moves it, so a change that waits for time to pass
        // would never go through. Each turn adds half a second, up to 10 seconds in all; a result
        // of 1 tells that the screen has changed.
        clock.advanceMilliSecs(500);
        result = context->yieldAndUpdate();
    }
    ASSERT_EQ(result, 1);
    // The test passes the change on to the sensor itself, and the old screen is replaced here.
    // Element pointers taken before this call must not be used after it.
    sensor->OnScreenChanged();
    EXPECT_EQ(screen()->getWindow()->getAbsolutePosition(), core::rect<s32>(0, 0, 720, 1280));
    EXPECT_FALSE(screen()->getWindow()->isVisible());
    EXPECT_NE(element("bok"), nullptr);
}

TEST_F(GDL90CalibrationTest, TheDeviceStoppingEndsTheScreen) {
    changesTheScreen = true;
    makeConnectedSensor();
    calibrate([&](int pass) {
        if (pass == 1) click("brollplus");
        if (pass == 2) app.device->closeDevice();
    });
    EXPECT_EQ(hook.pass, 2);
    // Unlike a pending screen change, a stopping device does not restore the old values: the step
    // from 0.0 to 1.0 stays.
    EXPECT_EQ(sensor->getRollOffset(), 1.0);
    EXPECT_FALSE(screen()->getWindow()->isVisible());
    EXPECT_FALSE(PanelManagerProbe::attitudeOverlayOn(*context->panelManager));
}

TEST_F(GDL90CalibrationTest, PortraitPutsTheGaugeOnTopAndARebuildKeepsOneScreen) {
    makeSensor(GDL90Sensor::Talos);
    // The flag alone selects the portrait layout; the device keeps its 1280 x 720 pixels. The
    // gauge must therefore begin above y = 72 and have its centre above the OK button. TearDown()
    // sees the flag and starts the application afresh.
    context->portrait = true;
    sensor->OnScreenChanged();
    const core::rect<s32> gauge = screen()->getAttitudeRect();
    EXPECT_LT(gauge.UpperLeftCorner.Y, 720 / 10);
    EXPECT_LT(gauge.getCenter().Y, element("bok")->getAbsolutePosition().UpperLeftCorner.Y);
    EXPECT_EQ(text("thint"), kTalosHint) << "the flavour's texts survive the rebuild";
    EXPECT_FALSE(element("bgetonline")->isVisible());
    for (const char* id : {"ttitle", "troll", "tpitch", "talt", "eroll", "epitch", "brollplus", "brollminus",
                           "bpitchplus", "bpitchminus", "calt", "thint", "tad", "bgetonline", "bcancel", "bok"})
        EXPECT_NE(element(id), nullptr) << id;
    int titles = 0;
    std::vector<IGUIElement*> all;
    collect(root(), all);
    // Counts the elements of the whole GUI that bear the title's text. A window left behind by the
    // rebuild would make it 2. Elements without a text return null and are skipped.
    for (IGUIElement* e : all) titles += e->getText() != nullptr && std::wstring(e->getText()) == text("ttitle");
    EXPECT_EQ(titles, 1) << "only the current screen is in the GUI";
}

// The offsets act on the attitude the sensor reports: a level Stratux AHRS reads as rolled by the
// roll offset.
TEST_F(GDL90CalibrationTest, TheRollOffsetTurnsTheReportedAttitude) {
    AttitudeKind kind;
    // The sensor keeps an attitude record because of this kind; without the record the cast
    // further down would give null.
    makeConnectedSensor(GDL90Sensor::Generic, &kind);
    calibrate([&](int pass) {
        if (pass == 1)
            for (int i = 0; i < 3; ++i) click("brollplus");
        if (pass == 2) click("bok");
    });
    gdl90stream::StratuxAhrs level;
    level.rollDeg = 0.0;
    level.pitchDeg = 0.0;
    level.headingDeg = 90.0;
    gdl90stream::LoopbackSender sender(sensor->getLocalUdpPort(0));
    ASSERT_TRUE(sender.send(level.frame()));
    EXPECT_TRUE(gdl90stream::updateUntilArrived(*sensor));
    auto* attitude = dynamic_cast<Attitude_Data*>(sensor->getData(ISensorData::ATTITUDE));
    ASSERT_NE(attitude, nullptr);
    // The roll is worked out from the orientation's forward and up vectors, which also holds at
    // the heading of 90 degrees. The vectors are narrowed to float for CalcIndicatedRoll().
    const core::vector3d<double> f = attitude->orientation.getForwardVector();
    const core::vector3d<double> u = attitude->orientation.getUpVector();
    const double roll =
        CalcIndicatedRoll(core::vector3df(static_cast<float>(f.X), static_cast<float>(f.Y), static_cast<float>(f.Z)),
                          core::vector3df(static_cast<float>(u.X), static_cast<float>(u.Y), static_cast<float>(u.Z)));
    // The size of the roll is compared, not its direction. Three plus steps on a level attitude
    // must give 3 degrees to within 0.01.
    EXPECT_NEAR(std::fabs(roll), 3.0, 0.01);
}

// --- Drawn ------------------------------------------------------------------------------------

TEST(GDL90CalibrationDrawn, WindowAndAttitudeIndicatorAppearWhereTheDefinitionPutsThem) {
    // The null device renders nothing, so this test needs a window with a real driver. It builds
    // its own context and uses none of the fixture's shared state.
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedQuietAppFolder(dir);
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), true);
    context->eventReceiver->getEventQueue().clear();
    {
        GDL90Sensor sensor(context.get(), anyLoopbackPort(), nullptr, nullptr, GDL90Sensor::Generic);
        ASSERT_TRUE(connect(sensor));
        GDL90CalibrationScreen* screen = sensor.getCalibrationScreen();
        ASSERT_NE(screen, nullptr);
        PassHook hook;
        hook.device = win.device();
        hook.action = [&](int pass) {
            // The picture has to be taken while the screen is still open, so OK is not clicked
            // before the next pass.
            if (pass == 1) context->eventReceiver->requestScreenshot();  // taken in this pass's frame
            if (pass == 2) {
                SEvent click{};
                click.EventType = EET_GUI_EVENT;
                click.GUIEvent.Caller = screen->getElement("bok");
                click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
                win.device()->postEventFromUser(click);
            }
        };
        context->sensorManager->registerSensorDataReceiver(&hook);
        EXPECT_TRUE(sensor.OnCalibrate());
        // The hook is a local variable and must leave the sensor manager before the block ends.
        context->sensorManager->unregisterSensorDataReceiver(&hook);

        const std::string shot = newestScreenshotBelow(dir.path());
        ASSERT_FALSE(shot.empty()) << "the screen's frame wrote no screenshot";
        video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getDimension(), core::dimension2du(1280, 720));
        const auto at = [&](s32 x, s32 y) { return image->getPixel(static_cast<u32>(x), static_cast<u32>(y)); };
        const auto isBackground = [](video::SColor c) {
            // Each channel may lie between 122 and 134, which leaves room for small differences in
            // how a driver renders the grey.
            return std::abs(static_cast<int>(c.getRed()) - 128) <= 6 &&
                   std::abs(static_cast<int>(c.getGreen()) - 128) <= 6 &&
                   std::abs(static_cast<int>(c.getBlue()) - 128) <= 6;
        };

        // Without a window background the cleared grey shows between the elements.
        EXPECT_TRUE(isBackground(at(1280 / 2 - 8, 720 / 2))) << "between the controls and the gauge";
        // The OK button is drawn in its place: its middle is not the background.
        const core::rect<s32> ok = screen->getElement("bok")->getAbsolutePosition();
        EXPECT_FALSE(isBackground(at(ok.getCenter().X, ok.getCenter().Y)));
        // The gauge: the device sent no attitude, so its dial is flagged: the red cross runs
        // through points left of the centre on both diagonals. The background beside its square.
        const core::rect<s32> gauge = screen->getAttitudeRect();
        const s32 cx = gauge.getCenter().X, cy = gauge.getCenter().Y, h = gauge.getHeight();
        // Searches the 7 x 7 pixels around a point, so rounding of the cross's position and
        // smoothed edges do not decide the result. Nearly pure red is asked for, so other warm
        // colours of the dial do not count.
        const auto redNear = [&](s32 x, s32 y) {
            for (s32 dy = -3; dy <= 3; ++dy)
                for (s32 dx = -3; dx <= 3; ++dx) {
                    const video::SColor c = at(x + dx, y + dy);
                    if (c.getRed() > 220 && c.getGreen() < 40 && c.getBlue() < 40) return true;
                }
            return false;
        };
        // With a gauge 500 pixels high the points would lie 100 pixels left of the centre and 100
        // above or below it, one on each diagonal.
        EXPECT_TRUE(redNear(cx - h / 5, cy - h / 5)) << "the cross's falling bar";
        EXPECT_TRUE(redNear(cx - h / 5, cy + h / 5)) << "the cross's rising bar";
        EXPECT_TRUE(isBackground(at(gauge.UpperLeftCorner.X - 6, cy))) << "left of the gauge";
        // createImageFromFile() hands its reference to the caller, who has to drop it.
        image->drop();
        EXPECT_FALSE(screen->getWindow()->isVisible());
    }
    // The context goes while the window's device and the folder it works with still exist. The
    // sensor, which points to the context, is already gone with the block above.
    context.reset();
}

}  // namespace
