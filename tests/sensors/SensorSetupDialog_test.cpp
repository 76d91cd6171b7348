// The sensor setup screen and the advanced sensor setup on the null device, driven by the
// events a pilot's taps produce.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "FakeSensors.h"
#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "gui/CHyperTextElement.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "sensors/SensorSetupScreen.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/timing.h"

using irr::gui::IGUIElement;

namespace {

using Types = std::vector<ISensorData::Type>;

// A sensor kind with a scripted settings dialog: it notes every section it is asked to edit,
// writes a marker key there and answers as told. Its sensors are FakeSensors of its types.
class SetupKind : public ISensorFactory {
public:
    // The confirms flag is fixed per kind and becomes the answer of setup(), so one kind can stand
    // for a user who presses OK and another for a user who cancels.
    SetupKind(std::string name, Types types, bool confirms = true)
        : name(std::move(name)), types(std::move(types)), confirms(confirms) {}
    void loadSetupFromIni(IniFile*, std::string) override {}
    // The marker goes into the section before the answer is given, so a refusing kind leaves its
    // key behind as well. The dialog tests can then tell whether a cancelled kind dialog still
    // shows up in the confirmed settings.
    bool setup(IniFile* ini, std::string section) override {
        edited.push_back(section);
        ini->set(section, "edited", name);
        return confirms;
    }
    ISensor* Create() override {
        auto* sensor = new FakeSensor(name);
        for (ISensorData::Type t : types) sensor->supportWithoutRecord(t);
        return sensor;
    }
    std::string getName() override { return name; }
    Types getSupportedDataTypes() override { return types; }
    // A linear search over the same list that Create() hands to the sensors, so what the kind
    // claims and what its sensors support cannot drift apart.
    bool isDataTypeSupported(ISensorData::Type type) override {
        for (ISensorData::Type t : types)
            if (t == type) return true;
        return false;
    }
    // Notes which screen the manager holds at the moment of the call: its definition path, or an
    // empty string when there is no manager, no screen or an incomplete one. A notification sent
    // before the rebuild would therefore record an old or empty path, which is how the rotation
    // test checks the order.
    void OnScreenChanged() override {
        SensorSetupScreen* screen = manager ? manager->getSetupScreen() : nullptr;
        screenSeen.push_back(screen && screen->complete() ? screen->definitionPath : "");
    }

    std::string name;
    Types types;
    bool confirms;
    std::vector<std::string> edited;
    // Set by start() to the fixture's manager. Kinds made outside the fixture leave it null, and
    // OnScreenChanged() then records an empty path.
    SensorManager* manager = nullptr;
    std::vector<std::string> screenSeen;
};

// Kind 0: position and height; kind 1: attitude; kind 2: a kind whose dialog is always cancelled.
constexpr int kGnss = 0, kAttitude = 1, kRefusing = 2;
// These lists serve twice: they define what the kinds support and they are the expected values of
// the default rules. They share no type with kAttitudeTypes, so a default that lands on the wrong
// sensor cannot pass by accident.
const Types kGnssTypes = {ISensorData::GPS, ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED};
const Types kAttitudeTypes = {ISensorData::ATTITUDE, ISensorData::HEADING, ISensorData::TURN_RATE};

// Builds the settings key that holds the default sensor number of a type: type 4 gives "D4". The
// tests read these keys from the section named by an empty string, the lines before the first
// section header.
std::string key(int type) {
    return "D" + std::to_string(type);
}

// The application on the null device in a scratch folder, plus a sensor manager of the test's
// own with the three scripted kinds and the program's record factories. One start of the
// application serves the tests that ask for the same screen size: each test still gets its own
// manager and an empty event queue. A test that resizes, turns or stops the screen (or fails)
// leaves the next one a fresh start.
class SensorSetupTest : public ::testing::Test {
protected:
    // The clock is put in place before any application starts and is released in
    // TearDownTestSuite() after the application has stopped, so the application's whole life falls
    // inside the clock's.
    static void SetUpTestSuite() { scopedClock = std::make_unique<ScopedClock>(clock); }
    static void TearDownTestSuite() {
        stopApplication();
        scopedClock.reset();
    }

    // Brings up the application if needed and then gives the test a new manager with three kinds
    // and a screen checked to be complete. A test calls it before touching screen, manager or the
    // kinds, since those members are null until then.
    void start(irr::core::dimension2du size = irr::core::dimension2du(1280, 720)) {
        // A running application is kept only for an equal size. After a test at 1280 x 720, a
        // request for 320 x 240 stops it here, and the block below builds another one.
        if (context && startSize != size) stopApplication();
        if (!context) {
            folder = std::make_unique<TempDir>();
            // The folder is filled before the context receives a path inside it, so the files are
            // there when the context starts.
            seedQuietAppFolder(*folder);
            device = createQuietNullDevice(size.Width, size.Height);
            ASSERT_NE(device, nullptr);
            context = std::make_unique<AppContext>(device, (*folder / "cockpit").c_str(), true);
            startSize = size;
        }
        ASSERT_NE(context->eventReceiver, nullptr);
        // The application may have served an earlier test. Events still queued from it would carry
        // callers belonging to a screen that is gone and would reach this test's dialog.
        context->eventReceiver->getEventQueue().clear();

        manager = std::make_unique<SensorManager>(context.get());
        // The dialog names every data type through its record factory, so these must be registered
        // before it is opened; the opening test asks for one per type number.
        registerSensorDataFactories(manager.get());
        gnss = new SetupKind("GNSS receiver", kGnssTypes);
        attitude = new SetupKind("Attitude unit", kAttitudeTypes);
        refusing = new SetupKind("Weather box", {ISensorData::TRAFFIC}, false);
        // The order of this loop gives the kinds their numbers 0, 1 and 2, which the constants
        // kGnss, kAttitude and kRefusing and the FactoryIndex values in the settings texts rely
        // on. The fixture keeps the raw pointers for looking into the kinds and does not delete
        // them itself.
        for (SetupKind* kind : {gnss, attitude, refusing}) {
            kind->manager = manager.get();
            manager->addSensorFactory(kind);
        }
        // Borrowed from the manager: the pointer is good only until the manager is reset or
        // rebuilds its screen.
        screen = manager->getSetupScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->complete());
    }

    void TearDown() override {
        // The manager was made from the context, so it goes first, before stopApplication() can
        // destroy that context.
        manager.reset();
        // The context is null when no application is running, for example when a test that never
        // calls start() runs alone. The size comparison catches a resize by itself;
        // changesTheScreen is for changes that it and the portrait flag do not show, such as a
        // stopped device.
        if (context && (changesTheScreen || HasFailure() || context->portrait ||
                        device->getVideoDriver()->getScreenSize() != startSize))
            stopApplication();
    }

    // Undoes start() in reverse: first the context that uses the device and the folder, then the
    // device, whose reference is given back with drop(), and last the folder. With nothing running
    // it has no effect, so the end of the suite can call it after a TearDown() that has already
    // stopped the application.
    static void stopApplication() {
        context.reset();
        if (device) device->drop();
        device = nullptr;
        folder.reset();
    }

    // ---- Driving the open dialog ----

    // Each step runs on one idle pass of the dialog's loop, after the events of the step
    // before were handled. A dialog still open after the last step is a failure and cancelled.
    void script(std::vector<std::function<void()>> steps) {
        // The hook outlives this call and std::function may copy it, so the steps and the position
        // sit behind shared pointers: all copies advance the same counter. The steps themselves
        // capture the test's locals by reference, so the dialog has to run before the test body
        // returns.
        auto pending = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<size_t>(0);
        // The hook hangs on the screen that is current now. After the manager has rebuilt its
        // screen, script() has to be called again for the new one.
        screen->idlePassHook = [this, pending, next] {
            // The position moves on before the step's body runs. A step that a failed ASSERT
            // leaves early is therefore not repeated; the next idle pass goes on with the
            // following one.
            if (*next < pending->size()) {
                (*pending)[(*next)++]();
                return;
            }
            ADD_FAILURE() << "the dialog is still open after the last step";
            // Without this cancel a script that forgets to close the dialog would leave
            // selectSensorSettings() looping and hang the whole run instead of failing one test.
            post(screen->bcancel, irr::gui::EGET_BUTTON_CLICKED);
        };
    }

    // Sends the event through the device, as Irrlicht does for real input, so it takes the same
    // way to the dialog as a tap. A null caller is a failure and nothing is posted.
    void post(IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE kind) {
        ASSERT_NE(caller, nullptr);
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = kind;
        device->postEventFromUser(event);
    }
    void click(irr::gui::IGUIButton* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    // Irrlicht's setSelected() changes the row without telling anybody, so the change event a tap
    // would cause is posted separately. The rows stand in type order, which makes the type number
    // the row number.
    void selectType(int type) {
        screen->lsensdata->setSelected(type);
        post(screen->lsensdata, irr::gui::EGET_LISTBOX_CHANGED);
    }
    // Row and sensor number are the same here, with row 0 for the null sensor. As with the list
    // box, the selection is set first because the event itself does not carry it.
    void chooseDefault(int sensor) {
        screen->cdefsens->setSelected(sensor);
        post(screen->cdefsens, irr::gui::EGET_COMBO_BOX_CHANGED);
    }

    // Copies the texts into strings of their own, since the pointers the list hands out need not
    // survive its next refill.
    std::vector<std::wstring> items(irr::gui::IGUIListBox* list) {
        std::vector<std::wstring> out;
        for (irr::u32 i = 0; i < list->getItemCount(); ++i) out.push_back(list->getListItem(i));
        return out;
    }
    std::vector<std::wstring> items(irr::gui::IGUIComboBox* box) {
        std::vector<std::wstring> out;
        for (irr::u32 i = 0; i < box->getItemCount(); ++i) out.push_back(box->getItem(i));
        return out;
    }
    std::wstring sourceLine() { return screen->teactSens->getText(); }

    // Searches depth first for an element whose whole text equals the given one. isVisible() tells
    // an element's own flag, not that of its parents, so the walk stops at a hidden element;
    // otherwise a text in a closed window would count as shown.
    bool textShown(IGUIElement* root, const std::wstring& text) {
        if (root->isVisible() && root->getText() && text == root->getText()) return true;
        for (IGUIElement* child : root->getChildren())
            if (root->isVisible() && textShown(child, text)) return true;
        return false;
    }

    // The static members from here to startSize carry the running application from test to test.
    // The members after them belong to a single test, because GoogleTest builds a new fixture
    // object for each one.
    inline static ManualClock clock{1000000};
    inline static std::unique_ptr<ScopedClock> scopedClock;
    inline static std::unique_ptr<TempDir> folder;
    inline static irr::IrrlichtDevice* device = nullptr;
    inline static std::unique_ptr<Context> context;
    inline static irr::core::dimension2du startSize;
    bool changesTheScreen = false;  // set by a test that leaves the application unlike a start
    std::unique_ptr<SensorManager> manager;
    SensorSetupScreen* screen = nullptr;
    SetupKind* gnss = nullptr;
    SetupKind* attitude = nullptr;
    SetupKind* refusing = nullptr;
};

// ---- The screen ----

TEST_F(SensorSetupTest, ScreenIsAHiddenFullScreenWindowWithTheNineteenElements) {
    start();
    irr::gui::IGUIWindow* window = screen->window;
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isDraggable());
    EXPECT_FALSE(window->getDrawTitlebar());
    EXPECT_FALSE(window->getCloseButton()->isVisible());
    // The rectangle ends one pixel short of the screen size in both directions, 1279 and 719,
    // while the manager reports the full 1280 and 720 below.
    EXPECT_EQ(window->getAbsolutePosition(), irr::core::rect<irr::s32>(0, 0, 1279, 719));
    EXPECT_EQ(manager->getSetupScreenWidth(), 1280);
    EXPECT_EQ(manager->getSetupScreenHeight(), 720);
    EXPECT_NE(screen->definitionPath.find("media/GUI/sensorsetup.gui"), std::string::npos);

    // Every element lies inside the window and on it.
    for (IGUIElement* e : std::initializer_list<IGUIElement*>{
             screen->tsens, screen->lsens, screen->bcancel, screen->bhelp, screen->bok, screen->tacsens,
             screen->lacsens, screen->bremove, screen->bedit, screen->bsetall, screen->tsensdata, screen->lsensdata,
             screen->tdefsens, screen->cdefsens, screen->badd, screen->beuse, screen->teactSens, screen->beedit,
             screen->beadvanced}) {
        EXPECT_EQ(e->getParent(), window);
        EXPECT_TRUE(window->getAbsolutePosition().isRectCollided(e->getAbsolutePosition()));
        // An element can have the right parent and still be laid out with no width or height; the
        // area rules that out.
        EXPECT_GT(e->getAbsolutePosition().getArea(), 0);
    }
    // Checked first so that the comparison below rests on a real style number and cannot succeed
    // with two negative answers.
    EXPECT_GE(context->skin->getButtonStyle("confirmation"), 0);
    EXPECT_EQ(screen->bok->getID(), context->skin->getButtonStyle("confirmation"));
    EXPECT_EQ(screen->bcancel->getID(), context->skin->getButtonStyle("cancellation"));
}

TEST_F(SensorSetupTest, RowsAreAtLeastAsHighAsTheOkButtonAndTheRecommendedHeight) {
    start();
    // The expected row height is the larger of the two, so the rows stay easy to hit even where
    // the OK button is laid out smaller than the recommended height.
    const int rows = std::max(screen->bok->getRelativePosition().getHeight(), context->getRecommendedButtonHeight());
    ASSERT_GT(rows, 0);
    // A list box tells its row height through the height of its content: fill one and compare.
    for (irr::gui::IGUIListBox* list : {screen->lsens, screen->lacsens, screen->lsensdata}) {
        list->clear();
        for (int i = 0; i < 3; ++i) list->addItem(L"row");
        irr::SEvent wheel{};
        // Row 2 is selected beforehand so that a click the list ignores leaves 2 and not the
        // expected 1.
        list->setSelected(2);
        // Three rows down from the top: the list's own hit test finds row 2 there.
        const irr::core::rect<irr::s32> box = list->getAbsolutePosition();
        wheel.EventType = irr::EET_MOUSE_INPUT_EVENT;
        wheel.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        wheel.MouseInput.X = box.UpperLeftCorner.X + 5;
        // With rows at 40 the click lands 60 pixels below the list's top. Rows 40 high put that
        // into row 1, which covers 40 to 79. Borders aside, a height of 30 would give row 2 and a
        // height of 70 row 0, so a clearly wrong height fails.
        wheel.MouseInput.Y = box.UpperLeftCorner.Y + rows + rows / 2;
        // The events go straight to the list because the window is still hidden, and Irrlicht
        // would not find an element in a hidden window by its position. The list takes over the
        // row on release, so both press and release are needed.
        list->OnEvent(wheel);
        wheel.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
        list->OnEvent(wheel);
        EXPECT_EQ(list->getSelected(), 1) << "the second row starts one row height down";
    }
}

TEST_F(SensorSetupTest, TheLongCaptionWrapsInsideItsButtonOnANarrowScreen) {
    start(irr::core::dimension2du(320, 240));
    const std::wstring caption = screen->bsetall->getText();
    EXPECT_NE(caption.find(L'\n'), std::wstring::npos) << "wrapped at 0.9 of the button's width";
    irr::gui::IGUIFont* font = device->getGUIEnvironment()->getSkin()->getFont();
    // Cut to whole pixels, so the bound for a line is never wider than 0.9 of the button.
    const irr::u32 width = static_cast<irr::u32>(0.9 * screen->bsetall->getRelativePosition().getWidth());
    std::wstring joined;
    size_t from = 0;
    // Walks over the lines, the last one included although no line break follows it. For "ab\ncd"
    // the first pass takes "ab" and sets from to 3; the second finds no break, ends at 5, takes
    // "cd" and sets from to 6, which ends the loop.
    while (from <= caption.size()) {
        const size_t end = std::min(caption.find(L'\n', from), caption.size());
        const std::wstring line = caption.substr(from, end - from);
        EXPECT_LE(font->getDimension(line.c_str()).Width, width) << "line: " << std::string(line.begin(), line.end());
        // Each line break is turned back into one space. The result equals the caption only if the
        // text was broken between words and nothing was dropped or doubled.
        joined += (joined.empty() ? L"" : L" ") + line;
        from = end + 1;
    }
    EXPECT_EQ(joined, L"Use for all supported data types") << "no word lost";
}

TEST_F(SensorSetupTest, RotationRebuildsFromTheOtherFileBeforeKindsAndSensorsHear) {
    start();
    IniFile config;
    // SensorCount includes the null sensor, which has no section of its own: 2 stands for it and
    // S1.
    config.setFromString("SensorCount = 2\n[S1]\nFactoryIndex = 0\n");
    manager->loadSensorSettingsFromIni(&config, false);
    ASSERT_EQ(manager->getSensorInterfaceCount(), 2);

    // Counts the windows directly under the GUI root, hidden ones too, since a leftover setup
    // window would be hidden and not show otherwise.
    const auto windows = [&] {
        int count = 0;
        for (IGUIElement* child : device->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (child->getType() == irr::gui::EGUIET_WINDOW) ++count;
        return count;
    };
    // Taken after the first screen exists. Two turns that left their old windows behind would
    // raise the count by two.
    const int windowsBefore = windows();

    // The screen is turned and turned back, so both files are loaded by a rebuild. Neither path is
    // contained in the other, so a plain search tells them apart. The second turn also leaves
    // portrait false again.
    const struct {
        bool portrait;
        const char* file;
    } turns[] = {{true, "media/GUI/sensorsetup_portrait.gui"}, {false, "media/GUI/sensorsetup.gui"}};
    for (const auto& turn : turns) {
        context->portrait = turn.portrait;
        manager->OnScreenChanged();
        // The fixture's pointer still refers to the screen from before the turn, so it is fetched
        // anew before anything is read from it.
        screen = manager->getSetupScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->complete()) << turn.file;
        EXPECT_NE(screen->definitionPath.find(turn.file), std::string::npos) << screen->definitionPath;
        // The kinds were told after the new screen existed.
        ASSERT_FALSE(gnss->screenSeen.empty());
        EXPECT_EQ(gnss->screenSeen.back(), screen->definitionPath);
        EXPECT_FALSE(screen->window->isVisible());
    }
    // The old windows went with their screens.
    EXPECT_EQ(windows(), windowsBefore);
}

TEST_F(SensorSetupTest, ViewsShowTheirOwnElementsAndNameTheSource) {
    start();
    const std::vector<IGUIElement*> advanced = {screen->badd,     screen->tacsens, screen->lacsens,   screen->bremove,
                                                screen->bedit,    screen->bsetall, screen->tsensdata, screen->lsensdata,
                                                screen->tdefsens, screen->cdefsens};
    const std::vector<IGUIElement*> simple = {screen->beuse, screen->teactSens, screen->beadvanced};
    const std::vector<IGUIElement*> both = {screen->tsens, screen->lsens, screen->bcancel, screen->bhelp, screen->bok};
    // The edit button is in none of the three lists because it depends on both inputs: it is shown
    // only in the simple view and only when one kind is the source. The source line follows the
    // factory in both views, even where its element is hidden.
    const struct {
        bool simple;
        ISensorFactory* factory;
        const wchar_t* line;
        bool editShown;
    } cases[] = {
        {true, gnss, L"Actual Sensor Data Source:\nGNSS receiver", true},
        {true, nullptr, L"Actual Sensor Data Source:\nsee Advanced Setup", false},
        {false, attitude, L"Actual Sensor Data Source:\nAttitude unit", false},
        {false, nullptr, L"Actual Sensor Data Source:\nsee Advanced Setup", false},
    };
    for (const auto& c : cases) {
        // Called directly, without opening the dialog. The window stays hidden, and the checks
        // below still work because they read each element's own flag.
        manager->setSetupGUIVisibility(c.simple, c.factory);
        for (IGUIElement* e : advanced) EXPECT_EQ(e->isVisible(), !c.simple);
        for (IGUIElement* e : simple) EXPECT_EQ(e->isVisible(), c.simple);
        for (IGUIElement* e : both) EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(screen->beedit->isVisible(), c.editShown);
        EXPECT_EQ(sourceLine(), c.line);
    }
}

// ---- Calibration entry ----

class CalibratingSensor : public FakeSensor {
public:
    CalibratingSensor(std::string name, bool offers, EventLog* log)
        : FakeSensor(std::move(name), log), offers(offers) {}
    // Logs before it answers, so the log shows who was asked even when the answer is no.
    bool OnCalibrate() override {
        if (log) log->push_back("calibrate:" + name);
        return offers;
    }
    bool offers;
};

TEST(SensorSetupCalibration, EverySensorIsAskedAndAnyOfferCounts) {
    const struct {
        std::vector<int> answers;  // -1: a sensor that keeps the default (no calibration)
        bool offered;
    } cases[] = {
        {{}, false}, {{-1, -1}, false}, {{0, 0}, false}, {{0, 1, 0}, true}, {{1, 1}, true},
    };
    for (const auto& c : cases) {
        EventLog log;
        // Works without a context: loading sensors and asking them to calibrate need no screen.
        SensorManager manager(nullptr);
        auto* kind = new ScriptedSensorFactory("kind");
        // One more than the answers, for the null sensor. Three answers give SensorCount = 4 with
        // the sections S1 to S3.
        std::string settings = "SensorCount = " + std::to_string(c.answers.size() + 1) + "\n";
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const std::string name = "s" + std::to_string(i + 1);
            // A sensor with the default answer gets no entry in expected, so the comparison also
            // holds that asking it writes nothing into the log.
            if (c.answers[i] < 0) {
                kind->pending.push_back(new FakeSensor(name, &log));
            } else {
                kind->pending.push_back(new CalibratingSensor(name, c.answers[i] == 1, &log));
                expected.push_back("calibrate:" + name);
            }
            settings += "[S" + std::to_string(i + 1) + "]\nFactoryIndex = 0\n";
        }
        manager.addSensorFactory(kind);
        IniFile config;
        config.setFromString(settings.c_str());
        manager.loadSensorSettingsFromIni(&config, false);
        ASSERT_EQ(manager.getSensorInterfaceCount(), static_cast<int>(c.answers.size()) + 1);

        EXPECT_EQ(manager.OnCalibrationButtonPressed(), c.offered) << c.answers.size() << " sensors";
        // The answers no, yes, no are the telling case: a loop that stopped at the first offer
        // would return the right result but leave "calibrate:s3" out of the log.
        EXPECT_EQ(log, expected) << "in list order, all of them";
    }
    SensorManager empty(nullptr);
    EXPECT_FALSE(empty.OnCalibrationButtonPressed()) << "before any load there is no sensor at all";
}

// ---- The two default rules ----

TEST(SensorSetupDefaults, FindUsedSensorNamesTheOneSensorAllNonNullDefaultsShare) {
    // Zeros are skipped, so 2, 2 and 0 give 2. The result 0 covers both no default at all and
    // defaults that disagree, and a later match does not heal a disagreement: 2, 1, 2 still gives
    // 0. Values are read as leading digits: "letters" counts as 0 and is skipped, "12abc" counts
    // as 12 and agrees with 12.
    const struct {
        const char* settings;
        int used;
    } cases[] = {
        {"", 0},
        {"D0 = 0\nD22 = 0\n", 0},
        {"D3 = 2\nD7 = 2\nD9 = 0\n", 2},
        {"D22 = 3\n", 3},
        {"D1 = 1\nD2 = 2\n", 0},
        {"D0 = 2\nD1 = 1\nD2 = 2\n", 0},
        {"D4 = 1\nD5 = letters\n", 1},
        {"D4 = 12abc\nD6 = 12\n", 12},
    };
    // No kinds are registered and the settings have no sections, so the answer comes from the
    // default keys alone: "D22 = 3" gives 3 although there is no S3.
    SensorManager manager(nullptr);
    for (const auto& c : cases) {
        IniFile config;
        config.setFromString(c.settings);
        EXPECT_EQ(manager.findUsedSensorFactory(&config), c.used) << c.settings;
    }
}

TEST(SensorSetupDefaults, SetAllPossibleDefaultsTouchesOnlyTheSupportedTypes) {
    SensorManager manager(nullptr);
    // The order of these two calls makes them kinds 0 and 1, the numbers that FactoryIndex in S1
    // and S2 refers to. With two kinds registered, 42 and -1 in S3 and S4 lie outside on either
    // side.
    manager.addSensorFactory(new SetupKind("GNSS receiver", kGnssTypes));
    manager.addSensorFactory(new SetupKind("Attitude unit", kAttitudeTypes));
    const std::string sensors =
        "[S1]\nFactoryIndex = 0\n[S2]\nFactoryIndex = 1\n[S3]\nFactoryIndex = 42\n[S4]\nFactoryIndex = -1\n";
    // Every type starts at 7, so a key the rule did not touch shows.
    std::string start;
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) start += key(t) + " = 7\n";

    // Builds the expected defaults: 7, meaning untouched, for every type, and the given value for
    // the listed ones. An empty list therefore means that nothing changes.
    const auto only = [](const Types& types, const char* value) {
        std::vector<std::string> expected(ISensorData::TYPE_COUNT, "7");
        for (ISensorData::Type t : types) expected[t] = value;
        return expected;
    };
    // n is a sensor number, looked up as section S followed by n, and not a kind number: for n = 1
    // the section names kind 0, whose four types become 1. The null sensor serves every type, so 0
    // sets them all, and a negative number is treated the same way.
    const struct {
        int n;
        std::vector<std::string> expected;
    } cases[] = {
        {1, only(kGnssTypes, "1")},
        {2, only(kAttitudeTypes, "2")},
        {0, std::vector<std::string>(ISensorData::TYPE_COUNT, "0")},
        {-3, std::vector<std::string>(ISensorData::TYPE_COUNT, "0")},
        {3, only({}, "")},  // a kind outside the registry: nothing to set
        {4, only({}, "")},
        {9, only({}, "")},  // no such sensor section
    };
    for (const auto& c : cases) {
        IniFile config;
        // The default keys have to come before the first section header; appended after the
        // sections they would belong to S4.
        config.setFromString((start + sensors).c_str());
        manager.setAllPossibleDefaults(&config, c.n);
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
            EXPECT_EQ(config.get("", key(t)), c.expected[t]) << "n = " << c.n << ", " << key(t);
        EXPECT_EQ(config.get("S1", "FactoryIndex"), "0") << "sections stay";
    }
}

// ---- The dialog ----

TEST_F(SensorSetupTest, OpeningListsKindsTypesAndConfiguredSensors) {
    start();
    IniFile config;
    config.setFromString(
        "SensorCount = 3\nD4 = 2\n[S1]\nFactoryIndex = 0\nFactoryName = GNSS receiver\n"
        "[S2]\nFactoryIndex = 1\nFactoryName = Attitude unit\n");
    // The state before opening is kept so that the checks after closing compare with what was
    // really there, not with an assumed start value.
    irr::gui::IGUIButton* backBefore = context->eventReceiver->getBackButton();
    const bool modalBefore = context->panelManager->messagesHidden;
    script({[&] {
                EXPECT_TRUE(screen->window->isVisible());
                EXPECT_TRUE(context->isResizeLocked());
                EXPECT_TRUE(context->panelManager->messagesHidden);
                EXPECT_EQ(context->eventReceiver->getBackButton(), screen->bcancel);
                EXPECT_EQ(items(screen->lsens),
                          (std::vector<std::wstring>{L"GNSS receiver", L"Attitude unit", L"Weather box"}));
                ASSERT_EQ(screen->lsensdata->getItemCount(), static_cast<irr::u32>(ISensorData::TYPE_COUNT));
                // Holds the rule that the row number equals the type number, which selectType()
                // and the dialog's own handling of the default box build on.
                for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
                    const std::string name =
                        manager->getSensorDataFactory(static_cast<ISensorData::Type>(t))->getName();
                    EXPECT_EQ(screen->lsensdata->getListItem(static_cast<irr::u32>(t)),
                              std::wstring(name.begin(), name.end()));
                }
                // The null sensor comes first, so a row number is also the sensor number used in
                // the section names and the default keys. Both lists have to agree on this.
                const std::vector<std::wstring> configured = {L"NullSensor", L"GNSS receiver", L"Attitude unit"};
                EXPECT_EQ(items(screen->lacsens), configured);
                EXPECT_EQ(items(screen->cdefsens), configured);
                // All non-null defaults name sensor 2: the simple view names its kind.
                EXPECT_TRUE(screen->beuse->isVisible());
                EXPECT_FALSE(screen->lacsens->isVisible());
                EXPECT_EQ(sourceLine(), L"Actual Sensor Data Source:\nAttitude unit");
                EXPECT_TRUE(screen->beedit->isVisible());
                click(screen->beedit);
            },
            [&] {
                // The click posted at the end of the previous step has been handled by now: the
                // edit button led to the section of the one sensor in use, S2.
                EXPECT_EQ(attitude->edited, std::vector<std::string>{"S2"});
                EXPECT_TRUE(screen->window->isVisible()) << "shown again after the kind's dialog";
                EXPECT_EQ(context->eventReceiver->getBackButton(), screen->bcancel);
                click(screen->bcancel);
            }});
    // Runs the dialog's loop and returns when it closes, so the steps above run inside this call
    // and the checks below see the state after it.
    EXPECT_FALSE(manager->selectSensorSettings(&config));
    EXPECT_FALSE(screen->window->isVisible());
    EXPECT_FALSE(context->isResizeLocked());
    EXPECT_EQ(context->panelManager->messagesHidden, modalBefore);
    EXPECT_EQ(context->eventReceiver->getBackButton(), backBefore);
}

TEST_F(SensorSetupTest, AddingSensorsAndChoosingDefaultsIsWrittenOnOk) {
    start();
    IniFile config;
    config.setFromString("SensorCount = 1\ntrackMode = True North\n");
    script({
        [&] { click(screen->beadvanced); },
        [&] {
            EXPECT_TRUE(screen->lacsens->isVisible());
            EXPECT_FALSE(screen->beuse->isVisible());
            // The rows of this list are kind numbers, while those of lacsens are sensor numbers.
            screen->lsens->setSelected(kGnss);
            click(screen->badd);
        },
        [&] {
            screen->lsens->setSelected(kRefusing);  // its dialog is cancelled: nothing is added
            click(screen->badd);
        },
        [&] {
            screen->lsens->setSelected(kAttitude);
            click(screen->badd);
        },
        [&] {
            EXPECT_EQ(items(screen->lacsens),
                      (std::vector<std::wstring>{L"NullSensor", L"GNSS receiver", L"Attitude unit"}));
            EXPECT_EQ(screen->cdefsens->getItemCount(), 3u);
            // Row 1 is the GNSS sensor just added, so the button gives the value 1 to its four
            // types and leaves the others without a key.
            screen->lacsens->setSelected(1);
            click(screen->bsetall);
        },
        [&] { selectType(ISensorData::HEADING); },
        [&] { chooseDefault(2); },
        [&] {
            // Choosing a type shows its default.
            selectType(ISensorData::POSITION);
        },
        [&] {
            // POSITION got its default from the button that sets all types, not from the box, so
            // the box must be filled from the settings when the type changes.
            EXPECT_EQ(screen->cdefsens->getSelected(), 1);
            selectType(ISensorData::TRAFFIC);
        },
        [&] {
            // No default was written for TRAFFIC; a missing key is shown as the null sensor.
            EXPECT_EQ(screen->cdefsens->getSelected(), 0);
            // Help shows its page in the manual window; the manual's Ok returns to the dialog.
            click(screen->bhelp);
            // Posted in the same step as the help click, so it is handled after it and the manual
            // is not left open over the dialog.
            click(PanelManagerProbe::manualOkButton(*context->panelManager));
        },
        [&] {
            EXPECT_EQ(context->panelManager->getManualText()->getDocument().getCurrentFile(),
                      "CustomSensorSetup.hti");
            EXPECT_FALSE(context->panelManager->isManualVisible());
        },
        [&] { click(screen->bok); },
    });
    ASSERT_TRUE(manager->selectSensorSettings(&config));
    EXPECT_EQ(gnss->edited, std::vector<std::string>{"S1"});
    // Both kinds were given S2: the cancelled dialog used up no number, and the next sensor took
    // the same section.
    EXPECT_EQ(refusing->edited, std::vector<std::string>{"S2"});
    EXPECT_EQ(attitude->edited, std::vector<std::string>{"S2"});

    EXPECT_EQ(config.get("", "SensorCount"), "3");
    EXPECT_EQ(config.get("", "trackMode"), "True North") << "other settings stay";
    EXPECT_EQ(config.get("S1", "FactoryName"), "GNSS receiver");
    EXPECT_EQ(config.get("S1", "FactoryIndex"), "0");
    EXPECT_EQ(config.get("S1", "edited"), "GNSS receiver");
    EXPECT_EQ(config.get("S2", "FactoryName"), "Attitude unit");
    EXPECT_EQ(config.get("S2", "FactoryIndex"), "1");
    for (ISensorData::Type t : kGnssTypes) EXPECT_EQ(config.get("", key(t)), "1") << key(t);
    EXPECT_EQ(config.get("", key(ISensorData::HEADING)), "2");
    // A type nobody chose keeps no key at all. The loader then falls back to the null sensor, as
    // the last check of this test shows.
    EXPECT_EQ(config.get("", key(ISensorData::ATTITUDE)), "");

    // The loader builds exactly that setup from the confirmed settings.
    manager->loadSensorSettingsFromIni(&config, false);
    ASSERT_EQ(manager->getSensorInterfaceCount(), 3);
    EXPECT_EQ(manager->getDefaultSensor(ISensorData::POSITION), manager->getSensorInterface(1));
    EXPECT_EQ(manager->getDefaultSensor(ISensorData::HEADING), manager->getSensorInterface(2));
    EXPECT_EQ(manager->getDefaultSensor(ISensorData::ATTITUDE), manager->getSensorInterface(0));
}

TEST_F(SensorSetupTest, ADefaultTheSensorCannotSupplyIsRefusedWithAMessage) {
    start();
    IniFile config;
    config.setFromString("SensorCount = 2\nD1 = 0\n[S1]\nFactoryIndex = 0\nFactoryName = GNSS receiver\n");
    script({
        [&] { click(screen->beadvanced); },
        [&] { selectType(ISensorData::ATTITUDE); },
        [&] { chooseDefault(1); },
        [&] {
            // The box has already jumped to row 1 through the choice itself; the refusal has to
            // set it back to the stored default.
            EXPECT_EQ(screen->cdefsens->getSelected(), 0);
            // Searched from the root, so the message is found in whatever window it is shown.
            EXPECT_TRUE(textShown(device->getGUIEnvironment()->getRootGUIElement(),
                                  L"Data Type not supported by selected sensor."));
            selectType(ISensorData::ALTITUDE);
        },
        [&] { chooseDefault(1); },
        [&] { selectType(ISensorData::GPS); },
        [&] { chooseDefault(1); },
        [&] {
            // GPS is one of the kind's types, so the choice before was accepted. Going back to 0
            // must work for any type and is not subject to the refusal.
            chooseDefault(0);  // back to the null sensor
        },
        [&] { click(screen->bok); },
    });
    ASSERT_TRUE(manager->selectSensorSettings(&config));
    // The three types cover a refused choice, an accepted one and one taken back: 0, 1 and 0.
    EXPECT_EQ(config.get("", key(ISensorData::ATTITUDE)), "0");
    EXPECT_EQ(config.get("", key(ISensorData::ALTITUDE)), "1");
    EXPECT_EQ(config.get("", key(ISensorData::GPS)), "0");
}

TEST_F(SensorSetupTest, RemovingASensorMovesTheLaterSectionsAndDefaultsDown) {
    start();
    IniFile config;
    // Sensors 2 and 3 are of the same kind, so their names cannot tell which one was removed; the
    // port values can.
    config.setFromString(
        "SensorCount = 4\nD0 = 2\nD1 = 3\nD4 = 1\nD5 = 2\nD8 = 3\n"
        "[S1]\nFactoryIndex = 0\nFactoryName = GNSS receiver\n"
        "[S2]\nFactoryIndex = 1\nFactoryName = Attitude unit\nport = first\n"
        "[S3]\nFactoryIndex = 1\nFactoryName = Attitude unit\nport = second\n");
    script({
        [&] { click(screen->beadvanced); },
        [&] {
            // The type is selected before the removal, so the default box is showing number 3 when
            // the sensors are renumbered and has to follow to 2.
            selectType(ISensorData::TURN_RATE);
            screen->lacsens->setSelected(2);
            click(screen->bremove);
        },
        [&] {
            EXPECT_EQ(items(screen->lacsens),
                      (std::vector<std::wstring>{L"NullSensor", L"GNSS receiver", L"Attitude unit"}));
            EXPECT_EQ(items(screen->cdefsens), items(screen->lacsens));
            EXPECT_EQ(screen->cdefsens->getSelected(), 2) << "the selected type's default, renumbered";
            screen->lacsens->setSelected(0);  // the null sensor cannot be removed
            click(screen->bremove);
        },
        [&] {
            EXPECT_EQ(screen->lacsens->getItemCount(), 3u);
            click(screen->bok);
        },
    });
    ASSERT_TRUE(manager->selectSensorSettings(&config));
    EXPECT_EQ(config.get("", "SensorCount"), "3");
    // S3 has moved down to S2 with its own keys, and S3 itself is gone, so no section lies beyond
    // the count.
    EXPECT_EQ(config.get("S2", "port"), "second");
    EXPECT_FALSE(config.isSectionAvailable("S3"));
    // Removing sensor 2 sends its defaults to the null sensor, lowers higher numbers by one and
    // leaves lower ones alone: 2 becomes 0, 3 becomes 2, 1 stays 1.
    const struct {
        int type;
        const char* value;
    } defaults[] = {{0, "0"}, {1, "2"}, {4, "1"}, {5, "0"}, {8, "2"}};
    for (const auto& d : defaults) EXPECT_EQ(config.get("", key(d.type)), d.value) << key(d.type);
}

TEST_F(SensorSetupTest, UsingOneSensorReplacesTheWholeSetup) {
    start();
    IniFile config;
    config.setFromString(
        "SensorCount = 4\nD0 = 1\nD1 = 2\nD15 = 3\n"
        "[S1]\nFactoryIndex = 0\nFactoryName = GNSS receiver\n"
        "[S2]\nFactoryIndex = 1\nFactoryName = Attitude unit\n"
        "[S3]\nFactoryIndex = 2\nFactoryName = Weather box\n");
    script({
        [&] {
            // The defaults name the sensors 1, 2 and 3, so there is no single source to show and
            // nothing that the simple view could edit.
            EXPECT_EQ(sourceLine(), L"Actual Sensor Data Source:\nsee Advanced Setup");
            EXPECT_FALSE(screen->beedit->isVisible());
            screen->lsens->setSelected(kRefusing);
            click(screen->beuse);
        },
        [&] {
            EXPECT_EQ(screen->lacsens->getItemCount(), 4u) << "a cancelled kind dialog changes nothing";
            screen->lsens->setSelected(kAttitude);
            click(screen->beuse);
        },
        [&] {
            EXPECT_EQ(items(screen->lacsens), (std::vector<std::wstring>{L"NullSensor", L"Attitude unit"}));
            EXPECT_EQ(items(screen->cdefsens), items(screen->lacsens));
            EXPECT_EQ(sourceLine(), L"Actual Sensor Data Source:\nAttitude unit");
            EXPECT_TRUE(screen->beedit->isVisible());
            EXPECT_TRUE(screen->beuse->isVisible()) << "still the simple view";
            click(screen->beedit);
        },
        [&] { click(screen->bok); },
    });
    ASSERT_TRUE(manager->selectSensorSettings(&config));
    // A new kind is set up in the first free section, S4, so the existing setup is untouched while
    // its dialog can still be cancelled. Once confirmed, its section becomes S1, and the edit
    // button later opens it there.
    EXPECT_EQ(refusing->edited, std::vector<std::string>{"S4"});
    EXPECT_EQ(attitude->edited, (std::vector<std::string>{"S4", "S1"}));
    EXPECT_EQ(config.get("", "SensorCount"), "2");
    EXPECT_EQ(config.get("S1", "FactoryName"), "Attitude unit");
    EXPECT_EQ(config.get("S1", "FactoryIndex"), "1");
    for (const char* gone : {"S0", "S2", "S3", "S4"}) EXPECT_FALSE(config.isSectionAvailable(gone)) << gone;
    // Here every type gets a key, in contrast to setting all defaults of one sensor: 1 for what
    // the new sensor supplies and 0 for the rest, so no old number points to a removed sensor.
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        bool supported = false;
        for (ISensorData::Type s : kAttitudeTypes) supported = supported || s == t;
        EXPECT_EQ(config.get("", key(t)), supported ? "1" : "0") << key(t);
    }
}

// However the dialog ends without OK, the caller's settings and the file stay exactly as they
// were, although the user had added, removed and re-assigned sensors before.
TEST_F(SensorSetupTest, EndingWithoutOkLeavesSettingsAndFileByteIdentical) {
    start();
    // The rounds resize the screen and stop the device, so the next test must not take over this
    // application.
    changesTheScreen = true;
    const std::string original =
        "SensorCount = 3\nD0 = 1\nD1 = 2\nD4 = 1\nenableTrafficWarnings = 1\n"
        "[S1]\nFactoryIndex = 0\nFactoryName = GNSS receiver\n"
        "[S2]\nFactoryIndex = 1\nFactoryName = Attitude unit\n";
    const std::string path = folder->write("data/config.ini", original);
    // Read back from disk, so later comparisons are with the bytes as they were stored.
    const std::string bytes = TempDir::read(path);

    enum class End { CancelButton, BackKey, ScreenChange, DeviceStop };
    // All rounds share one application and one manager. The device stop comes last because the
    // other endings need a device that still runs.
    for (End end : {End::CancelButton, End::BackKey, End::ScreenChange, End::DeviceStop}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Loaded from the file in each round, so a change that slipped through in one round cannot
        // hide in the next one's starting value.
        IniFile config(path);
        const std::string before = config.toString();
        script({
            [&] { click(screen->beadvanced); },
            [&] {
                // The edits leave plenty to discard: removing sensor 1 makes the attitude unit
                // sensor 1, the added GNSS sensor becomes number 2, and its types are then pointed
                // to 2.
                screen->lacsens->setSelected(1);
                click(screen->bremove);
            },
            [&] {
                screen->lsens->setSelected(kGnss);
                click(screen->badd);
            },
            [&] {
                screen->lacsens->setSelected(2);
                click(screen->bsetall);
            },
            [&] {
                switch (end) {
                    case End::CancelButton:
                        click(screen->bcancel);
                        break;
                    case End::BackKey: {
                        irr::SEvent back{};
                        back.EventType = irr::EET_KEY_INPUT_EVENT;
                        back.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
                        // The key event is a release, the moment at which the back key is expected
                        // to act.
                        back.KeyInput.PressedDown = false;
                        device->postEventFromUser(back);
                        break;
                    }
                    case End::ScreenChange:
                        // Resizes the driver directly while the dialog holds the resize lock, so
                        // the dialog has to notice the change and end by itself.
                        device->getVideoDriver()->OnResize(irr::core::dimension2du(1024, 600));
                        break;
                    case End::DeviceStop:
                        device->closeDevice();
                        break;
                }
            },
        });
        const bool confirmed = manager->selectSensorSettings(&config);
        EXPECT_FALSE(confirmed);
        // Compares the whole text of the settings, so an added or reordered key would show as well
        // as a changed value.
        EXPECT_EQ(config.toString(), before);
        // The caller saves only a confirmed setup.
        if (confirmed) {
            EXPECT_TRUE(config.save(path));
        }
        EXPECT_EQ(TempDir::read(path), bytes);
        EXPECT_FALSE(context->isResizeLocked());
        if (end == End::ScreenChange) {
            // The change waited for the dialog; it is applied once the size has settled.
            clock.advanceSecs(10.0);
            EXPECT_EQ(context->yieldAndUpdate(), 1);
        }
    }
}

TEST_F(SensorSetupTest, WithoutItsScreenTheDialogRefusesAndChangesNothing) {
    // No start() here: a manager without a context has no setup screen. The dialog must then
    // return false at once instead of waiting for taps that cannot come, and a null settings
    // pointer gets the same answer.
    SensorManager headless(nullptr);
    IniFile config;
    config.setFromString("SensorCount = 1\n");
    const std::string before = config.toString();
    EXPECT_FALSE(headless.selectSensorSettings(&config));
    EXPECT_EQ(config.toString(), before);
    EXPECT_FALSE(headless.selectSensorSettings(nullptr));
}

}  // namespace
