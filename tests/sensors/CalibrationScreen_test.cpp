/*
 * Runs the installation calibration screen against a fake fusion engine and checks what the engine
 * is told. OnCalibrate loops until the screen closes, so a test acts from inside it: the loop asks
 * the engine for its angles and its acceleration, the second request runs the test's callback, and
 * the callback queues clicks or changes boxes. The engine logs each calibration event with its
 * pass number, which the tests read after OnCalibrate returns. Fixture tests share one application
 * on a null device and a manual clock, while the last two tests build their own application, one
 * with an altered screen definition and one in an OpenGL window whose pixels are read.
 */
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sensors/ASensorWithFullCalibration.h"
#include "fusion/Acceleration_Data.h"
#include "gui/CMBox.h"
#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "DrawerRecording.h"
#include "GLTestWindow.h"
#include "gui/GUI.h"
#include "panels/GaugeDrawing.h"
#include "GuiTreeSearch.h"
#include "fusion/ISensorFusion.h"
#include "common/IrrCompat.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "gui/CHyperTextElement.h"
#include "QuietAppFolder.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/timing.h"
#include "TestPaths.h"

using namespace irr;
using gui::IGUIElement;

namespace {

// A fusion engine that holds current and stored angles as the real engines do and records every
// calibration event with the pass it came in. The screen asks for the angles first and for the
// acceleration next in every pass: onPass runs there, so a test acts between the screen's own
// steps and the handling of that pass's queued events.
class FakeFusion : public ISensorFusion {
public:
    struct Event {
        CALIBRATION_EVENT event;
        // A copy of the caller's array, so the angles can still be compared after OnCalibrate has
        // returned.
        std::vector<double> values;
        int pass;
    };

    // This is the hook of the whole suite. The callback runs before the return value is worked
    // out, so acceleration data changed in a callback already counts in the same pass. It runs on
    // each request whatever the type, so one call per pass relies on the screen asking once.
    ISensorData* getData(ISensorData::Type type) override {
        // A closing click that never arrives would leave OnCalibrate looping for good. From pass
        // 401 on the test is marked as failed and the device is closed, which ends the loop; the
        // callback is no longer run.
        if (pass > 400) {
            ADD_FAILURE() << "the screen did not close";
            if (stopDevice) stopDevice();
        } else if (onPass) {
            onPass(pass);
        }
        return type == ISensorData::ACCELERATION && hasAcceleration ? &acceleration : nullptr;
    }
    // The counter goes up here, so the first pass is 1 and a test sets it back to 0 before
    // reopening the screen. The angles are handed out before the callback of the same pass, so a
    // change the callback makes to current reaches the screen one pass later.
    irr::core::vector3d<double> getInstallationCalibration() override {
        ++pass;
        return irr::core::vector3d<double>(current.pitch, current.yaw, current.roll);
    }
    // An event gets the number of the pass whose angles were asked for last: a click queued in
    // pass 1 that changes an angle is logged under pass 2. Closing events come with a count of 0
    // and give an empty values list.
    void OnCalibrationEvent(CALIBRATION_EVENT event, double* values, unsigned count) override {
        events.push_back({event, std::vector<double>(values, values + count), pass});
        // Setting changes only the working angles, and only when exactly three values arrive.
        // Saving copies them to stored and reverting copies stored back, so after either closing
        // event both sets are equal.
        if (event == SET_INSTALLATION && count == 3) current = {values[0], values[1], values[2]};
        if (event == REVERT_INSTALLATION) current = stored;
        if (event == SAVE_INSTALLATION) stored = current;
    }

    int count(CALIBRATION_EVENT event) const {
        int n = 0;
        for (const Event& e : events) n += e.event == event ? 1 : 0;
        return n;
    }

    void setFallbackSpeed(double) override {}
    bool isDataTypeSupported(ISensorData::Type) override { return false; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    ISensor::WarningLevel getWarning(ISensorData::Type) override { return ISensor::WRONG; }
    bool hasCurrentData(ISensorData::Type) override { return false; }
    std::string getSensorDetails() override { return "-"; }
    int getCalibrationVersion() override { return 0; }
    bool Update(std::string&, int&, bool&) override { return false; }
    bool manualGyroCalibrationDone() override { return false; }

    // Pitch, yaw and roll in degrees.
    struct Angles {
        double pitch = 0.0, yaw = 0.0, roll = 0.0;
    };
    // Tests give both sets the same start value. With different ones a cancelled screen would end
    // on other angles than it opened with.
    Angles current, stored;
    Acceleration_Data acceleration;
    bool hasAcceleration = false;
    std::vector<Event> events;
    int pass = 0;
    // Stays in place until it is replaced, so whatever it captured by reference has to live as
    // long as OnCalibrate may run.
    std::function<void(int)> onPass;
    std::function<void()> stopDevice;
};

// A concrete sensor that opens the base class's screen state to the tests. Its own sensor
// functions do nothing, so what the screen shows and sends comes from the fusion engine; only the
// request for the autopilot form leaves a trace, in a counter.
class TestIMU : public ASensorWithFullCalibration {
public:
    TestIMU(Context* context, ISensorFusion* fusion) : ASensorWithFullCalibration(context, nullptr, "\r\n", -1) {
        sensorFusion = fusion;
    }
    std::string getName() override { return "Test IMU"; }
    bool Update() override { return false; }
    bool lastTimeUpdated(ISensorData::Type) override { return false; }
    ISensorData* getData(ISensorData::Type) override { return nullptr; }
    bool isDataTypeSupported(ISensorData::Type) override { return false; }
    std::vector<ISensorData::Type> getSupportedDataTypes() override { return {}; }
    WarningLevel getWarning(ISensorData::Type) override { return GOOD; }
    void handleAutopilotPackages() override {}
    void editAutopilotSettings(const std::function<void()>&, const std::function<void()>&) override {
        ++autopilotForms;
    }

    // Gives null when no screen definition exists, so callers that dereference the result need a
    // loaded definition and a known id.
    IGUIElement* element(const std::string& id) {
        return screenDefinition ? screenDefinition->getElement(id) : nullptr;
    }
    gui::IGUIWindow* screenWindow() const { return window; }
    core::rect<s32> tabletView() const { return tabletViewRect; }
    core::rect<s32> attitudeArea() const { return attitudeRect; }
    core::rect<s32> compassArea() const { return compassRect; }
    core::rect<s32> specialRectangle(const std::string& id) { return screenDefinition->getSpecialRectangle(id); }
    video::ITexture* photo() const { return cockpitTexture; }
    scene::IAnimatedMeshSceneNode* tablet() const { return tabletNode; }
    // Takes null too, which is how a sensor without a fusion engine is set up.
    void setFusion(ISensorFusion* fusion) { sensorFusion = fusion; }
    void show() { window->setVisible(true); }
    bool complete() const { return isScreenComplete(); }
    using ASensorWithFullCalibration::drawPreviews;

    int autopilotForms = 0;
};

const wchar_t* const kNotAtRest =
    L"Pitch/Roll calibration error:\nPlease make sure your device is at rest.\nYou may also perform a gyro rate "
    L"calibration.";
const std::wstring kGyroQuestionStart = L"The gyro rate calibration needs ~15 seconds.";

void seedAppFolder(TempDir& dir) {
    seedQuietAppFolder(dir);
}

// The application on the null device in a scratch folder holding the program's media. One start
// serves the suite's tests: each test makes its own sensor on its own engine, starts with an empty
// event queue and the start's back button, and its message boxes and its sensor's toast go after
// it. A test that resizes, turns or stops the screen (or fails) leaves the next one a fresh start.
class CalibrationScreenTest : public ::testing::Test {
protected:
    // The manual clock is installed before the folder and the application exist, so the
    // application runs on test time from its start.
    static void SetUpTestSuite() {
        scopedClock = std::make_unique<ScopedClock>(clock);
        folder = std::make_unique<TempDir>();
    }
    // The reverse order of the set-up: the application stops while its folder and the manual clock
    // are still there.
    static void TearDownTestSuite() {
        app.stop();
        folder.reset();
        scopedClock.reset();
    }

    void SetUp() override {
        // context and device refer into the static app, so an application started by an earlier
        // test is found here and reused. After app.stop() this branch runs again and seeds the
        // folder before the start that reads it.
        if (!context) {
            seedAppFolder(dir);
            device = createQuietNullDevice(1280, 720);
            ASSERT_NE(device, nullptr);
            app.start(dir);
        }
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->eventReceiver, nullptr);
        // A click left over from the previous test would otherwise be handled in the first pass of
        // this one and could close the screen early.
        context->eventReceiver->getEventQueue().clear();
        startBackButton = context->eventReceiver->getBackButton();
        // A snapshot taken before the sensor exists. TearDown compares against it to tell message
        // boxes opened by the test from those that belong to the application.
        for (IGUIElement* child : root()->getChildren()) before.push_back(child);
        // Looks the device up when called rather than now, so it acts on the device the
        // application holds at that moment.
        fusion.stopDevice = [] { app.device->closeDevice(); };
        sensor = std::make_unique<TestIMU>(context.get(), &fusion);
    }
    void TearDown() override {
        // The toast is filed under the sensor's address, so it has to be removed while the sensor
        // still exists. Both pointers are tested because TearDown also runs after a failed
        // assertion in SetUp, when either may be null.
        if (context && sensor) context->panelManager->removeMessage(sensor.get());
        sensor.reset();
        if (!context) return;
        context->eventReceiver->setBackButton(startBackButton);
        // The list is copied on purpose: removeChild changes the root's own list, which would
        // break a loop running over it.
        const core::list<IGUIElement*> children = root()->getChildren();
        for (IGUIElement* child : children)
            if (dynamic_cast<CMBox*>(child) != nullptr && std::find(before.begin(), before.end(), child) == before.end())
                root()->removeChild(child);
        // The size and the portrait flag are checked here as well, so a test that resizes the
        // screen gets a fresh start without setting changesTheScreen. The flag is for changes that
        // show in neither, such as a closed device.
        if (changesTheScreen || HasFailure() || context->portrait ||
            device->getVideoDriver()->getScreenSize() != core::dimension2du(1280, 720)) {
            app.stop();
            folder = std::make_unique<TempDir>();  // the media link and the files of a first start again
        }
    }

    // Posts through the device, so the click takes the same way through the event receiver's queue
    // as a real one and is handled after the callback returns. On a null caller the assertion
    // leaves only this function: the test goes on, and the pass limit ends a screen that now lacks
    // its closing click.
    void queueGuiEvent(IGUIElement* caller, gui::EGUI_EVENT_TYPE kind) {
        ASSERT_NE(caller, nullptr);
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = kind;
        device->postEventFromUser(event);
    }
    void click(const std::string& id) { queueGuiEvent(sensor->element(id), gui::EGET_BUTTON_CLICKED); }
    // The id must belong to an existing element, since there is no null check here as there is for
    // clicks.
    std::wstring text(const std::string& id) { return sensor->element(id)->getText(); }
    IGUIElement* root() { return device->getGUIEnvironment()->getRootGUIElement(); }
    // The passes after the first keep the accelerometer list's 10 ms pace.
    void everyPass(const std::function<void(int)>& action) {
        // The action is copied into the hook because the std::function built from the caller's
        // lambda is gone before OnCalibrate runs. The clock moves before the action, so the action
        // already sees the new time.
        fusion.onPass = [action](int pass) {
            clock.advanceMilliSecs(5);
            action(pass);
        };
    }

    // Far from the clock's origin, so the list's first (0, 0, 0) sample at time 0 weighs nothing.
    inline static ManualClock clock{100000000};
    inline static std::unique_ptr<ScopedClock> scopedClock;
    inline static std::unique_ptr<TempDir> folder;
    inline static NullDeviceApp app;
    // Bound when the fixture object is built, so a folder must exist by then: SetUpTestSuite makes
    // the first, and TearDown makes a new one before the next fixture is constructed. Once
    // TearDown has replaced the folder, this reference must not be used again.
    TempDir& dir = *folder;
    IrrlichtDevice*& device = app.device;
    std::unique_ptr<Context>& context = app.context;
    gui::IGUIButton* startBackButton = nullptr;
    std::vector<IGUIElement*> before;  // the root's children when the test began
    bool changesTheScreen = false;     // set by a test that leaves the application unlike a start
    // Declared before the sensor and therefore destroyed after it, since the sensor keeps a plain
    // pointer to it.
    FakeFusion fusion;
    std::unique_ptr<TestIMU> sensor;
};

TEST_F(CalibrationScreenTest, ScreenHoldsEveryElementHiddenWithItsStyles) {
    gui::IGUIWindow* window = sensor->screenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isDraggable());
    EXPECT_FALSE(window->getDrawTitlebar());
    EXPECT_FALSE(window->getCloseButton()->isVisible());
    EXPECT_EQ(window->getAbsolutePosition(), core::rect<s32>(0, 0, 1280, 720));

    const Skin* skin = context->skin;
    ASSERT_NE(skin, nullptr);
    const struct {
        const char* id;
        gui::EGUI_ELEMENT_TYPE type;
        const char* style;  // null: the definition's look
    } elements[] = {
        {"bbuiltin", gui::EGUIET_BUTTON, nullptr},
        {"gyroCalibText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"gyroRateBut", gui::EGUIET_BUTTON, "confirmation"},
        {"calibText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"rollText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"rollEdit", gui::EGUIET_EDIT_BOX, nullptr},
        {"rollPlus", gui::EGUIET_BUTTON, "roll_rightNormal"},
        {"rollMinus", gui::EGUIET_BUTTON, "roll_leftNormal"},
        {"pitchText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"pitchEdit", gui::EGUIET_EDIT_BOX, nullptr},
        {"pitchPlus", gui::EGUIET_BUTTON, "pitch_upNormal"},
        {"pitchMinus", gui::EGUIET_BUTTON, "pitch_downNormal"},
        {"yawText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"yawEdit", gui::EGUIET_EDIT_BOX, nullptr},
        {"yawPlus", gui::EGUIET_BUTTON, "yaw_leftNormal"},
        {"yawMinus", gui::EGUIET_BUTTON, "yaw_rightNormal"},
        {"takeBut", gui::EGUIET_BUTTON, "confirmation"},
        {"explainText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"accText", gui::EGUIET_STATIC_TEXT, nullptr},
        {"cancelBut", gui::EGUIET_BUTTON, "cancellation"},
        {"helpBut", gui::EGUIET_BUTTON, nullptr},
        {"okBut", gui::EGUIET_BUTTON, "confirmation"},
    };
    // Collecting the window's own elements catches one that the definition knows by id but that
    // hangs elsewhere in the GUI, where hiding the window would not hide it.
    std::vector<IGUIElement*> inWindow;
    collect(window, inWindow);
    for (const auto& e : elements) {
        IGUIElement* element = sensor->element(e.id);
        ASSERT_NE(element, nullptr) << e.id;
        EXPECT_EQ(element->getType(), e.type) << e.id;
        EXPECT_NE(std::find(inWindow.begin(), inWindow.end(), element), inWindow.end()) << e.id;
        EXPECT_GT(element->getAbsolutePosition().getArea(), 0) << e.id;
        if (e.style != nullptr) {
            // Irrlicht gives elements the id -1 by default, so comparing ids alone could pass for
            // a style the skin does not know. The style number is therefore checked to be 0 or
            // more first.
            EXPECT_GE(skin->getButtonStyle(e.style), 0) << e.style;
            EXPECT_EQ(element->getID(), skin->getButtonStyle(e.style)) << e.id;
        }
    }
    for (const char* step : {"rollPlus", "rollMinus", "pitchPlus", "pitchMinus", "yawPlus", "yawMinus"})
        EXPECT_EQ(text(step), L"") << step;
    EXPECT_FALSE(sensor->element("bbuiltin")->isVisible());
    EXPECT_EQ(text("explainText"),
              L"For best accuracy you should align the sensors with the aircraft or do the installation calibration, "
              L"which defines the rotation of the sensors inside the cockpit.\nIt is also strongly recommended to do "
              L"the gyro rate calibration (top button).\nFor more informations please click on \"Help\")");

    // The accelerometer button's label is wrapped to 90 % of its width.
    IGUIElement* take = sensor->element("takeBut");
    gui::IGUIFont* font = device->getGUIEnvironment()->getSkin()->getFont();
    const std::wstring label = take->getText();
    EXPECT_NE(label.find(L"accelerometer"), std::wstring::npos);
    size_t start = 0;
    while (start <= label.size()) {
        // find returns npos on the last line, and min turns that into the label's length. For
        // "ab\ncd" the lines are 0 to 2 and 3 to 5, then start becomes 6, which is past the length
        // of 5, and the loop ends.
        const size_t end = std::min(label.find(L'\n', start), label.size());
        const std::wstring line = label.substr(start, end - start);
        EXPECT_LE(font->getDimension(line.c_str()).Width,
                  static_cast<u32>(0.9 * take->getRelativePosition().getWidth()))
            << std::string(line.begin(), line.end());
        start = end + 1;
    }
    // The loop above would measure a trailing line break as an empty line of width 0 and let it
    // pass, so it is ruled out separately.
    EXPECT_NE(label.back(), L'\n');

    // The gauges get the largest centred squares of their rectangles.
    for (const auto& gauge : {std::make_pair(sensor->attitudeArea(), sensor->specialRectangle("attPort")),
                              std::make_pair(sensor->compassArea(), sensor->specialRectangle("compPort"))}) {
        const core::rect<s32> square = gauge.first, port = gauge.second;
        // For a port 300 wide and 201 high the height has to be exactly 201, while the width may
        // be 200 to 202 and the centre one pixel off, because halving an odd size loses half a
        // pixel.
        EXPECT_EQ(square.getHeight(), std::min(port.getWidth(), port.getHeight()));
        EXPECT_LE(std::abs(square.getWidth() - square.getHeight()), 1);
        EXPECT_TRUE(port.isRectCollided(square));
        EXPECT_LE(std::abs(square.getCenter().X - port.getCenter().X), 1);
        EXPECT_LE(std::abs(square.getCenter().Y - port.getCenter().Y), 1);
    }
    EXPECT_EQ(sensor->tabletView(), sensor->specialRectangle("tabletView"));
    EXPECT_GT(sensor->tabletView().getArea(), 0);
}

// The attitude and compass previews are the panel gauges, drawn into their squares: each
// gauge's dial sits in the middle of its square at the dial share of its size.
TEST_F(CalibrationScreenTest, PreviewGaugesAreDrawnIntoTheirSquares) {
    std::vector<Drawer2DCall> draws;
    {
        DrawerRecording recording;
        sensor->drawPreviews();
        // Copied out so the calls can still be examined once the recording has ended with this
        // block.
        draws = recording.draws;
    }
    for (const core::rect<s32>& square : {sensor->attitudeArea(), sensor->compassArea()}) {
        ASSERT_GT(square.getWidth(), 0);
        // The inner cast drops the fraction, as drawing in whole pixels does: a share of 0.9 of
        // 125 pixels would be 112.5 and count as 112. Whole numbers of this size are exact as
        // floats, so the comparison below can use ==.
        const float dial = static_cast<float>(static_cast<int>(gauge::dialFraction * square.getWidth()));
        const auto inSquare = [&](const Drawer2DCall& d) {
            // The position is compared with half the width alone, without the square's left edge,
            // so drawing positions count from the square's own corner and not from the screen's.
            return d.size.Width == dial && d.pos.X == static_cast<float>(square.getWidth() / 2);
        };
        EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), inSquare)) << square.getWidth();
    }
}

TEST_F(CalibrationScreenTest, PortraitFlagChoosesTheDefinitionAndTheAutopilotButtonSurvivesARebuild) {
    // Landscape puts the tablet view on the right half, portrait across the top.
    EXPECT_GT(sensor->tabletView().UpperLeftCorner.X, 1280 / 3);
    EXPECT_TRUE(sensor->complete());
    // Only the flag changes; the device stays 1280 by 720. A left edge below 128 and a bottom edge
    // above 360 can therefore come only from the choice of the definition, not from a new screen
    // size. The flag has to be set before OnScreenChanged, which rebuilds the screen from it.
    context->portrait = true;
    sensor->setShowAutopilotSettings(true);
    sensor->OnScreenChanged();
    EXPECT_TRUE(sensor->complete()) << "every element and rectangle in the portrait definition too";
    EXPECT_LT(sensor->tabletView().UpperLeftCorner.X, 1280 / 10);
    EXPECT_LT(sensor->tabletView().LowerRightCorner.Y, 720 / 2);
    ASSERT_NE(sensor->element("bbuiltin"), nullptr);
    EXPECT_TRUE(sensor->element("bbuiltin")->isVisible());
    EXPECT_FALSE(sensor->screenWindow()->isVisible());

    // Going back to landscape checks the way back and also leaves the flag as a start has it, so
    // TearDown can keep the application running.
    context->portrait = false;
    sensor->setShowAutopilotSettings(false);
    sensor->OnScreenChanged();
    EXPECT_GT(sensor->tabletView().UpperLeftCorner.X, 1280 / 3);
    EXPECT_FALSE(sensor->element("bbuiltin")->isVisible());
    // Only the current screen is in the GUI.
    std::vector<IGUIElement*> all;
    // The screen has been built three times by now, once by the constructor and twice by
    // OnScreenChanged. If the older windows had stayed in the GUI, the search would find three
    // such buttons.
    collect(root(), all);
    int takeButtons = 0;
    for (IGUIElement* e : all)
        if (e->getType() == gui::EGUIET_BUTTON && e->getText() != nullptr &&
            std::wstring(e->getText()).find(L"accelerometer") != std::wstring::npos)
            ++takeButtons;
    EXPECT_EQ(takeButtons, 1);
}

TEST_F(CalibrationScreenTest, PreviewAssetsLoad) {
    // The null driver keeps textures without pixels: the picture itself is checked as an image.
    EXPECT_NE(sensor->photo(), nullptr);
    video::IImage* photo = device->getVideoDriver()->createImageFromFile(context->getPath("media/cockpit.jpg").c_str());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->getDimension(), core::dimension2du(1024, 640));
    // An image created from a file belongs to the caller, who has to drop it. The texture, node
    // and mesh are only looked at and keep their owners.
    photo->drop();

    scene::IAnimatedMeshSceneNode* node = sensor->tablet();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isVisible());
    // With this scale the mesh, 4 wide and 2.5 high by the bounding box below, measures 24 by 15
    // units in the scene.
    EXPECT_EQ(node->getScale(), core::vector3df(6.f, 6.f, 6.f));
    scene::IAnimatedMesh* mesh = node->getMesh();
    ASSERT_NE(mesh, nullptr);
    const core::aabbox3df box = mesh->getBoundingBox();
    EXPECT_NEAR(box.MinEdge.X, -2.0f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.X, 2.0f, 1e-4f);
    EXPECT_NEAR(box.MinEdge.Y, -1.25f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Y, 1.25f, 1e-4f);
    EXPECT_NEAR(box.MaxEdge.Z, 0.1f, 1e-4f);
    EXPECT_LT(box.MinEdge.Z, -0.1f);  // the display a hair in front of the bezel
    u32 vertices = 0, indices = 0;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        vertices += buffer->getVertexCount();
        indices += buffer->getIndexCount();
        EXPECT_FALSE(buffer->getMaterial().Lighting) << "drawn without lights";
        EXPECT_FALSE(buffer->getMaterial().BackfaceCulling);
    }
    // Both totals fit seven separate quads: 7 x 4 corners are 28 vertices and 7 x 6 are 42
    // indices, or 14 triangles.
    EXPECT_EQ(vertices, 28u);
    EXPECT_EQ(indices, 42u);
}

TEST_F(CalibrationScreenTest, WithoutAFusionEngineNothingIsShownAndScreenChangesStillGoThrough) {
    sensor->setFusion(nullptr);
    // Queued before the call on purpose. A running loop would take it from the queue, so finding
    // it there afterwards shows that OnCalibrate gave up before handling events.
    click("okBut");
    EXPECT_FALSE(sensor->OnCalibrate());
    EXPECT_FALSE(sensor->screenWindow()->isVisible());
    EXPECT_FALSE(context->isResizeLocked());
    EXPECT_TRUE(context->eventReceiver->isEventAvailable()) << "the queued click is left alone";
}

TEST_F(CalibrationScreenTest, OkStoresCancelAndBackKeyRestoreAndEverythingIsPutBack) {
    const struct {
        const char* how;
        ISensorFusion::CALIBRATION_EVENT closing;
    } closings[] = {{"okBut", ISensorFusion::SAVE_INSTALLATION},
                    {"cancelBut", ISensorFusion::REVERT_INSTALLATION},
                    {"back key", ISensorFusion::REVERT_INSTALLATION},
                    {"helpBut", ISensorFusion::REVERT_INSTALLATION}};
    for (const auto& c : closings) {
        SCOPED_TRACE(c.how);
        fusion.events.clear();
        fusion.pass = 0;
        // Each case starts from pitch 1, so a stored pitch of 2 afterwards can come only from the
        // step in pass 1 followed by a save.
        fusion.current = fusion.stored = {1.0, 2.0, 3.0};
        context->panelManager->messagesHidden = false;
        // Takes the place of whatever owned the back key before the screen opened. The screen has
        // to swap in its cancel button and hand the key back to exactly this one on closing.
        gui::IGUIButton* otherBack = device->getGUIEnvironment()->addButton(core::rect<s32>(0, 0, 10, 10));
        context->eventReceiver->setBackButton(otherBack);
        everyPass([&](int pass) {
            EXPECT_TRUE(sensor->screenWindow()->isVisible());
            EXPECT_TRUE(context->isResizeLocked());
            EXPECT_TRUE(context->panelManager->messagesHidden);
            // A step in the first pass goes to the engine in the second; then the screen closes.
            if (pass == 1) click("pitchPlus");
            if (pass != 2) return;
            EXPECT_EQ(context->eventReceiver->getBackButton(), sensor->element("cancelBut"));
            if (std::string(c.how) == "back key") {
                SEvent key{};
                key.EventType = EET_KEY_INPUT_EVENT;
                key.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
                // The event sent is the release of the key, so it is the release that has to close
                // the screen.
                key.KeyInput.PressedDown = false;
                device->postEventFromUser(key);
            } else {
                click(c.how);
                // Help shows its page in the manual window; its Ok brings the program back.
                if (std::string(c.how) == "helpBut")
                    queueGuiEvent(PanelManagerProbe::manualOkButton(*context->panelManager), gui::EGET_BUTTON_CLICKED);
            }
        });
        EXPECT_TRUE(sensor->OnCalibrate());
        // Exactly two events: the step and one closing event. A second closing event, say a revert
        // sent after a save, would show up here.
        ASSERT_EQ(fusion.events.size(), 2u);
        EXPECT_EQ(fusion.events[0].event, ISensorFusion::SET_INSTALLATION);
        EXPECT_EQ(fusion.events[0].values, (std::vector<double>{2.0, 2.0, 3.0}));
        EXPECT_EQ(fusion.events[1].event, c.closing);
        EXPECT_EQ(fusion.events[1].values.size(), 0u);
        EXPECT_EQ(fusion.pass, 2) << "closed after the pass of the click";
        // Saving keeps the step, 1 + 1 = 2, and the three other ways of closing leave the stored
        // 1.
        EXPECT_EQ(fusion.stored.pitch, c.closing == ISensorFusion::SAVE_INSTALLATION ? 2.0 : 1.0);
        EXPECT_EQ(fusion.current.pitch, fusion.stored.pitch);

        EXPECT_FALSE(sensor->screenWindow()->isVisible());
        EXPECT_FALSE(context->isResizeLocked());
        EXPECT_FALSE(context->panelManager->messagesHidden);
        EXPECT_EQ(context->eventReceiver->getBackButton(), otherBack);
        EXPECT_NE(device->getGUIEnvironment()->getFocus(), sensor->screenWindow());
        if (std::string(c.how) == "helpBut") {
            EXPECT_EQ(context->panelManager->getManualText()->getDocument().getCurrentFile(), "Calibration.hti");
            EXPECT_FALSE(context->panelManager->isManualVisible());
        }
        otherBack->remove();
    }
}

TEST_F(CalibrationScreenTest, StepButtonsChangeTheirBoxByOneDegreeAndSendOnceInTheNextPass) {
    // The expected angles count from pitch 1, yaw 2 and roll 3: three presses of rollPlus give
    // roll 6, and two of pitchMinus give pitch -1, so the step also has to work across zero.
    const struct {
        const char* button;
        int presses;
        double pitch, yaw, roll;
    } cases[] = {
        {"rollPlus", 3, 1, 2, 6},    {"rollMinus", 1, 1, 2, 2}, {"pitchPlus", 1, 2, 2, 3},
        {"pitchMinus", 2, -1, 2, 3}, {"yawPlus", 1, 1, 3, 3},   {"yawMinus", 1, 1, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        fusion.events.clear();
        fusion.pass = 0;
        fusion.current = fusion.stored = {1.0, 2.0, 3.0};
        everyPass([&](int pass) {
            // All presses are queued in one pass and have to reach the engine as a single event in
            // pass 2. Closing only in pass 3 leaves room for a wrongly repeated event, which the
            // count of two would reveal.
            if (pass == 1)
                for (int i = 0; i < c.presses; ++i) click(c.button);
            if (pass == 3) click("cancelBut");
        });
        EXPECT_TRUE(sensor->OnCalibrate());
        ASSERT_EQ(fusion.events.size(), 2u);
        EXPECT_EQ(fusion.events[0].pass, 2);
        EXPECT_EQ(fusion.events[0].values, (std::vector<double>{c.pitch, c.yaw, c.roll}));
        EXPECT_EQ(fusion.events[1].event, ISensorFusion::REVERT_INSTALLATION);
    }
    // The next opening shows the stored angles again.
    fusion.events.clear();
    // The last case was cancelled, so the engine is back at 1, 2, 3. Boxes still holding the old
    // step, or a send left pending, would show as other texts or as a further event.
    fusion.pass = 0;
    everyPass([&](int pass) {
        if (pass == 2) {
            EXPECT_EQ(text("pitchEdit"), L"1");
            EXPECT_EQ(text("yawEdit"), L"2");
            EXPECT_EQ(text("rollEdit"), L"3");
            click("cancelBut");
        }
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    EXPECT_EQ(fusion.count(ISensorFusion::SET_INSTALLATION), 0);
}

TEST_F(CalibrationScreenTest, AFocusedBoxIsSentEveryPassAndTheBoxesFollowTheEngineOtherwise) {
    fusion.current = fusion.stored = {0.5, 10.0, -2.0};
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    // An action in one pass shows its effect in the next. The event of pass 2 carries 0 from "abc"
    // although that pass writes 7.25, because the screen has read the boxes before the callback
    // runs; 7.25 follows in pass 3.
    everyPass([&](int pass) {
        switch (pass) {
            case 1:
                EXPECT_EQ(text("yawEdit"), L"10");
                env->setFocus(sensor->element("pitchEdit"));
                sensor->element("pitchEdit")->setText(L"abc");
                break;
            case 2:
                sensor->element("pitchEdit")->setText(L"7.25");
                break;
            case 3:
                // Without focus the box is no longer sent, so pass 4 adds no event and the total
                // stays at two sends and one save.
                env->setFocus(nullptr);
                // The engine changes the angles on its own: the boxes follow.
                fusion.current.yaw = 11.5;
                break;
            case 4:
                EXPECT_EQ(text("pitchEdit"), L"7.25");
                EXPECT_EQ(text("yawEdit"), L"11.5");
                click("okBut");
                break;
        }
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    ASSERT_EQ(fusion.events.size(), 3u);
    EXPECT_EQ(fusion.events[0].values, (std::vector<double>{0.0, 10.0, -2.0})) << "a non-number is 0";
    EXPECT_EQ(fusion.events[0].pass, 2);
    EXPECT_EQ(fusion.events[1].values, (std::vector<double>{7.25, 10.0, -2.0}));
    EXPECT_EQ(fusion.events[1].pass, 3);
    EXPECT_EQ(fusion.events[2].event, ISensorFusion::SAVE_INSTALLATION);
    EXPECT_EQ(fusion.stored.pitch, 7.25);
    // The screen never sent 11.5. Saving carries no angles, so the engine stores what it holds at
    // that moment, including its own change.
    EXPECT_EQ(fusion.stored.yaw, 11.5);
}

TEST_F(CalibrationScreenTest, TakingPitchAndRollAtRestUsesTheAccelerationInAircraftAxes) {
    // Sensor installed pitched 20, yawed 35, rolled -10; the aircraft stands 5 degrees nose up.
    fusion.current = fusion.stored = {20.0, 35.0, -10.0};
    const double d = 1.0 / 57.29577950560105;
    const Matrix3x3 m = ASensorWithFullCalibration::makeInstallationMatrix(20.0, 35.0, -10.0);
    // At rest the acceleration has length 9.81 and points mostly down: five degrees nose up give
    // about (0, -9.773, 0.855) in aircraft axes.
    const core::vector3d<double> inAircraft(0, -9.81 * std::cos(5 * d), 9.81 * std::sin(5 * d));
    // The installation matrix turns aircraft axes into sensor axes, so this is what the tilted
    // sensor reports. The screen has to undo the rotation before it computes angles; without that
    // it could not arrive at pitch 5 and roll 0.
    const core::vector3d<double> inSensor = m * inAircraft;
    fusion.acceleration = Acceleration_Data(inSensor.X, inSensor.Y, inSensor.Z);
    fusion.hasAcceleration = true;
    everyPass([&](int pass) {
        if (pass == 2) {
            // Roll is zero up to rounding, so its sign may go either way.
            const std::wstring line = text("accText");
            EXPECT_TRUE(line == L"Acc.: Pitch:5.0\u00b0 Roll:0.0\u00b0" ||
                        line == L"Acc.: Pitch:5.0\u00b0 Roll:-0.0\u00b0")
                << std::string(line.begin(), line.end());
        }
        // The click is handled after this callback, so the new angles go out in pass 6, the same
        // pass in which OK is queued. The save then comes after them and stores them.
        if (pass == 5) click("takeBut");
        if (pass == 6) click("okBut");
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    ASSERT_EQ(fusion.events.size(), 2u);
    ASSERT_EQ(fusion.events[0].values.size(), 3u);
    EXPECT_EQ(fusion.events[0].pass, 6);
    EXPECT_NEAR(fusion.events[0].values[0], 5.0, 1e-4);
    EXPECT_EQ(fusion.events[0].values[1], 35.0) << "yaw is left alone";
    EXPECT_NEAR(fusion.events[0].values[2], 0.0, 1e-4);
    EXPECT_EQ(fusion.events[1].event, ISensorFusion::SAVE_INSTALLATION);
    const PanelManager::MessageContent* toast = context->panelManager->getMessage(sensor.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text, L"Pitch/Roll calibrated");
    EXPECT_EQ(toast->colour, PanelManager::GREEN);
    EXPECT_EQ(toast->duration, 1000);
    EXPECT_TRUE(boxesStartingWith(root(), kNotAtRest).empty());
}

TEST_F(CalibrationScreenTest, TakingPitchAndRollWithoutAccelerationExplainsAndChangesNothing) {
    fusion.current = fusion.stored = {1.0, 2.0, 3.0};
    fusion.hasAcceleration = false;
    everyPass([&](int pass) {
        // Without data the average is (0, 0, 0), which gives pitch 0 and roll 180 with a length of
        // 0. A length of 0 does not count as rest, so the button must refuse these angles.
        if (pass == 3) {
            EXPECT_EQ(text("accText"), L"Acc.: Pitch:0.0\u00b0 Roll:180.0\u00b0");
            click("takeBut");
        }
        if (pass == 5) click("cancelBut");
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    EXPECT_EQ(fusion.count(ISensorFusion::SET_INSTALLATION), 0);
    EXPECT_EQ(context->panelManager->getMessage(sensor.get()), nullptr);
    // The box is still in the GUI after the screen has closed. TearDown removes it, as it is not
    // among the elements noted at the start.
    const std::vector<CMBox*> boxes = boxesStartingWith(root(), kNotAtRest);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(buttonSaying(boxes[0], L"OK"), nullptr);
    // The default id of -1 means that this button carries no style of the skin, unlike the Yes and
    // No buttons of the gyro question.
    EXPECT_EQ(buttonSaying(boxes[0], L"OK")->getID(), -1);
}

TEST_F(CalibrationScreenTest, OnlyYesOfTheNewestGyroRateQuestionStartsTheCalibration) {
    // In the third case the older of two open questions is answered with Yes. The second press has
    // replaced it as the valid question, so no calibration may start.
    const struct {
        const char* what;
        int questions;  // gyro-rate button presses, one pass apart
        int answered;   // which question gets the answer (0 = first)
        bool yes;
        int expectedGyroRuns;
    } cases[] = {{"yes", 1, 0, true, 1}, {"no", 1, 0, false, 0}, {"yes to an older question", 2, 0, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fusion.events.clear();
        fusion.pass = 0;
        everyPass([&](int pass) {
            // One press per pass lets each question open before the next is asked. With two
            // questions the presses fall in passes 1 and 2, the answer in pass 3 and the closing
            // click in pass 5.
            if (pass <= c.questions) click("gyroRateBut");
            if (pass == c.questions + 1) {
                // Every question is a new box on top of the screen.
                const std::vector<CMBox*> boxes = boxesStartingWith(root(), kGyroQuestionStart);
                // A failed assertion leaves only this call of the callback. Later passes still
                // run, so the closing click is sent and OnCalibrate returns.
                ASSERT_EQ(boxes.size(), static_cast<size_t>(c.questions));
                gui::IGUIButton* yes = buttonSaying(boxes[0], L"Yes");
                gui::IGUIButton* no = buttonSaying(boxes[0], L"No");
                ASSERT_NE(yes, nullptr);
                ASSERT_NE(no, nullptr);
                EXPECT_EQ(yes->getID(), context->skin->getButtonStyle("confirmation"));
                EXPECT_EQ(no->getID(), context->skin->getButtonStyle("cancellation"));
                // Children are listed oldest first.
                CMBox* target = boxes[static_cast<size_t>(c.answered)];
                if (c.yes)
                    target->OnPositive();
                else
                    target->OnNegative();
            }
            // Two passes after the answer, so that a calibration started by it can reach the
            // engine before the screen closes.
            if (pass == c.questions + 3) click("cancelBut");
        });
        EXPECT_TRUE(sensor->OnCalibrate());
        EXPECT_EQ(fusion.count(ISensorFusion::CALIBRATE_GYRO), c.expectedGyroRuns);
        for (const FakeFusion::Event& e : fusion.events) {
            if (e.event == ISensorFusion::CALIBRATE_GYRO) {
                EXPECT_EQ(e.values.size(), 0u);
            }
        }
        // Leave no question behind for the next case.
        for (CMBox* box : boxesStartingWith(root(), kGyroQuestionStart)) box->OnNegative();
    }
}

TEST_F(CalibrationScreenTest, AutopilotSettingsOpenWithoutClosingTheScreen) {
    sensor->setShowAutopilotSettings(true);
    everyPass([&](int pass) {
        // The test sensor only counts the request and opens no form, so the loop has to carry on
        // by itself into pass 2, where OK closes it.
        if (pass == 1) click("bbuiltin");
        if (pass == 2) {
            EXPECT_EQ(sensor->autopilotForms, 1);
            click("okBut");
        }
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    EXPECT_EQ(fusion.pass, 2);
    EXPECT_EQ(fusion.count(ISensorFusion::SAVE_INSTALLATION), 1);
}

TEST_F(CalibrationScreenTest, APendingScreenChangeClosesWithRestoreAndIsProcessedAfterwards) {
    everyPass([&](int pass) {
        // Nothing is clicked here: the resize alone has to end the loop within the first pass.
        if (pass == 1) device->getVideoDriver()->OnResize(core::dimension2du(720, 1280));
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    ASSERT_EQ(fusion.events.size(), 1u);
    EXPECT_EQ(fusion.events[0].event, ISensorFusion::REVERT_INSTALLATION);
    EXPECT_EQ(fusion.pass, 1);
    EXPECT_FALSE(context->isResizeLocked());
    int result = 0;
    // Gives the held-back change up to 20 rounds of 500 ms, which is 10 seconds of manual clock
    // time and no real waiting, and stops as soon as the update reports 1.
    for (int i = 0; i < 20 && result != 1; ++i) {
        clock.advanceMilliSecs(500);
        result = context->yieldAndUpdate();
    }
    EXPECT_EQ(result, 1) << "the held-back change goes through once the screen is closed";
}

TEST_F(CalibrationScreenTest, TheEngineDeviceStoppingEndsTheScreenWithoutStoringOrRestoring) {
    // A closed device cannot serve the next test, and since it keeps its size and orientation
    // TearDown would not notice by itself.
    changesTheScreen = true;
    everyPass([&](int pass) {
        if (pass == 1) click("rollPlus");
        // The step of pass 1 has already been sent when this runs, so one event is logged. The
        // loop then ends without a save or a revert, while hiding the window and releasing the
        // resize lock still have to happen.
        if (pass == 2) device->closeDevice();
    });
    EXPECT_TRUE(sensor->OnCalibrate());
    ASSERT_EQ(fusion.events.size(), 1u);
    EXPECT_EQ(fusion.events[0].event, ISensorFusion::SET_INSTALLATION);
    EXPECT_FALSE(context->isResizeLocked());
    EXPECT_FALSE(sensor->screenWindow()->isVisible());
}

// A definition without the OK button: the screen is not offered rather than shown without a way
// to store the angles.
TEST(CalibrationScreenIncomplete, IsNotOfferedAndLeavesTheResizeLockAlone) {
    ManualClock clock{100000000};
    ScopedClock scopedClock(clock);
    TempDir dir;
    const std::filesystem::path media = std::filesystem::path(testpaths::sourceDir()) / "media";
    // media and media/GUI are real folders whose entries are linked one by one. A link to the
    // whole GUI folder would let the altered definition below be written into the source tree.
    std::filesystem::create_directories(dir / "media/GUI");
    for (const auto& entry : std::filesystem::directory_iterator(media))
        if (entry.path().filename() != "GUI")
            std::filesystem::create_symlink(entry.path(), dir / "media" / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(media / "GUI"))
        if (entry.path().filename() != "calibration.gui")
            std::filesystem::create_symlink(entry.path(), dir / "media/GUI" / entry.path().filename());
    std::ifstream in(media / "GUI/calibration.gui");
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string definition((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t ok = definition.find("Id = okBut");
    ASSERT_NE(ok, std::string::npos);
    // Both texts are ten characters long, so only the id changes and the rest of the definition
    // stays where it was.
    definition.replace(ok, 10, "Id = notOk");
    dir.write("media/GUI/calibration.gui", definition);
    seedQuietAppFolder(dir, false);

    IrrlichtDevice* device = createQuietNullDevice(1280, 720);
    ASSERT_NE(device, nullptr);
    {
        AppContext context(device, (dir.path() + "/cockpit").c_str(), true);
        FakeFusion fusion;
        fusion.stopDevice = [device] { device->closeDevice(); };
        TestIMU sensor(&context, &fusion);
        EXPECT_FALSE(sensor.complete());
        // Shows that the definition was loaded and the other elements exist, so the refusal comes
        // from the one id that is gone.
        EXPECT_NE(sensor.element("cancelBut"), nullptr);
        EXPECT_FALSE(sensor.OnCalibrate());
        // The engine was not even asked for its angles, so the loop never began.
        EXPECT_EQ(fusion.pass, 0);
        EXPECT_FALSE(sensor.screenWindow()->isVisible());
        EXPECT_FALSE(context.isResizeLocked());
    }
    // The device belongs to the test and is dropped only after the block above has destroyed the
    // sensor and the context, which both use it.
    device->drop();
}

// --- Drawn ------------------------------------------------------------------------------------

TEST(CalibrationScreenDrawn, CockpitPhotoWithTheTabletTurnedByTheBoxes) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedAppFolder(dir);
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), true);
    FakeFusion fusion;
    {
        // Lives in its own block so that it is destroyed before the context it draws with.
        TestIMU sensor(context.get(), &fusion);
        sensor.show();
        const core::rect<s32> view = sensor.tabletView();
        ASSERT_GT(view.getArea(), 0);
        const s32 cx = view.getCenter().X, cy = view.getCenter().Y;
        // Seen by the preview camera the display reaches 0.257 of the view's height right of the
        // centre, the tablet 0.176 of it up and down: a point 0.22 of the height right of the
        // centre is on the display when level and beside the tablet when rolled 90 degrees.
        const s32 aside = cx + view.getHeight() * 22 / 100;

        // Leaves the scene open: the caller reads its pixels first and then calls endScene, which
        // presents the picture and may leave the buffer with other contents.
        const auto drawWith = [&](const wchar_t* pitch, const wchar_t* yaw, const wchar_t* roll) {
            sensor.element("pitchEdit")->setText(pitch);
            sensor.element("yawEdit")->setText(yaw);
            sensor.element("rollEdit")->setText(roll);
            // The clearing colour is a middle grey of 128 per channel, too dark to pass as the
            // display and not blue enough to pass as sky, so a preview that draws nothing fails.
            win.driver()->beginScene(true, true, video::SColor(0xff808080));
            win.device()->getGUIEnvironment()->drawAll();
        };
        const auto isDisplay = [](video::SColor c) { return c.getRed() > 190 && c.getGreen() > 200; };

        drawWith(L"0", L"0", L"0");
        EXPECT_TRUE(isDisplay(win.pixel(cx, cy))) << "the display faces the camera";
        EXPECT_TRUE(isDisplay(win.pixel(aside, cy)));
        // A fifteenth of the height below the top edge is about 0.43 of the height above the
        // centre, well clear of the tablet, which reaches only 0.176.
        const video::SColor sky = win.pixel(cx, view.UpperLeftCorner.Y + view.getHeight() / 15);
        EXPECT_GT(sky.getBlue(), sky.getRed() + 60) << "the sky of the photo above the tablet";
        const video::SColor panel = win.pixel(cx, view.LowerRightCorner.Y - view.getHeight() / 15);
        EXPECT_LT(std::abs(static_cast<int>(panel.getRed()) - static_cast<int>(panel.getBlue())), 20)
            << "the grey instrument panel below it";
        // The clearing grey would pass the colour comparison above but has a luminance of 128, so
        // this limit makes sure that the photo was drawn here.
        EXPECT_LT(panel.getLuminance(), 120.f);
        win.driver()->endScene();

        drawWith(L"0", L"0", L"90");
        EXPECT_TRUE(isDisplay(win.pixel(cx, cy)));
        EXPECT_LT(win.pixel(aside, cy).getLuminance(), 60.f) << "the dark glare shield beside the upright tablet";
        win.driver()->endScene();

        // Turned around: the back of the tablet hides the display.
        drawWith(L"0", L"180", L"0");
        EXPECT_FALSE(isDisplay(win.pixel(cx, cy)));
        win.driver()->endScene();

        // A text that is not a number counts as 0.
        drawWith(L"abc", L"x", L"?");
        // The centre shows the display at a roll of 90 as well; only the point beside it tells
        // that the unreadable roll was taken as 0.
        EXPECT_TRUE(isDisplay(win.pixel(aside, cy)));
        win.driver()->endScene();
    }
    // The context goes while the window and the folder it was started with still exist.
    context.reset();
}

}  // namespace
