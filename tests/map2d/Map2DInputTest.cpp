// The map's pointer and touch input, fed with synthetic events on the null device and a manual
// clock: panning, taps against drags, the double-tap recentre, the zoom widget and its limits,
// the compass, lock and centre buttons, the long-tap candidate, the selection list's scrolling and
// the two-finger pinch; then the panel events ("gotoPos", "zoom"), page changes and the usage
// profiles.
#include <gtest/gtest.h>

#include <IGUIEnvironment.h>
#include <IGUIWindow.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "MapTestContext.h"
#include "TestPaths.h"
#include "common/IrrCompat.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"

namespace {

irr::SEvent inputMouse(irr::EMOUSE_INPUT_EVENT type, int x, int y, bool leftHeld) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = type;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.ButtonStates = leftHeld ? irr::EMBSM_LEFT : 0;
    return event;
}

irrcompat::STouchInput inputTouch(int id, irrcompat::ETOUCH_INPUT_EVENT kind, int x, int y) {
    irrcompat::STouchInput touch;
    touch.ID = id;
    touch.Event = kind;
    touch.X = x;
    touch.Y = y;
    return touch;
}

// The screen is 1280 x 720 (screen size 960); the map panel lies at (100, 50), 800 x 600.
struct InputMap : ::testing::Test {
    InputMap() {
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        panels = std::make_unique<PanelManager>(app.context.get());
        app.context->panelManager = panels.get();
        map = std::make_unique<Map2D>(app.context.get());
        map->panelManager = panels.get();
        map->guiEnvironment = app.device->getGUIEnvironment();
        // The tolerances the constructor derives from the screen size.
        map->tapTolerance = 0.01 * screenSize;
        map->longTapTolerance2 = (0.02 * screenSize) * (0.02 * screenSize);
        map->pinchPanThreshold2 = (0.1 * screenSize) * (0.1 * screenSize);
        map->viewportX = 100;
        map->viewportY = 50;
        map->viewportWidth = 800;
        map->viewportHeight = 600;
        map->calculateResolutionParameters();
        map->calculateViewPortParameters();
        map->currentDegAreaOverScreenArea = 10.0;  // a refresh delay of 0.25 s
    }
    ~InputMap() override {
        map.reset();
        app.context->panelManager = nullptr;
        panels.reset();
    }

    bool send(irr::EMOUSE_INPUT_EVENT type, int x, int y, bool leftHeld) {
        return map->processEvent(inputMouse(type, x, y, leftHeld));
    }
    void press(int x, int y) { send(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y, true); }
    void moveTo(int x, int y, bool held = true) { send(irr::EMIE_MOUSE_MOVED, x, y, held); }
    void release(int x, int y) { send(irr::EMIE_LMOUSE_LEFT_UP, x, y, false); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    void touch(int id, irrcompat::ETOUCH_INPUT_EVENT kind, int x, int y) {
        map->processTouchEvent(inputTouch(id, kind, x, y));
    }

    const double screenSize = std::sqrt(1280.0 * 720.0);
    ManualClock clock{5000000};  // 5 s after the program start
    ScopedClock clockScope{clock};
    MapTestApp app;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<Map2D> map;
};

}  // namespace

TEST_F(InputMap, DraggingPansByTheFullMovement) {
    const double lonSpan = map->lonSpan;
    const double latSpan = map->latSpan;
    press(500, 350);
    EXPECT_EQ(map->viewMode, Map2D::DRAGGING);  // IDLE -> INTERACTIVE -> DRAGGING in one press
    EXPECT_EQ(map->savedMode, Map2D::IDLE);
    clock.advanceSecs(0.1);
    moveTo(400, 300);
    // While the button is held the map follows through the live offset only.
    EXPECT_NEAR(map->liveDragOffset.longitude, 100.0 / 800 * lonSpan, 1e-12);
    EXPECT_NEAR(map->liveDragOffset.latitude, -50.0 / 600 * latSpan, 1e-12);
    EXPECT_EQ(map->panOffset.longitude, 0.0);
    EXPECT_NEAR(map->mouseSpeed.X, -1000.0, 1e-6);
    EXPECT_NEAR(map->mouseSpeed.Y, -500.0, 1e-6);
    EXPECT_EQ(map->lastDragPos, irr::core::vector2d<int>(300, 250));
    EXPECT_NEAR(map->nextRestartTime, 5.1 + 0.25, 1e-9);

    clock.advanceSecs(0.5);
    release(400, 300);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    EXPECT_NEAR(map->panOffset.longitude, 100.0 / 800 * lonSpan, 1e-12);
    EXPECT_NEAR(map->panOffset.latitude, -50.0 / 600 * latSpan, 1e-12);
    EXPECT_EQ(map->liveDragOffset.longitude, 0.0);
    EXPECT_EQ(map->releaseOffset.latitude, map->panOffset.latitude);
    EXPECT_TRUE(map->tapArmed);
    EXPECT_FALSE(map->recentreActive);
    EXPECT_EQ(map->lastDragPos, irr::core::vector2d<int>(-1, -1));

    // A move without the button held ends a drag too.
    press(500, 350);
    ASSERT_EQ(map->viewMode, Map2D::DRAGGING);
    moveTo(510, 350, false);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
}

TEST_F(InputMap, TapAgainstDrag) {
    // 0.015 x the panel height is 9 pixels; a tap also takes less than a second.
    struct Case {
        int dx;
        double secs;
        bool tap;
    };
    for (const Case& c : {Case{0, 0.2, true}, Case{9, 0.2, true}, Case{10, 0.2, false}, Case{0, 1.0, false},
                          Case{0, 0.99, true}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " px in " << c.secs << " s");
        map->viewMode = Map2D::INTERACTIVE;
        map->panOffset = ChartPosition();
        map->recentreActive = false;
        map->tapArmed = true;  // a tap now recentres, a drag pans
        press(500, 350);
        clock.advanceSecs(c.secs);
        release(500 + c.dx, 350);
        EXPECT_EQ(map->recentreActive, c.tap);
        EXPECT_NEAR(map->panOffset.longitude, c.tap ? 0.0 : -c.dx / 800.0 * map->lonSpan, 1e-12);
        EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
        EXPECT_TRUE(map->tapArmed);
    }
}

TEST_F(InputMap, SecondTapRecentresOnTheTappedPoint) {
    map->tapArmed = true;  // left over from an earlier interaction: the press from IDLE clears it
    click(700, 200);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    EXPECT_FALSE(map->recentreActive);
    EXPECT_TRUE(map->tapArmed);

    // Panel point (600, 150): the chart position under it becomes the view centre.
    const ChartPosition target = map->calcChartPositionFromScreenCoordinates({600.f, 150.f}, false);
    clock.advanceSecs(0.3);
    click(700, 200);
    ASSERT_TRUE(map->recentreActive);
    EXPECT_NEAR(map->recentreStart, 5.3, 1e-9);
    EXPECT_EQ(map->recentreFrom.longitude, 0.0);
    EXPECT_NEAR(map->aircraftPosition.longitude + map->recentreTo.longitude, target.longitude, 1e-9);
    EXPECT_NEAR(map->aircraftPosition.latitude + map->recentreTo.latitude, target.latitude, 1e-9);
    EXPECT_EQ(map->panOffset.longitude, 0.0);  // the frame animates it
}

TEST_F(InputMap, ZoomWidgetTapsAndDrags) {
    // The widget at the panel's right edge: 60 pixels wide, the panel's height.
    map->zoomWidgetRect = irr::core::rect<int>(840, 50, 900, 650);
    const double z0 = map->zoom;
    struct Case {
        int y;
        double factor;
    };
    // Upper square, lower square, between the two.
    for (const Case& c : {Case{60, 1.5}, Case{640, 2.0 / 3.0}, Case{350, 1.0}}) {
        SCOPED_TRACE(c.y);
        map->zoom = z0;
        map->redrawRequested = false;
        click(870, c.y);
        EXPECT_NEAR(map->zoom, z0 * c.factor, 1e-12);
        EXPECT_TRUE(map->redrawRequested);  // the release asks for a redraw either way
        EXPECT_FALSE(map->zoomDragActive);
        EXPECT_EQ(map->viewMode, Map2D::IDLE);  // the widget is no map press
    }

    // A press that moved by the tap tolerance (9.6 px) is a drag, not a tap.
    map->zoom = z0;
    press(870, 60);
    moveTo(870, 70);
    const double dragged = z0 * std::exp(10 * -std::log(7.5) / 600);
    EXPECT_NEAR(map->zoom, dragged, 1e-12);
    release(870, 60);
    EXPECT_NEAR(map->zoom, dragged, 1e-12);

    // Dragging up over the whole panel height zooms in 7.5-fold.
    map->zoom = z0;
    press(870, 640);
    EXPECT_TRUE(map->zoomDragActive);
    moveTo(870, 40);
    EXPECT_NEAR(map->zoom / z0, 7.5, 1e-9);
    release(870, 40);
    EXPECT_FALSE(map->zoomDragActive);
}

TEST_F(InputMap, ZoomStepsBeyondTheLimitsAreRefusedWhole) {
    map->zoomWidgetRect = irr::core::rect<int>(840, 50, 900, 650);
    struct Case {
        double zoom;
        int y;  // 60 in, 640 out
        bool accepted;
    };
    // 0.84 x 1.5 = 1.26 and 0.00187 x 2/3 = 0.0012467 lie just beyond the limits.
    for (const Case& c : {Case{0.8, 60, true}, Case{0.84, 60, false}, Case{1.25, 60, false}, Case{0.0019, 640, true},
                          Case{0.00187, 640, false}}) {
        SCOPED_TRACE(c.zoom);
        map->zoom = c.zoom;
        map->calculateResolutionParameters();
        const double latSpan = map->latSpan;
        map->lastInteractionMs = 0;
        map->nextRestartTime = 0.0;
        map->modifyZoom(c.y == 60 ? 1.5 : 2.0 / 3.0, true, true);
        EXPECT_EQ(map->zoom, c.accepted ? c.zoom * (c.y == 60 ? 1.5 : 2.0 / 3.0) : c.zoom);
        EXPECT_EQ(map->latSpan == latSpan, !c.accepted);
        EXPECT_EQ(map->lastInteractionMs != 0, c.accepted);
        EXPECT_EQ(map->nextRestartTime != 0.0, c.accepted);
    }
}

TEST_F(InputMap, CompassTogglesTrackUpAndTheLockIsKeptThere) {
    map->compassRect = irr::core::rect<int>(0, 540, 60, 600);  // panel-relative, as the frame lays it out
    map->lockRect = irr::core::rect<int>(0, 480, 60, 540);
    map->viewMode = Map2D::INTERACTIVE;
    map->panOffset = ChartPosition{0.1, 0.2};
    map->liveDragOffset = ChartPosition{0.01, 0.0};
    map->selectedRow = 3;

    release(130, 620);  // a release that did not start on the compass does nothing
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    click(130, 620);
    EXPECT_EQ(map->viewMode, Map2D::TRACK_UP);
    EXPECT_EQ(map->panOffset.longitude, 0.0);
    EXPECT_EQ(map->panOffset.latitude, 0.0);
    EXPECT_EQ(map->liveDragOffset.longitude, 0.0);
    EXPECT_EQ(map->selectedRow, 0u);
    EXPECT_FALSE(map->compassPressed);

    // The lock does not toggle in track-up mode; presses start no drag there.
    click(130, 560);
    EXPECT_FALSE(panels->isAccidentalChangeLocked());
    press(500, 350);
    EXPECT_EQ(map->viewMode, Map2D::TRACK_UP);
    EXPECT_TRUE(map->longTapCandidate);
    release(500, 350);

    click(130, 620);
    EXPECT_EQ(map->viewMode, Map2D::IDLE);
}

TEST_F(InputMap, LockButtonTogglesProcedureDragging) {
    map->lockRect = irr::core::rect<int>(0, 480, 60, 540);
    click(100, 530);  // the corner: both edges count
    EXPECT_TRUE(panels->isAccidentalChangeLocked());
    ASSERT_NE(panels->getMessage(map.get()), nullptr);
    EXPECT_EQ(panels->getMessage(map.get())->text, L"Leg/Procedure dragging disabled");
    EXPECT_EQ(panels->getMessage(map.get())->duration, 1000);
    EXPECT_EQ(panels->getMessage(map.get())->colour, IScreenServices::GREY);
    click(160, 590);
    EXPECT_FALSE(panels->isAccidentalChangeLocked());
    EXPECT_EQ(panels->getMessage(map.get())->text, L"Leg/Procedure dragging enabled");
    EXPECT_EQ(map->viewMode, Map2D::IDLE);
}

TEST_F(InputMap, CentreButtonRecentresAfterPans) {
    map->centreRect = irr::core::rect<int>(0, 420, 60, 480);
    // A pan along one axis: the offset goes at once (the frame shows the button for it too).
    map->panOffset = ChartPosition{0.3, 0.0};
    click(130, 500);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    EXPECT_FALSE(map->recentreActive);
    EXPECT_EQ(map->panOffset.longitude, 0.0);

    // A pan along both: animated back from where it is.
    map->panOffset = ChartPosition{0.3, -0.2};
    map->mouseSpeed.set(50.0, 50.0);
    click(130, 500);
    ASSERT_TRUE(map->recentreActive);
    EXPECT_EQ(map->recentreFrom.longitude, 0.3);
    EXPECT_EQ(map->recentreFrom.latitude, -0.2);
    EXPECT_EQ(map->recentreTo.longitude, 0.0);
    EXPECT_EQ(map->mouseSpeed.X, 0.0);
    EXPECT_FALSE(map->centrePressed);
}

TEST_F(InputMap, LongTapCandidateFollowsThePress) {
    press(500, 350);
    ASSERT_TRUE(map->longTapCandidate);
    EXPECT_EQ(map->longTapPos, irr::core::vector2d<int>(500, 350));
    EXPECT_NEAR(map->longTapTime, 5.0, 1e-9);
    // The tolerance is 0.02 x 960 = 19.2 pixels.
    moveTo(519, 350);
    EXPECT_TRUE(map->longTapCandidate);
    moveTo(520, 350);
    EXPECT_FALSE(map->longTapCandidate);

    press(500, 350);
    clock.advanceSecs(1.5);
    EXPECT_TRUE(map->longTapCandidate);  // the frame fires it after a second
    release(500, 350);
    EXPECT_FALSE(map->longTapCandidate);

    // Presses outside the panel start none.
    press(950, 350);
    EXPECT_FALSE(map->longTapCandidate);
}

TEST_F(InputMap, SelectionListPicksAndScrollsItsRows) {
    map->viewMode = Map2D::INTERACTIVE;
    map->selectionIds = {11, 22, 33};
    map->selectionPriority = 5;
    map->listRowRects = {irr::core::rect<int>(700, 100, 830, 140), irr::core::rect<int>(700, 145, 830, 185),
                         irr::core::rect<int>(700, 190, 830, 230)};
    click(750, 160);
    EXPECT_EQ(map->selectedRow, 1u);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);  // a press on the list drags no map
    EXPECT_FALSE(map->longTapCandidate);
    map->selectionIndex = 1;  // as the next frame sets it
    moveTo(500, 300, false);
    EXPECT_EQ(map->listSelectedId, 22);

    // More than 0.02 x 720 = 14.4 pixels up or down scrolls instead of choosing.
    press(750, 120);
    moveTo(750, 134);
    EXPECT_EQ(map->listScrollState, 1);
    moveTo(750, 135);
    EXPECT_EQ(map->listScrollState, 2);
    moveTo(750, 170);
    EXPECT_EQ(map->listScrollOffset, 0);  // never below the unscrolled place
    moveTo(750, 60);
    EXPECT_EQ(map->listScrollOffset, -60);
    release(750, 60);
    EXPECT_EQ(map->listScrollState, 0);
    EXPECT_EQ(map->selectedRow, 1u);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    EXPECT_EQ(map->panOffset.longitude, 0.0);

    // Another element highlighted: the offset belongs to the old one and goes.
    map->selectionIndex = 2;
    moveTo(500, 300, false);
    EXPECT_EQ(map->listScrollOffset, 0);
    EXPECT_EQ(map->listSelectedId, 33);
}

TEST_F(InputMap, PinchZoomsThenPansAboveTheThreshold) {
    using irrcompat::ETIE_LEFT_UP;
    using irrcompat::ETIE_MOVED;
    using irrcompat::ETIE_PRESSED_DOWN;
    const double z0 = map->zoom;
    const double lonSpan0 = map->lonSpan;
    touch(2, ETIE_PRESSED_DOWN, 400, 300);  // a third finger is ignored
    touch(0, ETIE_PRESSED_DOWN, 950, 300);  // outside the panel
    EXPECT_FALSE(map->touchDown[0]);
    touch(0, ETIE_PRESSED_DOWN, 400, 300);
    EXPECT_TRUE(map->mouseAccepted);
    touch(1, ETIE_PRESSED_DOWN, 600, 300);
    EXPECT_FALSE(map->mouseAccepted);
    EXPECT_EQ(map->pinchCentre, irr::core::vector2d<int>(500, 300));
    EXPECT_EQ(map->pinchStartDistance, 200.0);

    // Fingers spreading to twice the distance zoom by 1.5; the centre moved 50 px: no pan yet.
    touch(1, ETIE_MOVED, 700, 300);
    touch(0, ETIE_MOVED, 300, 300);
    EXPECT_NEAR(map->zoom, 1.5 * z0, 1e-12);
    EXPECT_FALSE(map->pinchPanning);
    EXPECT_EQ(map->liveDragOffset.longitude, 0.0);

    // The centre 100 px away (beyond 96): panning starts and the pinch centre jumps halfway.
    touch(1, ETIE_MOVED, 900, 300);
    EXPECT_TRUE(map->pinchPanning);
    EXPECT_EQ(map->pinchCentre, irr::core::vector2d<int>(550, 300));
    EXPECT_EQ(map->liveDragOffset.longitude, 0.0);
    touch(0, ETIE_MOVED, 400, 300);  // centre (650, 300): 100 px east of the pinch centre
    EXPECT_NEAR(map->liveDragOffset.longitude, -100.0 / 800 * map->lonSpan, 1e-12);
    EXPECT_LT(map->lonSpan, lonSpan0);

    // The mouse is ignored while two fingers touch.
    press(500, 350);
    EXPECT_EQ(map->viewMode, Map2D::IDLE);

    const double live = map->liveDragOffset.longitude;
    touch(0, ETIE_LEFT_UP, 400, 300);
    EXPECT_EQ(map->panOffset.longitude, live);
    EXPECT_EQ(map->liveDragOffset.longitude, 0.0);
    EXPECT_FALSE(map->pinchPanning);
    EXPECT_TRUE(map->redrawRequested);
    EXPECT_FALSE(map->mouseAccepted);  // one finger still down
    touch(1, ETIE_LEFT_UP, 900, 300);
    EXPECT_TRUE(map->mouseAccepted);
    EXPECT_TRUE(map->tapArmed);  // a lone finger's lift
}

TEST_F(InputMap, GotoPosCentresTheRequestedPosition) {
    map->aircraftPosition = ChartPosition{9.1, 48.52};
    map->processPanelEvent("gotoPos", {{"longitude", "8.5"}, {"latitude", "47.25"}});
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);
    // West of the aircraft: the offset is taken in [0, 360).
    EXPECT_NEAR(map->panOffset.longitude, 359.4, 1e-9);
    EXPECT_NEAR(map->panOffset.latitude, 47.25 - 48.52, 1e-9);
    map->calculateResolutionParameters();
    map->calculateViewPortParameters();
    const ChartPosition centre = map->calcChartPositionFromScreenCoordinates({400.f, 300.f}, false);
    EXPECT_NEAR(centre.longitude, 8.5, 1e-9);
    EXPECT_NEAR(centre.latitude, 47.25, 1e-9);
    ASSERT_NE(panels->getInterestingPoint(), nullptr);
    EXPECT_EQ(panels->getInterestingPoint()->longitude, 8.5);

    // A text that is no number reads as 0; a missing parameter or track-up mode ignores the event.
    map->processPanelEvent("gotoPos", {{"longitude", "east"}, {"latitude", "10"}});
    EXPECT_NEAR(map->panOffset.longitude, Angle0to360(-9.1), 1e-9);
    map->processPanelEvent("gotoPos", {{"longitude", "1"}});
    EXPECT_NEAR(map->panOffset.latitude, 10 - 48.52, 1e-9);
    map->viewMode = Map2D::TRACK_UP;
    map->processPanelEvent("gotoPos", {{"longitude", "1"}, {"latitude", "2"}});
    EXPECT_NEAR(map->panOffset.latitude, 10 - 48.52, 1e-9);
}

TEST_F(InputMap, ZoomEventsStepUnlessAWindowIsOpen) {
    const double z0 = map->zoom;
    map->processPanelEvent("zoom", {{"increment", "1"}});
    EXPECT_NEAR(map->zoom, 1.5 * z0, 1e-12);
    map->processPanelEvent("zoom", {{"increment", "2"}});  // only "1" zooms in
    EXPECT_NEAR(map->zoom, z0, 1e-12);
    map->processPanelEvent("zoom", {});
    EXPECT_NEAR(map->zoom, z0, 1e-12);

    // A visible window anywhere in the GUI, even nested, keeps the map as it is.
    irr::gui::IGUIEnvironment* gui = app.device->getGUIEnvironment();
    irr::gui::IGUIElement* pane = gui->addStaticText(L"", irr::core::rect<int>(0, 0, 10, 10));
    irr::gui::IGUIWindow* window = gui->addWindow(irr::core::rect<int>(0, 0, 100, 100), false, L"", pane);
    map->processPanelEvent("zoom", {{"increment", "0"}});
    EXPECT_NEAR(map->zoom, z0, 1e-12);
    window->setVisible(false);
    map->processPanelEvent("zoom", {{"increment", "0"}});
    EXPECT_NEAR(map->zoom, z0 * 2.0 / 3.0, 1e-12);
    pane->remove();
}

TEST_F(InputMap, PageChangesHideTheMapsGuiButNotTheCreationWindow) {
    irr::gui::IGUIEnvironment* gui = app.device->getGUIEnvironment();
    if (map->menuButton == nullptr) map->menuButton = gui->addButton(irr::core::rect<int>(0, 0, 10, 10));
    if (map->optionsWindow == nullptr) map->optionsWindow = gui->addWindow(irr::core::rect<int>(0, 0, 50, 50));
    if (map->createWindow == nullptr) map->createWindow = gui->addWindow(irr::core::rect<int>(0, 0, 50, 50));
    map->menuButton->setVisible(true);
    map->optionsWindow->setVisible(true);
    map->createWindow->setVisible(true);
    map->viewMode = Map2D::DRAGGING;
    map->menuOpen = true;
    map->mouseSpeed.set(10.0, 10.0);
    map->selectedRow = 2;
    map->OnPageChange();
    EXPECT_EQ(map->viewMode, Map2D::IDLE);
    EXPECT_EQ(map->mouseSpeed.X, 0.0);
    EXPECT_EQ(map->selectedRow, 0u);
    EXPECT_TRUE(map->redrawRequested);
    EXPECT_FALSE(map->menuButton->isVisible());
    EXPECT_FALSE(map->optionsWindow->isVisible());
    EXPECT_TRUE(map->createWindow->isVisible());
    EXPECT_TRUE(map->menuOpen);
    // Track-up stays track-up.
    map->viewMode = Map2D::TRACK_UP;
    map->OnHideGUI();
    EXPECT_EQ(map->viewMode, Map2D::TRACK_UP);
}

TEST_F(InputMap, UsageProfilesAndTheUsersOwnOptions) {
    Map2D::MapOptions own;
    own.coastlines = true;
    own.lowObstacles = true;
    own.airspaces = false;
    map->savedOptions = map->options = own;
    map->bgType = 1;

    map->applyOptimizedSettings(IPanel::IFR);
    // The low IFR column of the profile table, in the options' order.
    const bool lowIFR[24] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    bool shown[24];
    static_assert(sizeof(Map2D::MapOptions) == sizeof(shown), "24 flags");
    std::memcpy(shown, &map->options, sizeof(shown));
    for (int i = 0; i < 24; ++i) EXPECT_EQ(shown[i], lowIFR[i]) << "option " << i;
    EXPECT_EQ(map->bgType, 1);  // style 0 keeps the background
    EXPECT_TRUE(map->redrawRequested);

    map->applyOptimizedSettings(IPanel::DEFAULT);
    EXPECT_EQ(std::memcmp(&map->options, &own, sizeof(own)), 0);

    // Under style 2 every profile but the user's own picks the automatic background, also one
    // outside the table, which changes no flag.
    app.context->setStyle2D(static_cast<ChartStyle::Style2D>(2));
    map->applyOptimizedSettings(static_cast<IPanel::OptimizedSettings>(7));
    EXPECT_EQ(map->bgType, 4);
    EXPECT_EQ(std::memcmp(&map->options, &own, sizeof(own)), 0);
    map->bgType = 1;
    map->applyOptimizedSettings(IPanel::DEFAULT);
    EXPECT_EQ(map->bgType, 1);
}
