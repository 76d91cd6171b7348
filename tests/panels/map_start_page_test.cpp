// The default run (the demo seed) starts on the page of the full-screen moving map, and that map
// follows the replayed flight; in a real OpenGL window the map drawn from what its render target
// holds looks as drawn whole; the map's settings form.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "DemoRun.h"
#include "EngineInput.h"
#include "GLTestWindow.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/Heading_Data.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DFactory.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "tools/seed/DemoReplaySeed.h"

TEST(MapStartPage, TheDemoRunStartsOnTheFullScreenMapWhichFollowsTheReplay) {
    TempDir app;
    NullDevice null;
    // As in the default run, the demo seed chooses the preferences.
    std::unique_ptr<AppContext> context = startDemoRun(null.device, app, false, true);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->getCurrentPage(), 3);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr) << "no map on the start page";
    EXPECT_TRUE(map->options.coastlines);
    EXPECT_TRUE(map->options.airways);
    EXPECT_TRUE(map->options.lowIFR);
    EXPECT_EQ(map->factory, panels->getPanelFactories()[2]);

    // The element-creation window offers every element kind once, the waypoint first.
    ASSERT_NE(map->elementTypeCombo, nullptr);
    ASSERT_EQ(map->elementTypeCombo->getItemCount(), 10u);
    EXPECT_EQ(map->elementTypeCombo->getItemData(0), static_cast<irr::u32>(IChartElement::WAYPOINT));
    std::set<irr::u32> kinds;
    for (irr::u32 i = 0; i < 10; ++i) kinds.insert(map->elementTypeCombo->getItemData(i));
    EXPECT_EQ(kinds.size(), 10u);

    // A few frames of the replay: the map stands where the recording flies.
    ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::POSITION);
    ASSERT_NE(sensor, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        context->sensorManager->Update();
        panels->Render();
        if (context->sensorManager->hasCurrentData(ISensorData::POSITION)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(context->sensorManager->hasCurrentData(ISensorData::POSITION));
    panels->Render();
    const auto* fix = static_cast<Position_Data*>(sensor->getData(ISensorData::POSITION));
    ASSERT_NE(fix, nullptr);
    EXPECT_DOUBLE_EQ(map->aircraftPosition.longitude, fix->longitude);
    EXPECT_DOUBLE_EQ(map->aircraftPosition.latitude, fix->latitude);
    EXPECT_FALSE(map->aircraftPosition.longitude == 9.1 && map->aircraftPosition.latitude == 48.52);
    // The layout's map draws its ten-mile nose and says so to the other panels.
    EXPECT_GT(panels->getMapNoseLength(), 0.0);
    EXPECT_GT(map->viewportWidth, 0);
    context.reset();
}

// The start page's map in a real window, over the replayed flight's airports. Its render target
// is drawn only inside the parts that hold anything: the page looks exactly as with the target
// drawn whole. And the chart pass leaves the drawer's filtering as it found it, so the images
// drawn after the map (and on every other page) are filtered as the drawer says.
TEST(MapStartPage, TheGridDrawnWhereItHoldsAnythingLooksAsDrawnWhole) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    ASSERT_NE(panels, nullptr);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr);
    Drawer2D* drawer = context->getDrawer();
    ASSERT_NE(drawer, nullptr);
    const int anisotropy = drawer->getMaterial().TextureLayer[0].AnisotropicFilter;

    irr::video::IVideoDriver* driver = win.driver();
    auto frame = [&](bool read) {
        std::vector<irr::u32> pixels;
        driver->beginScene(true, true, irr::video::SColor(0xff000000));
        panels->Render();
        if (read) pixels = win.backBuffer();
        driver->endScene();
        return pixels;
    };
    // The replay's position and track, then frames until the chart pass is done and its labels are placed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // A track other than north, so that track-up mode turns the map.
    auto located = [&] {
        ISensor* heading = context->sensorManager->getDefaultSensor(ISensorData::HEADING);
        const auto* track =
            heading != nullptr ? static_cast<Heading_Data*>(heading->getData(ISensorData::HEADING)) : nullptr;
        return context->sensorManager->hasCurrentData(ISensorData::POSITION) && track != nullptr &&
               std::fabs(track->heading) > 1.0;
    };
    while (!located() && std::chrono::steady_clock::now() < until) {
        context->sensorManager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(located());
    auto settled = [&] { return mapDrawnAndLabelled(*map); };
    // North up as the demo starts, then turned with the replayed track (one box around the parts).
    for (const Map2D::ViewMode mode : {Map2D::IDLE, Map2D::TRACK_UP}) {
        SCOPED_TRACE(static_cast<int>(mode));
        map->viewMode = map->savedMode = mode;
        map->redrawRequested = true;
        do {
            frame(false);
        } while (!settled() && std::chrono::steady_clock::now() < until);
        ASSERT_TRUE(settled());
        frame(false);
        EXPECT_EQ(drawer->getMaterial().TextureLayer[0].AnisotropicFilter, anisotropy);
        if (mode == Map2D::TRACK_UP) {
            EXPECT_NE(map->topTrack, 0.0);
        }

        // The target holds the airports near the flight, a small part of it.
        ASSERT_EQ(map->rttCoverage.size(), 1u);
        ASSERT_EQ(map->rttCoverage[0].size(), 1u);
        const RTTCoverage& coverage = map->rttCoverage[0][0];
        ASSERT_TRUE(coverage.measured);
        ASSERT_FALSE(coverage.parts.empty());
        long covered = 0;
        for (const irr::core::rect<int>& part : coverage.parts) covered += part.getArea();
        EXPECT_LT(covered, map->rttSize * map->rttSize / 4);

        const std::vector<irr::u32> cut = frame(true);
        map->forgetCoverage();
        const std::vector<irr::u32> whole = frame(true);
        ASSERT_FALSE(cut.empty());
        ASSERT_EQ(cut.size(), whole.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < cut.size(); ++i) differing += cut[i] != whole[i];
        EXPECT_EQ(differing, 0u);
    }
    context.reset();
}

// The map's settings form on a section: confirmed, it adds the two sensor entries of a map
// panel; cancelled, it writes nothing.
TEST(MapSettingsForm, ConfirmingWritesTheSensorEntriesAndCancellingNothing) {
    HookedClock clock{100000 * 1000};
    ScopedClock scoped(clock);
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    IPanelFactory* factory = context.panelManager->getPanelFactories()[2];
    ASSERT_NE(dynamic_cast<Map2DFactory*>(factory), nullptr);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        bool clicked = false;
        clock.onSleep = [&] {
            if (!clicked) clicked = clickButton(context, ok ? "confirmation" : "cancellation");
        };
        EXPECT_EQ(factory->setup(&ini, "P7"), ok);
        clock.onSleep = nullptr;
        EXPECT_TRUE(clicked);
        EXPECT_EQ(ini.get("P7", "SensorCount"), ok ? "2" : "");
        EXPECT_EQ(ini.get("P7", "Sensor0"), ok ? "-1" : "");
        EXPECT_EQ(ini.get("P7", "Sensor1"), ok ? "-1" : "");
        // The form stores its thirty keys with their defaults.
        EXPECT_EQ(ini.get("P7", "airspacesBelow"), ok ? "9999" : "");
        EXPECT_EQ(ini.get("P7", "bgType"), ok ? "none" : "");
    }
}
