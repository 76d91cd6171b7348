// The 3D view on the null device: what construction builds, the factory's form, options and
// profiles, and the pointer, touch and button input fed as synthetic events.
#include <gtest/gtest.h>

#include <ICameraSceneNode.h>
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <ILightSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "EngineInput.h"
#include "Map3DViewKit.h"
#include "MapTestContext.h"
#include "NullChart.h"
#include "chart/area/AreaTree.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "chart/ObstructionElement.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "common/timing.h"
#include "core/EventReceiver.h"
#include "gui/CHyperTextElement.h"
#include "gui/HyperTextDocument.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "panels/PanelManager.h"
#include "procedures/NullProcedure.h"

namespace map3dviewtest {

// leftHeld is the state of the button after the event: true for a press and for a move during a
// drag, false for a release and for a move with no button down.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT type, int x, int y, bool leftHeld) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = type;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.ButtonStates = leftHeld ? irr::EMBSM_LEFT : 0;
    return event;
}

// The event names its button directly and goes straight to processEvent without a hit test, so a
// test can click a button that is hidden or not yet laid out.
irr::SEvent click(irr::gui::IGUIElement* caller) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    return event;
}

// A finger keeps its id from press to release; the pinch test tells its two fingers apart by 0 and
// 1.
irrcompat::STouchInput touch(int id, irrcompat::ETOUCH_INPUT_EVENT kind, int x, int y) {
    irrcompat::STouchInput t;
    t.ID = id;
    t.Event = kind;
    t.X = x;
    t.Y = y;
    return t;
}

// The factory is filled with the settings form's defaults, but no view exists until a test calls
// make(), so a test can still change factory values that matter at construction.
struct ViewFixture : ::testing::Test {
    ViewFixture() {
        // The models come from the media folder under the application folder, so the source tree's
        // folder is linked in. The data folder is where the Ok test later finds preferences.ini.
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        std::filesystem::create_directory(app.dir / "data");
        app.context->screenSize = irr::core::dimension2du(1280, 720);
        app.context->recommendedButtonWidth = 100;
        panels = std::make_unique<PanelManager>(app.context.get());
        app.context->panelManager = panels.get();
        factory = std::make_unique<Map3DFactory>(app.context.get());
        IniFile ini;
        map3dviewkit::loadFormDefaults(ini, "P0");
        factory->loadSetupFromIni(&ini, "P0");
    }
    // Teardown order matters: the view keeps a pointer to its factory and goes first, and the
    // context lets go of the panel manager before that is deleted, so it is not left with a
    // dangling pointer.
    ~ViewFixture() override {
        view.reset();
        factory.reset();
        app.context->panelManager = nullptr;
        panels.reset();
    }
    // The fixture owns the view; the reference holds until the next make() or the end of the test.
    // The rectangle is set by hand because most tests draw no frame, and their pixel figures rest
    // on it: centre (200, 150), width 400, height 300.
    Map3D& make() {
        view.reset(static_cast<Map3D*>(factory->Create()));
        view->panelRect = irr::core::rect<int>(0, 0, 400, 300);
        return *view;
    }

    MapTestApp app;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<Map3DFactory> factory;
    std::unique_ptr<Map3D> view;
};

TEST_F(ViewFixture, ConstructionBuildsTheSceneFromTheFactoryValues) {
    factory->useSkyBox = false;
    factory->terrain = false;
    Map3D& v = make();
    EXPECT_FLOAT_EQ(v.camera->getFarValue(), 50000.f);
    EXPECT_FLOAT_EQ(v.light->getRadius(), 40.f);
    EXPECT_DOUBLE_EQ(v.chaseZoom, -39.0);
    EXPECT_DOUBLE_EQ(v.gateSpacing, 1000.0);
    ASSERT_NE(v.aircraftNode, nullptr) << "media/plane.b3d";
    // The bounding box is in the model's own units, so its X extent times the node's scale is the
    // width in the scene: 20, whatever the size of the model in the file.
    const irr::core::aabbox3df box = v.aircraftNode->getBoundingBox();
    EXPECT_NEAR((box.MaxEdge.X - box.MinEdge.X) * v.aircraftNode->getScale().X, 20.f, 1e-4);
    ASSERT_NE(v.trafficNode, nullptr) << "media/traffic.b3d";
    EXPECT_GT(v.trafficBox.MaxEdge.Y - v.trafficBox.MinEdge.Y, 0.f);
    // Without a sky box skyNode is an empty node and not null, so it can be shown and hidden in
    // the same way in both cases.
    EXPECT_EQ(v.skyNode->getType(), irr::scene::ESNT_EMPTY) << "no sky box asked for";
    EXPECT_EQ(v.terrainNode, nullptr);
    EXPECT_EQ(v.wideTerrainNode, nullptr);
    EXPECT_EQ(v.getName(), "3D-Map");
    EXPECT_EQ(v.factory, factory.get());
    EXPECT_FALSE(v.zoomInButton->isVisible());
    EXPECT_FALSE(v.skyNode->isVisible()) << "nodes hidden between frames";
    ASSERT_NE(v.optionsWindow, nullptr);
    EXPECT_FALSE(v.optionsWindow->isVisible());
    for (irr::gui::IGUICheckBox* check :
         {v.terrainCheck, v.lowObstaclesCheck, v.privateAirportsCheck, v.heliportsCheck, v.gliderCheck, v.closedCheck,
          v.lowIFRCheck, v.highIFRCheck, v.standAloneCheck, v.trueMagHeadingCheck, v.trueAirspeedCheck, v.tunnelCheck})
        EXPECT_NE(check, nullptr);
    for (irr::gui::IGUIElement* button : {v.cancelButton, v.optionsHelpButton, v.okButton, v.applyAllButton})
        EXPECT_NE(button, nullptr);
    // With a sky box the node is one, and a second view owns its own camera.
    factory->useSkyBox = true;
    std::unique_ptr<Map3D> second(static_cast<Map3D*>(factory->Create()));
    EXPECT_EQ(second->skyNode->getType(), irr::scene::ESNT_SKY_BOX);
    EXPECT_NE(second->camera, v.camera);
    irr::scene::ISceneManager* scene = app.device->getSceneManager();
    // Irrlicht makes a newly added camera the active one unless told otherwise, so the first
    // view's camera is activated explicitly. Deleting the second view may then take away only its
    // own camera and must leave the active one alone.
    scene->setActiveCamera(v.camera);
    second.reset();
    EXPECT_EQ(scene->getActiveCamera(), v.camera) << "the other view's camera stays active";
}

TEST_F(ViewFixture, FormTextAndSectionsWithoutKeys) {
    const std::wstring& spec = Map3DFactory::settingsFormText();
    EXPECT_EQ(spec.substr(0, spec.find(L';') + 1), L"useSkyBox,Skybox,1,BOOLEAN;");
    // The leading semicolon ties the match to the start of a record, so the key cannot match as
    // the tail of a longer one.
    EXPECT_NE(spec.find(L";vSpeedRange,Verical Speedrange of the Vertical SpeedBar [feet/min]: ,400,INT;"),
              std::wstring::npos);
    // Each record ends in a semicolon, so counting them counts the records. The 23 agree with the
    // 18 switches and 5 numbers checked below.
    size_t records = 0;
    for (wchar_t c : spec) records += c == L';';
    EXPECT_EQ(records, 23u);

    // The form's defaults.
    EXPECT_TRUE(factory->useSkyBox && factory->renderSpeedBar && factory->renderAltBar && factory->renderVSpeedBar &&
                factory->renderTrackBar && factory->renderBank && factory->terrain && factory->lowIFR &&
                factory->renderTrueAirspeed && factory->renderTunnel);
    EXPECT_FALSE(factory->renderTrueMagHeading || factory->lowObstacles || factory->privateAirports ||
                 factory->heliports || factory->glider || factory->closed || factory->highIFR || factory->standAlone);
    EXPECT_DOUBLE_EQ(factory->pfdVertRatio, 0.3);
    EXPECT_EQ(factory->speedRange, 40);
    EXPECT_EQ(factory->altRange, 400);
    EXPECT_EQ(factory->vSpeedRange, 400);
    EXPECT_EQ(factory->trackRange, 40);

    // An empty section: everything off but the tunnel, ranges and ratio 0.
    IniFile empty;
    factory->loadSetupFromIni(&empty, "P7");
    EXPECT_FALSE(factory->useSkyBox || factory->renderSpeedBar || factory->terrain || factory->lowIFR ||
                 factory->renderTrueAirspeed);
    EXPECT_TRUE(factory->renderTunnel);
    EXPECT_EQ(factory->speedRange, 0);
    EXPECT_EQ(factory->trackRange, 0);
    EXPECT_DOUBLE_EQ(factory->pfdVertRatio, 0.0);
    // Such a view is built and keeps the stored values; its tapes use the form's defaults.
    Map3D& v = make();
    EXPECT_EQ(v.speedRange, 0);
    EXPECT_DOUBLE_EQ(v.pfdVertRatio, 0.0);
    irr::core::rect<int> tape(10, -100, 200, 400);
    v.panelRect = irr::core::rect<int>(0, 0, 400, 300);
    // The tape is 190 x 500 px, and with a margin of 10 the panel leaves it the rows 10 to 290,
    // which is 280 px. The 220 px lost in height take 220 * 0.3 = 66 px off the width, 33 on each
    // side: 10 + 33 = 43 and 200 - 33 = 167.
    v.correctPFDRect(tape, 10);
    EXPECT_EQ(tape, irr::core::rect<int>(43, 10, 167, 290)) << "ratio 0 drawn as 0.3";
}

TEST_F(ViewFixture, ConfigurationRoundTripAndProfiles) {
    Map3D& v = make();
    v.activeFilter.privateAirports = true;
    v.activeFilter.terrain = false;
    v.renderTrueMagHeading = true;
    v.renderTunnel = false;
    IniFile ini;
    map3dviewkit::loadFormDefaults(ini, "P3");
    // The view was built with a speed range of 40, so 55 in the section shows whether saving
    // overwrites keys that are not among the view's options.
    ini.set("P3", "speedRange", "55");
    v.applyCurrentConfiguration(&ini, "P3");
    Map3DFactory reread(app.context.get());
    reread.loadSetupFromIni(&ini, "P3");
    EXPECT_TRUE(reread.privateAirports);
    EXPECT_FALSE(reread.terrain);
    EXPECT_TRUE(reread.renderTrueMagHeading);
    EXPECT_FALSE(reread.renderTunnel);
    EXPECT_TRUE(reread.lowIFR);
    EXPECT_EQ(reread.speedRange, 55) << "the form's keys stay as they were";
    EXPECT_TRUE(reread.useSkyBox);
    // Saving also makes the current filter the stored one. Profile 0 below depends on this: it
    // brings back private airports on, terrain off and the tunnel off, so the profiles in between
    // must leave the stored values untouched.
    EXPECT_TRUE(v.storedFilter == v.activeFilter);

    // Profile 3 (low IFR) turns private airports off and low IFR on; profile 0 restores.
    v.applyOptimizedSettings(IPanel::OptimizedSettings(3));
    EXPECT_FALSE(v.activeFilter.privateAirports);
    EXPECT_TRUE(v.activeFilter.terrain && v.activeFilter.lowIFR && v.renderTunnel);
    v.applyOptimizedSettings(IPanel::OptimizedSettings(0));
    EXPECT_TRUE(v.activeFilter.privateAirports);
    EXPECT_FALSE(v.activeFilter.terrain);
    EXPECT_FALSE(v.renderTunnel);
    struct Case {
        int profile;
        Map3D::ElementFilter filter;
    };
    // The nine values are given by position, so a change in the order of ElementFilter's members
    // changes their meaning here. Each profile is applied on top of the one before, which shows
    // that it sets the whole filter and not just some switches.
    for (const Case& c : {Case{1, {true, false, true, false, true, false, false, false, false}},
                          Case{2, {true, false, false, false, false, false, false, false, false}},
                          Case{4, {true, false, false, false, false, false, false, true, false}}}) {
        v.applyOptimizedSettings(IPanel::OptimizedSettings(c.profile));
        EXPECT_TRUE(v.activeFilter == c.filter) << c.profile;
        EXPECT_TRUE(v.renderTunnel);
    }
    const Map3D::ElementFilter kept = v.activeFilter;
    v.applyOptimizedSettings(IPanel::OptimizedSettings(7));
    EXPECT_TRUE(v.activeFilter == kept) << "an unknown profile changes nothing";
}

TEST_F(ViewFixture, ZoomButtonsAndPinches) {
    Map3D& v = make();
    struct Step {
        const char* what;
        int action;  // 1 zoom in, -1 zoom out
        int mode;
        double chaseZoom, cockpitZoom, fovDegrees;
    };
    // From the start state one zoom-in reaches the cockpit view; out gives -19.
    EXPECT_FALSE(v.processEvent(click(v.zoomOutButton)));
    EXPECT_EQ(v.viewMode, 0);
    EXPECT_DOUBLE_EQ(v.chaseZoom, -19.0);
    v.chaseZoom = -39.0;
    const Step steps[] = {
        {"in from the start", 1, 1, -59.0, 0.0, 70.0}, {"in to mode 2", 1, 2, -59.0, 1.0, 60.0},
        {"in", 1, 2, -59.0, 2.0, 50.0},                {"in", 1, 2, -59.0, 3.0, 40.0},
        {"in", 1, 2, -59.0, 4.0, 30.0},                {"in", 1, 2, -59.0, 5.0, 20.0},
        {"in to the limit", 1, 2, -59.0, 6.0, 10.0},   {"in past the limit", 1, 2, -59.0, 6.0, 10.0},
        {"out", -1, 2, -59.0, 5.0, 20.0},
    };
    // The rows build on each other, each starting from the state the row before it left, so their
    // order is part of the test. Going in from mode 1 enters mode 2 at zoom 1, and zoom 6 is the
    // upper limit.
    for (const Step& s : steps) {
        EXPECT_FALSE(v.processEvent(click(s.action > 0 ? v.zoomInButton : v.zoomOutButton))) << s.what;
        EXPECT_EQ(v.viewMode, s.mode) << s.what;
        EXPECT_DOUBLE_EQ(v.chaseZoom, s.chaseZoom) << s.what;
        EXPECT_DOUBLE_EQ(v.cockpitZoom, s.cockpitZoom) << s.what;
        // fieldOfView is in radians and the factor turns it into degrees. In the cockpit views it
        // is 70 degrees less 10 for each unit of zoom: 70 at zoom 0, 60 at zoom 1 and 10 at zoom
        // 6.
        EXPECT_NEAR(v.fieldOfView * 57.29577950560105, s.fovDegrees, 1e-4) << s.what;
    }
    v.cockpitZoom = 1.0;
    v.processEvent(click(v.zoomOutButton));
    EXPECT_EQ(v.viewMode, 1) << "out of zoom 1";
    EXPECT_NEAR(v.fieldOfView * 57.29577950560105, 70.0, 1e-4);
    v.processEvent(click(v.zoomOutButton));
    EXPECT_EQ(v.viewMode, 0);
    // Leaving the cockpit view sets the chase zoom to 0; it does not go one step of 20 back from
    // the -59 left by the way in.
    EXPECT_DOUBLE_EQ(v.chaseZoom, 0.0);

    // Pinch in mode 2 from zoom 1: spread to 1.5 times, then close to 0.8 times.
    v.viewMode = 2;
    v.cockpitZoom = 1.0;
    v.processTouchEvent(touch(0, irrcompat::ETIE_PRESSED_DOWN, 100, 150));
    v.processTouchEvent(touch(1, irrcompat::ETIE_PRESSED_DOWN, 200, 150));
    EXPECT_FALSE(v.singlePointerActive) << "two fingers pause the pointer";
    // Both moves are measured against the start of the pinch, 100 px at zoom 1, and not against
    // the previous move: 250 - 100 = 150 px is 1.5 times the start, and 180 - 100 = 80 px is 0.8
    // times. Below a zoom of 0.75 the view drops back to mode 1.
    v.processTouchEvent(touch(1, irrcompat::ETIE_MOVED, 250, 150));
    EXPECT_DOUBLE_EQ(v.cockpitZoom, 1.5);
    EXPECT_NEAR(v.fieldOfView * 57.29577950560105, 55.0, 1e-4);
    v.processTouchEvent(touch(1, irrcompat::ETIE_MOVED, 180, 150));
    EXPECT_EQ(v.viewMode, 1) << "1 - 0.4 = 0.6 is below 0.75";
    v.processTouchEvent(touch(0, irrcompat::ETIE_LEFT_UP, 100, 150));
    // Lifting one finger is not enough: the pointer stays paused until the second is up too, so
    // the finger left over from a pinch does not start a drag or count as a tap.
    EXPECT_FALSE(v.singlePointerActive);
    v.processTouchEvent(touch(1, irrcompat::ETIE_LEFT_UP, 180, 150));
    EXPECT_TRUE(v.singlePointerActive);
}

TEST_F(ViewFixture, TapsDragsButtonsAndTheRecentreRule) {
    Map3D& v = make();  // panel (0, 0, 400, 300)
    // A press shows the buttons in one column at the left edge, from the bottom up.
    EXPECT_TRUE(v.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 150, true)));
    EXPECT_TRUE(v.buttonsShown);
    EXPECT_TRUE(v.helpButton->isVisible());
    EXPECT_FALSE(v.centerButton->isVisible()) << "looking ahead";
    // The buttons are 50 px squares with gaps of 10 px, the lowest ending 10 px above the panel's
    // bottom. Going up in steps of 60 the tops are 240, 180, 120, 60 and 0, so five places fit the
    // height of 300.
    EXPECT_EQ(v.helpButton->getAbsolutePosition(), irr::core::rect<int>(10, 240, 60, 290));
    EXPECT_EQ(v.altButton->getAbsolutePosition(), irr::core::rect<int>(10, 0, 60, 50));
    EXPECT_EQ(v.zoomInButton->getAbsolutePosition(), irr::core::rect<int>(10, 60, 60, 110));
    // The release of that press is a tap that only arms the next one.
    v.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 200, 150, false));
    EXPECT_TRUE(v.tapArmed);
    EXPECT_FLOAT_EQ(v.viewAzimuthOffset, 0.f);
    struct Case {
        const char* what;
        int pressX, pressY, releaseX, releaseY;
        float azimuth, elevation;  // added
    };
    // A tap adds (centre - release) / width * 45 degrees, so 100 px right of the centre gives -100
    // / 400 * 45 = -11.25. A drag adds (release - press) / width * 45, with the opposite sign: 9
    // px to the right give +1.0125. The limit between the two is a share of the panel's height,
    // here somewhere between 3 and 9 of 300 px.
    const Case cases[] = {
        {"a tap at the centre adds nothing", 200, 150, 200, 150, 0.f, 0.f},
        {"a tap 100 px right of the centre", 300, 150, 300, 150, -11.25f, 0.f},
        {"a release 1 % of the height away is a tap", 200, 150, 203, 150, (200 - 203) / 400.f * 45.f, 0.f},
        {"3 % is a drag", 200, 150, 209, 150, 9 / 400.f * 45.f, 0.f},
    };
    for (const Case& c : cases) {
        // The offsets add up from case to case, so each case is judged by the difference to the
        // values before it.
        const float azimuth = v.viewAzimuthOffset, elevation = v.viewElevationOffset;
        v.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, c.pressX, c.pressY, true));
        v.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, c.releaseX, c.releaseY, false));
        EXPECT_NEAR(v.viewAzimuthOffset - azimuth, c.azimuth, 1e-4) << c.what;
        EXPECT_NEAR(v.viewElevationOffset - elevation, c.elevation, 1e-4) << c.what;
    }
    // The cases leave 0 - 11.25 - 0.3375 + 1.0125 = -10.575 degrees, which is what makes the
    // recentre button appear.
    EXPECT_TRUE(v.centerButton->isVisible()) << "off centre";
    EXPECT_FALSE(v.processEvent(click(v.centerButton)));
    EXPECT_FLOAT_EQ(v.viewAzimuthOffset, 0.f);
    EXPECT_FALSE(v.centerButton->isVisible());
    // No dragging in the cockpit views.
    v.viewMode = 1;
    // In the chase view this drag of 100 px would turn the view by 100 / 400 * 45 = 11.25 degrees;
    // in mode 1 both the kept and the live offset stay 0.
    v.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 100, 100, true));
    v.processEvent(mouse(irr::EMIE_MOUSE_MOVED, 200, 100, true));
    v.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 200, 100, false));
    EXPECT_FLOAT_EQ(v.viewAzimuthOffset, 0.f);
    EXPECT_FLOAT_EQ(v.liveAzimuthOffset, 0.f);
    // Other buttons hide the bar; the options window opens with the view's values.
    v.activeFilter.heliports = true;
    EXPECT_TRUE(v.processEvent(click(v.settingsButton)));
    EXPECT_FALSE(v.buttonsShown);
    EXPECT_TRUE(v.optionsWindow->isVisible());
    EXPECT_TRUE(v.heliportsCheck->isChecked());
    EXPECT_TRUE(v.processEvent(click(v.cancelButton)));
    EXPECT_FALSE(v.optionsWindow->isVisible());
}

// The view buttons cover no tape at the program's button size for the screen, in the layouts
// the 3D view has: the whole panel area in landscape and portrait, and half of it beside the map.
// The tapes as the layout rules place them before they are fitted to the panel's height (the
// fitting only narrows them); the track tape's and the readout boxes' columns, above and below
// the tapes, over the whole height.
TEST_F(ViewFixture, TheButtonsCoverNoTape) {
    using Rect = irr::core::rect<int>;
    struct Case {
        const char* name;
        int screenW, screenH;
        Rect panel;
    };
    // The program's button width and menu bar height for the screen (Context).
    const auto buttonWidth = [](int w, int h) { return static_cast<int>(std::lround(0.12649 * std::sqrt(1.0 * w * h))); };
    const auto barHeight = [](int w, int h) { return static_cast<int>(std::lround(0.049410625 * std::sqrt(1.0 * w * h))); };
    const int bar720 = barHeight(1280, 720), bar480 = barHeight(800, 480);
    // Landscape loses one bar height at the bottom, portrait one at the top and one at the bottom.
    // The right half starts at x = 640 and the portrait panels below y = 0, so buttons placed
    // relative to the screen instead of the panel would fail.
    const Case cases[] = {
        {"landscape 1280 x 720", 1280, 720, Rect(0, 0, 1280, 720 - bar720)},
        {"landscape, left half", 1280, 720, Rect(0, 0, 640, 720 - bar720)},
        {"landscape, right half", 1280, 720, Rect(640, 0, 1280, 720 - bar720)},
        {"portrait 720 x 1280", 720, 1280, Rect(0, bar720, 720, 1280 - bar720)},
        {"landscape 800 x 480", 800, 480, Rect(0, 0, 800, 480 - bar480)},
        {"landscape 800 x 480, left half", 800, 480, Rect(0, 0, 400, 480 - bar480)},
        {"portrait 480 x 800", 480, 800, Rect(0, bar480, 480, 800 - bar480)},
    };
    Map3D& v = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.context->screenSize = irr::core::dimension2du(c.screenW, c.screenH);
        app.context->recommendedButtonWidth = buttonWidth(c.screenW, c.screenH);
        // One view serves all the cases, so the buttons are put away before the panel and the
        // button width change, and the next press has to lay them out again.
        v.OnHideGUI();
        v.panelRect = c.panel;
        const irr::core::vector2d<int> middle = c.panel.getCenter();
        v.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, middle.X, middle.Y, true));
        v.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, middle.X, middle.Y, false));
        v.viewAzimuthOffset = 10.f;  // the recentre button too
        // The offset was written directly into the view, so a move without a button held gives it
        // an event at which it can show the recentre button. The tap before it, at the exact
        // centre, turned nothing.
        v.processEvent(mouse(irr::EMIE_MOUSE_MOVED, middle.X, middle.Y, false));
        ASSERT_TRUE(v.centerButton->isVisible());

        const double x = c.panel.UpperLeftCorner.X, y = c.panel.UpperLeftCorner.Y, W = c.panel.getWidth(),
                     H = c.panel.getHeight();
        // tapeWidthRatio is a tape's width as a share of the panel's width, and pfdVertRatio is
        // width over height, so at 0.3 a tape is 3.33 times as tall as it is wide. The speed tape
        // starts one tape width in from the left edge, which leaves the strip from 0 to r * W for
        // the buttons.
        const double r = v.tapeWidthRatio, tapeHeight = r * W / v.pfdVertRatio, centre = y + std::floor(H / 2);
        const auto box = [](double left, double top, double right, double bottom) {
            return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
        };
        const struct {
            const char* name;
            Rect r;
        } tapes[] = {
            {"speed tape", box(x + r * W, centre - tapeHeight / 2, x + 2 * r * W, centre + tapeHeight / 2)},
            {"altitude tape", box(x + W - 2 * r * W, centre - tapeHeight / 2, x + W - r * W, centre + tapeHeight / 2)},
            {"vertical-speed tape",
             box(x + W - r * W, centre - 0.45 * tapeHeight, x + W - 0.1 * r * W, centre + 0.45 * tapeHeight)},
            {"speed column", box(x + r * W, y, x + 2 * r * W, y + H)},
            {"altitude and vertical-speed column", box(x + W - 2 * r * W, y, x + W - 0.1 * r * W, y + H)},
            {"track tape column", box(x + 2.25 * r * W, y, x + W - 2.25 * r * W, y + H)},
        };
        for (irr::gui::IGUIButton* b : {v.altButton, v.zoomInButton, v.centerButton, v.zoomOutButton, v.settingsButton,
                                        v.helpButton}) {
            ASSERT_TRUE(b->isVisible());
            const Rect at = b->getAbsolutePosition();
            // Overlapping the panel would also be true of a button that sticks out of it, so all
            // four edges are compared as well.
            EXPECT_TRUE(c.panel.isRectCollided(at) && c.panel.UpperLeftCorner.X <= at.UpperLeftCorner.X &&
                        c.panel.UpperLeftCorner.Y <= at.UpperLeftCorner.Y &&
                        at.LowerRightCorner.X <= c.panel.LowerRightCorner.X &&
                        at.LowerRightCorner.Y <= c.panel.LowerRightCorner.Y)
                << "a button outside the view";
            // In Irrlicht rectangles that merely touch do not collide, so a button may end on the
            // very column where a tape begins.
            for (const auto& tape : tapes)
                EXPECT_FALSE(tape.r.isRectCollided(at))
                    << "a button at (" << at.UpperLeftCorner.X << ", " << at.UpperLeftCorner.Y << ") - ("
                    << at.LowerRightCorner.X << ", " << at.LowerRightCorner.Y << ") over the " << tape.name;
        }
        // The next case starts looking ahead again, as the first did.
        v.viewAzimuthOffset = 0.f;
    }
}

// The context of a run whose blocking screens the pilot answers: at each pass of one it notes
// whether the manual is up, and which page it shows, and taps the manual's Ok.
struct ManualAnsweringContext : MapTestContext {
    using MapTestContext::MapTestContext;
    // The normal pass runs first and its result is handed on unchanged. Passes are counted even
    // when no manual is up, so the test can tell that a blocking screen ran at all.
    int runModalFrameWork() override {
        const int changed = MapTestContext::runModalFrameWork();
        ++passes;
        PanelManager* panels = panelManager;
        if (panels == nullptr || !panels->isManualVisible()) return changed;
        shownPage = panels->getManualText()->getDocument().getCurrentFile();
        irr::gui::IGUIElement* window = panels->getManualText()->getParent();
        // The Ok button is found by its type and caption among the window's direct children, and
        // the tap is posted at its centre, so it takes the same way as a pilot's.
        for (irr::gui::IGUIElement* child : window->getChildren())
            if (child->getType() == irr::gui::EGUIET_BUTTON && std::wstring(child->getText()) == L"Ok")
                postClick(getIrrlichtDevice(), child->getAbsolutePosition().getCenter());
        // A manual that no tap closes would hold the test for ever.
        if (passes > 50) window->setVisible(false);
        return changed;
    }
    int passes = 0;
    std::string shownPage;
};

// A tap on the view and then on its help button, as the pilot makes them (through the device and
// the GUI into the program's event queue), opens the manual on the view's page, until its Ok.
TEST(Map3DHelp, TheHelpButtonOpensTheViewsPageInTheManual) {
    // Declared first and so destroyed last: the device, the context and all that is built on them
    // are gone before the folder is.
    TempDir folder;
    std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", folder / "media");
    std::filesystem::create_directory(folder / "data");
    NullDevice null;
    ManualAnsweringContext context(null.device, folder.path());
    context.screenSize = irr::core::dimension2du(1280, 720);
    context.recommendedButtonWidth = 121;
    EventReceiver receiver(&context, 1000);
    null.device->setEventReceiver(&receiver);
    context.eventReceiver = &receiver;
    {
        PanelManager panels(&context);
        context.panelManager = &panels;
        Map3DFactory factory(&context);
        IniFile ini;
        map3dviewkit::loadFormDefaults(ini, "P0");
        factory.loadSetupFromIni(&ini, "P0");
        std::unique_ptr<Map3D> view(static_cast<Map3D*>(factory.Create()));
        // These are the sizes of a 1280 x 720 screen as in the test above: a button of 121 px, and
        // 720 less a bar of 47 px leaves 673.
        view->panelRect = irr::core::rect<int>(0, 0, 1280, 673);
        // The program's frame hands the queued events to the panels.
        const auto drain = [&] {
            while (receiver.isEventAvailable()) view->processEvent(receiver.popEvent());
        };
        postClick(null.device, view->panelRect.getCenter());
        drain();
        ASSERT_TRUE(view->helpButton->isVisible());
        postClick(null.device, view->helpButton->getAbsolutePosition().getCenter());
        // The manual is a blocking screen, so this call comes back only once it is closed; the
        // passes and the page are noted by the context meanwhile.
        drain();
        EXPECT_GT(context.passes, 0) << "no manual";
        // At pass 51 the context hides the window by force, so a count of at most 50 means that
        // the tap on Ok closed it.
        EXPECT_LE(context.passes, 50) << "the manual's Ok did not close it";
        EXPECT_EQ(context.shownPage, "Map3D.hti");
        EXPECT_FALSE(panels.isManualVisible());
        EXPECT_FALSE(view->helpButton->isVisible()) << "the buttons go with the tap";
        // The view goes while the context still has its panel manager; only then is the pointer
        // cleared, before the manager itself ends with the block.
        view.reset();
        context.panelManager = nullptr;
    }
    // The receiver is destroyed before the context and the device, which were declared earlier, so
    // both have to let go of it here.
    context.eventReceiver = nullptr;
    null.device->setEventReceiver(nullptr);
}

TEST_F(ViewFixture, OkStoresTheOptionsAndSaysSo) {
    Map3D& v = make();
    v.processEvent(click(v.settingsButton));
    // The boxes are changed only after the window is open, because opening it loads them from the
    // view and would undo earlier changes.
    v.terrainCheck->setChecked(false);
    v.standAloneCheck->setChecked(true);
    v.tunnelCheck->setChecked(false);
    EXPECT_FALSE(v.processEvent(click(v.okButton)));
    EXPECT_FALSE(v.optionsWindow->isVisible());
    EXPECT_FALSE(v.activeFilter.terrain);
    EXPECT_FALSE(v.storedFilter.terrain);
    EXPECT_TRUE(v.activeFilter.standAlone);
    EXPECT_FALSE(v.renderTunnel);
    EXPECT_FALSE(v.storedTunnel);
    EXPECT_EQ(v.terrainNode, nullptr);
    const PanelManager::MessageContent* message = panels->getMessage(&v);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, L"Changes successfully saved in \"Custom\" profile.");
    EXPECT_EQ(message->duration, 10000);
    IniFile preferences(app.context->getPath("data/preferences.ini"));
    // 0 is the profile number for which applyOptimizedSettings restores the stored values, so the
    // options just saved are also the ones selected.
    EXPECT_EQ(preferences.get("", "settings"), "0");
}

TEST_F(ViewFixture, ObstaclesRaiseTheClearanceAltitude) {
    Map3D& v = make();
    ObstructionElement obstacle;
    obstacle.altitudeMSL = 1000;
    double clearance = 100.0;
    v.renderChartElement(&obstacle, &clearance, 1);
    // The obstacle's altitude is in feet and the clearance in metres: 1000 ft are 304.8 m, and a
    // margin of 61 m makes 365.8. The clearance is only ever raised, so the 500 m below stay.
    EXPECT_NEAR(clearance, 365.8, 1e-9);
    clearance = 500.0;
    v.renderChartElement(&obstacle, &clearance, 1);
    EXPECT_DOUBLE_EQ(clearance, 500.0);
}

// A window across longitude 0 draws the leaves on both sides of it and none outside it: an
// obstacle in each leaf tells by the clearance whether its leaf was drawn.
TEST_F(ViewFixture, AWindowAcrossLongitudeZeroDrawsTheLeavesOnBothSides) {
    struct Leaves : NullChart {
        Leaves() {
            // The leaf west of the meridian is stored as 359.2 to 359.8, while the window gives
            // its west edge as -1. The two meet only if the comparison takes -1 and 359 as the
            // same longitude.
            const double boxes[3][2] = {{0.2, 0.8}, {359.2, 359.8}, {10.2, 10.8}};
            for (int i = 0; i < 3; ++i) {
                leaves[i] = std::make_unique<AreaLeaf>(ChartPosition{boxes[i][0], 47.8}, ChartPosition{boxes[i][1], 47.2}, 0);
                leaves[i]->elementIds.push_back(i);
                obstacles[i].altitudeMSL = 1000;
            }
        }
        // The chart keeps ownership and hands out plain pointers. Leaf i holds the single element
        // id i, so an obstacle can be reached through its own leaf only.
        IArea* getArea(int index) override { return index >= 0 && index < 3 ? leaves[index].get() : nullptr; }
        IChartElement* getChartElement(int id) override { return id >= 0 && id < 3 ? &obstacles[id] : nullptr; }
        std::unique_ptr<AreaLeaf> leaves[3];
        ObstructionElement obstacles[3];
    } chart;
    Map3D& v = make();
    v.chart = &chart;
    const auto drawn = [&](int leaf, ChartPosition northWest, ChartPosition southEast) {
        // The clearance starts at 0 and a drawn obstacle of 1000 ft raises it to 365.8, so a value
        // above 0 means that the leaf was drawn.
        double clearance = 0.0;
        v.renderMapElements(leaf, &clearance, northWest, southEast);
        return clearance > 0.0;
    };
    const ChartPosition nw{-1.0, 48.0}, se{1.0, 47.0};
    EXPECT_TRUE(drawn(0, nw, se)) << "east of 0";
    EXPECT_TRUE(drawn(1, nw, se)) << "west of 0";
    EXPECT_FALSE(drawn(2, nw, se)) << "outside the window";
    // A window that does not cross 0 draws only what it covers.
    EXPECT_TRUE(drawn(2, {10.0, 48.0}, {11.0, 47.0}));
    EXPECT_FALSE(drawn(0, {10.0, 48.0}, {11.0, 47.0}));
    // The chart is local to this test while the fixture's view lives on until teardown, so the
    // pointer is taken back.
    v.chart = nullptr;
}

// A whole frame without sensors on the null device; the buttons go after 5000 ms untouched.
TEST_F(ViewFixture, FramesHideTheButtonsAfterFiveSecondsUntouched) {
    // Time moves only through advanceMilliSecs, so the limit can be tried to the exact
    // millisecond: 5000 keeps the buttons, 5001 hides them.
    ManualClock clock;
    ScopedClock installed(clock);
    Map3D& v = make();
    // With no camera active beforehand, the last check can tell whether render puts back what it
    // found or leaves its own camera active.
    app.device->getSceneManager()->setActiveCamera(nullptr);
    const irr::core::rect<int> panel(0, 0, 400, 300);
    v.render(panel);
    v.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 150, true));
    ASSERT_TRUE(v.buttonsShown);
    clock.advanceMilliSecs(5000);
    v.render(panel);
    EXPECT_TRUE(v.buttonsShown) << "5000 ms is not yet more than 5000";
    clock.advanceMilliSecs(1);
    v.render(panel);
    EXPECT_FALSE(v.buttonsShown);
    EXPECT_FALSE(v.zoomInButton->isVisible());
    EXPECT_FALSE(v.skyNode->isVisible()) << "nodes hidden after the frame";
    EXPECT_TRUE(v.sortedLabels.empty());
    EXPECT_EQ(app.device->getSceneManager()->getActiveCamera(), nullptr) << "the previous camera back";
}

// A procedure with a given course.
struct CourseProcedure : NullProcedure {
    // courseList is an inherited member, which a constructor's initialiser list cannot set, so it
    // is filled in the body.
    explicit CourseProcedure(CourseList list) : NullProcedure(nullptr) { courseList = std::move(list); }
};

TEST_F(ViewFixture, GatesAroundTheNearestSegmentAndAtTheRoutesEnd) {
    Map3D& v = make();
    irr::scene::ISceneManager* scene = app.device->getSceneManager();
    v.gateNode = scene->addCubeSceneNode(1.f);
    // The same node is drawn once for each gate at a different place, so only the record of the
    // draws keeps all the positions.
    v.recordDrawnNodes = true;
    v.position = ChartPosition{10.0, 50.0};
    v.altitude = 500.0;
    // a, b and c lie 2.5 km apart northwards; the aircraft stands on b-c, 1.5 km past b.
    const double metre = 1.0 / 111194.940345393;
    CourseElement a, b, c;
    b.position = {10.0, 50.0 - 1500.0 * metre};
    a.position = {10.0, b.position.latitude - 2500.0 * metre};
    c.position = {10.0, 50.0 + 1000.0 * metre};
    for (CourseElement* e : {&a, &b, &c}) e->altitude = 500.0;
    CourseProcedure procedure({a, b, c});
    v.renderProcedure(&procedure);
    EXPECT_EQ(v.gateNode->getScale(), irr::core::vector3df(33.f, 33.f, 66.f));
    // Forward from the next whole spacing (2000 m along b-c), the gate on the route's end, back
    // from 1000 m to b, the final gate on c, then b-a backwards from b.
    const float expected[] = {500.f, 1000.f, -500.f, -1500.f, 1000.f, -1500.f, -2500.f, -3500.f};
    // Seen from the aircraft, a lies at -4000 m, b at -1500 and c at +1000. On b-c the aircraft is
    // at 1500, so the gates ahead are at 2000 (+500) and, cut off at the end, 2500 (+1000); those
    // behind are at 1000 (-500) and 0 (-1500). On b-a they are at 0, 1000 and 2000 m from b; 3000
    // would pass a. Gates on b and c therefore appear twice.
    ASSERT_EQ(v.drawnNodes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(v.drawnNodes[i].position.Z, expected[i], 2.f) << i;
        EXPECT_NEAR(v.drawnNodes[i].position.X, 0.f, 1.f) << i;
    }
    // Y is the altitude itself, while Z (north) and X (east) are metres from the aircraft.
    EXPECT_NEAR(v.drawnNodes[0].position.Y, 500.f, 0.5f);
    // remove() takes the node out of the scene that owns it, so the view's pointer is cleared
    // before the view is destroyed.
    v.gateNode->remove();
    v.gateNode = nullptr;
}

}  // namespace map3dviewtest
