// The default run after its recording has ended: OK in the aircraft setup rebuilds every panel,
// and the full-screen moving map and the 3D view must come back over the flight, where they
// were, not at a place built into the program.
#include <IGUIButton.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "DemoRun.h"
#include "EngineInput.h"
#include "WaitLimits.h"
#include "aircraft/AircraftManager.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "fusion/ISensorData.h"
#include "fusion/Position_Data.h"
#include "gui/Skin.h"
#include "map3d/Map3D.h"
#include "sensors/SensorManager.h"

namespace settings_change_map_place_test {

using Clock = std::chrono::steady_clock;

ChartPosition viewCentre(const Map2D& map) {
    return ChartPosition{0.5 * (map.viewWest + map.viewEast), 0.5 * (map.viewNorth + map.viewSouth)};
}

// The 3D view on the page shown, or null.
Map3D* viewOnCurrentPage(PanelManager* panels) {
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* view = dynamic_cast<Map3D*>(panel)) return view;
    return nullptr;
}

// The first page with a 3D view and no moving map (the full-screen 3D view), or -1.
int pageOfTheFullView(PanelManager* panels) {
    for (IPanel* panel : panels->getPanels()) {
        if (dynamic_cast<Map3D*>(panel) == nullptr) continue;
        const int page = panels->getPanelPage(panel);
        bool withMap = false;
        for (IPanel* other : panels->getPanels())
            withMap = withMap || (panels->getPanelPage(other) == page && dynamic_cast<Map2D*>(other) != nullptr);
        if (!withMap) return page;
    }
    return -1;
}

// The program's frames on the null device; they note the default sensors' last current position,
// altitude and heading, where the views must stay once the recording has ended.
struct Frames {
    explicit Frames(AppContext& context) : context(context) {}
    AppContext& context;
    ChartPosition position;
    double altitude = 0.0, heading = 0.0;
    bool positionSeen = false, altitudeSeen = false, headingSeen = false;

    void frame() {
        SensorManager* sensors = context.sensorManager;
        sensors->Update();
        if (sensors->hasCurrentData(ISensorData::POSITION)) {
            auto* p = static_cast<Position_Data*>(sensors->getDefaultSensor(ISensorData::POSITION)->getData(ISensorData::POSITION));
            position = ChartPosition{p->longitude, p->latitude};
            positionSeen = true;
        }
        if (sensors->hasCurrentData(ISensorData::ALTITUDE)) {
            altitude = static_cast<Altitude_Data*>(sensors->getDefaultSensor(ISensorData::ALTITUDE)->getData(ISensorData::ALTITUDE))->altitude;
            altitudeSeen = true;
        }
        if (sensors->hasCurrentData(ISensorData::HEADING)) {
            heading = static_cast<Heading_Data*>(sensors->getDefaultSensor(ISensorData::HEADING)->getData(ISensorData::HEADING))->heading;
            headingSeen = true;
        }
        irr::video::IVideoDriver* driver = context.device->getVideoDriver();
        driver->beginScene(true, true, context.skin->getBackgroundColor());
        context.panelManager->Render();
        driver->endScene();
    }
    template <class State>
    bool until(State state) {
        const auto limit = Clock::now() + waitlimits::kStart;
        while (!state() && Clock::now() < limit) frame();
        return state();
    }
    // To the page, and a frame of it.
    void show(int page) {
        PanelManager* panels = context.panelManager;
        for (int n = 0; n < panels->getPageCount() && panels->getCurrentPage() != page; ++n) panels->nextPage();
        frame();
    }
    // The full 3D view, shown: where it stands, at which height and heading, and that it shows
    // none of them as a reading.
    void expectTheViewAtTheLastKnownPlace(int page, const char* when) {
        show(page);
        Map3D* view = viewOnCurrentPage(context.panelManager);
        ASSERT_NE(view, nullptr) << when;
        EXPECT_NEAR(view->getPosition()->longitude, position.longitude, 1e-9) << when;
        EXPECT_NEAR(view->getPosition()->latitude, position.latitude, 1e-9) << when;
        EXPECT_EQ(*view->getAltitude(), altitude) << when;
        EXPECT_EQ(view->heading, heading) << when;
        EXPECT_FALSE(view->frame.positionCurrent) << when;
        EXPECT_FALSE(view->frame.altitudeCurrent) << when;
        EXPECT_FALSE(view->frame.trackCurrent) << when;
    }
};

TEST(SettingsChangeMapPlace, AfterTheRecordingEndedOkInTheAircraftSetupLeavesTheMapOverTheFlight) {
    NullDevice null;
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(null.device, app);
    ASSERT_NE(context, nullptr);
    SensorManager* sensors = context->sensorManager;
    Frames frames(*context);
    ASSERT_TRUE(frames.until([&] { return sensors->hasCurrentData(ISensorData::POSITION); }));
    frames.frame();
    const int mapPage = context->panelManager->getCurrentPage();
    const int viewPage = pageOfTheFullView(context->panelManager);
    ASSERT_GE(viewPage, 0);
    ASSERT_NE(viewPage, mapPage);

    // To the end of the recording, without the loop; the map stays over the flight.
    sensors->setPlaybackLoop(false);
    ASSERT_NE(sensors->getPrimarySeekableSensor(), nullptr);
    sensors->getPrimarySeekableSensor()->setPlayPosition(1.0f);
    ASSERT_TRUE(frames.until([&] {
        return !sensors->hasCurrentData(ISensorData::POSITION) && !sensors->hasCurrentData(ISensorData::ALTITUDE) &&
               !sensors->hasCurrentData(ISensorData::HEADING);
    }));
    frames.frame();
    ASSERT_TRUE(frames.positionSeen && frames.altitudeSeen && frames.headingSeen);
    Map2D* map = mapOnCurrentPage(context->panelManager);
    ASSERT_NE(map, nullptr);
    const ChartPosition before = viewCentre(*map);
    // The demo flight lies far from the program's built-in start (9.1 E, 48.52 N).
    ASSERT_GT(std::abs(before.latitude - 48.52), 0.5);
    ASSERT_GT(std::abs(frames.position.latitude - 48.52), 0.5);
    // The 3D view, not shown during the flight, shows where it ended.
    frames.expectTheViewAtTheLastKnownPlace(viewPage, "first shown after the end");
    frames.show(mapPage);

    AircraftManager* aircraft = context->aircraftManager;
    aircraft->setSetupVisible();
    irr::SEvent ok{};
    ok.EventType = irr::EET_GUI_EVENT;
    ok.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    ok.GUIEvent.Caller = aircraft->getOkButton();
    aircraft->processEvent(ok);
    ASSERT_FALSE(aircraft->isSetupVisible());

    frames.frame();
    map = mapOnCurrentPage(context->panelManager);
    ASSERT_NE(map, nullptr);
    const ChartPosition after = viewCentre(*map);
    EXPECT_NEAR(after.longitude, before.longitude, 1e-9);
    EXPECT_NEAR(after.latitude, before.latitude, 1e-9);
    frames.expectTheViewAtTheLastKnownPlace(viewPage, "made again by the OK");
    context.reset();
}

}  // namespace settings_change_map_place_test
