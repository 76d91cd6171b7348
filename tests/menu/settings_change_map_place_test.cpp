// The default run after its recording has ended: OK in the aircraft setup rebuilds every panel,
// and the full-screen moving map must come back over the flight, where it was, not at a place
// built into the program.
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
#include "fusion/ISensorData.h"
#include "gui/Skin.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

namespace settings_change_map_place_test {

using Clock = std::chrono::steady_clock;

ChartPosition viewCentre(const Map2D& map) {
    return ChartPosition{0.5 * (map.viewWest + map.viewEast), 0.5 * (map.viewNorth + map.viewSouth)};
}

// The program's frames on the null device.
struct Frames {
    AppContext& context;
    void frame() {
        context.sensorManager->Update();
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
};

TEST(SettingsChangeMapPlace, AfterTheRecordingEndedOkInTheAircraftSetupLeavesTheMapOverTheFlight) {
    NullDevice null;
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(null.device, app);
    ASSERT_NE(context, nullptr);
    SensorManager* sensors = context->sensorManager;
    Frames frames{*context};
    ASSERT_TRUE(frames.until([&] { return sensors->hasCurrentData(ISensorData::POSITION); }));
    frames.frame();

    // To the end of the recording, without the loop; the map stays over the flight.
    sensors->setPlaybackLoop(false);
    ASSERT_NE(sensors->getPrimarySeekableSensor(), nullptr);
    sensors->getPrimarySeekableSensor()->setPlayPosition(1.0f);
    ASSERT_TRUE(frames.until([&] { return !sensors->hasCurrentData(ISensorData::POSITION); }));
    frames.frame();
    Map2D* map = mapOnCurrentPage(context->panelManager);
    ASSERT_NE(map, nullptr);
    const ChartPosition before = viewCentre(*map);
    // The demo flight lies far from the program's built-in start (9.1 E, 48.52 N).
    ASSERT_GT(std::abs(before.latitude - 48.52), 0.5);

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
    context.reset();
}

}  // namespace settings_change_map_place_test
