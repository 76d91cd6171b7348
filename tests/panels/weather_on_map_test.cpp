// Station weather in the default run, in a real OpenGL window: a METAR in the weather cache of an
// airport on the start page's map, from the FIS-B intake or filed directly, draws the station's
// symbol beside it, and the weather dialog
// shows the decoded summary of that airport. VANTORA_SCREENSHOT_DIR, when set, receives
// weather_dialog.png for a look.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DemoRun.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/timing.h"
#include "gui/AMLGUIElement.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"

namespace weather_on_map_test {

// Pixels inside the box (clipped to the picture) that differ between the two pictures.
int differingIn(const std::vector<irr::u32>& a, const std::vector<irr::u32>& b, int width, int height,
                irr::core::rect<int> box) {
    int count = 0;
    for (int y = std::max(0, box.UpperLeftCorner.Y); y < std::min(height, box.LowerRightCorner.Y); ++y)
        for (int x = std::max(0, box.UpperLeftCorner.X); x < std::min(width, box.LowerRightCorner.X); ++x)
            count += a[static_cast<size_t>(y * width + x)] != b[static_cast<size_t>(y * width + x)];
    return count;
}

TEST(WeatherOnMap, AStationsMetarDrawsItsSymbolAndTheDialogItsSummary) {
    constexpr int kWidth = 1280, kHeight = 720;
    GLTestWindow win(irr::core::dimension2d<irr::u32>(kWidth, kHeight));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    ASSERT_NE(panels, nullptr);
    FISDataManager* weather = panels->getFISDataManager();
    ASSERT_NE(weather, nullptr);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr);
    IChart* chart = panels->getChartContainer();
    ASSERT_NE(chart, nullptr);

    irr::video::IVideoDriver* driver = win.driver();
    auto frame = [&](bool read, bool gui = false) {
        std::vector<irr::u32> pixels;
        driver->beginScene(true, true, irr::video::SColor(0xff000000));
        panels->Render();
        if (gui) win.device()->getGUIEnvironment()->drawAll();
        if (read) pixels = win.backBuffer();
        driver->endScene();
        return pixels;
    };
    // The replay stands still at its start, so the map does not move between the pictures.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!context->sensorManager->hasCurrentData(ISensorData::POSITION) && std::chrono::steady_clock::now() < until) {
        context->sensorManager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(context->sensorManager->hasCurrentData(ISensorData::POSITION));
    context->sensorManager->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    map->viewMode = map->savedMode = Map2D::IDLE;
    auto settle = [&] {
        map->redrawRequested = true;
        auto settled = [&] { return mapDrawnAndLabelled(*map); };
        do {
            frame(false);
        } while (!settled() && std::chrono::steady_clock::now() < until);
        return settled();
    };
    ASSERT_TRUE(settle());

    // An airport of the demo chart well inside the map, near the replay's start (52.05 N, 10.02 E).
    int station = -1;
    std::string name;
    irr::core::vector2d<int> at;
    for (const char* candidate : {"EDVE", "EDDV", "ETHC", "EDVK", "EDDW", "EDDH"}) {
        const int id = getExactEleIdx(chart, candidate);
        IChartElement* element = id >= 0 ? chart->getChartElement(id) : nullptr;
        if (element == nullptr || element->getType() != IChartElement::AIRPORT) continue;
        const ChartPosition p = element->getPosition();
        const irr::core::vector2d<int> s = map->calcScreenCoordinates(p.longitude, p.latitude, false);
        if (s.X < 100 || s.X > kWidth - 100 || s.Y < 60 || s.Y > kHeight - 60) continue;
        station = id, name = candidate, at = s;
        break;
    }
    ASSERT_GE(station, 0) << "no airport of the demo chart inside the map";
    frame(false);
    const std::vector<irr::u32> before = frame(true);
    const irr::core::rect<int> near(at.X - 120, at.Y - 120, at.X + 120, at.Y + 120);
    const irr::core::rect<int> all(0, 0, kWidth, kHeight);

    // A FIS-B METAR of the airport, as the uplink intake hands over each decoded text (DLAC text
    // ends in the padding's space), draws the station's symbol beside it too.
    weather->addTextFISData("METAR " + name + " 181850Z 31015G28KT 0800 +SHSN VV004 M02/M03 Q1003 ");
    ASSERT_NE(weather->getCachedFISData(station), nullptr) << name << ": the FIS-B METAR was not filed";
    weather->update();
    ASSERT_TRUE(settle());
    frame(false);
    const std::vector<irr::u32> afterFisb = frame(true);
    const int changedNearFisb = differingIn(before, afterFisb, kWidth, kHeight, near);
    EXPECT_GT(changedNearFisb, 200) << name << " at " << at.X << "," << at.Y << ": no symbol after the FIS-B METAR";
    EXPECT_GE(changedNearFisb * 10, differingIn(before, afterFisb, kWidth, kHeight, all) * 9)
        << "the FIS-B symbol is drawn where the airport is";

    // A METAR filed directly replaces it. The panels hear of new weather at most every 10 s; that
    // wait is not what is checked here.
    Metar metar(splitReportText(name + " 181850Z 24025KT 3000 +TSRA OVC008CB 12/10 Q0998"));
    weather->addReport(station, &metar, getSecs());
    weather->lastNotifyTime = -10.0;
    weather->update();
    ASSERT_TRUE(settle());
    frame(false);
    const std::vector<irr::u32> after = frame(true);
    ASSERT_EQ(before.size(), after.size());
    const int changedNear = differingIn(before, after, kWidth, kHeight, near);
    const int changedAll = differingIn(before, after, kWidth, kHeight, all);
    EXPECT_GT(differingIn(afterFisb, after, kWidth, kHeight, near), 0) << "the newer report's symbol is drawn";
    EXPECT_GT(changedNear, 200) << name << " at " << at.X << "," << at.Y << ": no symbol beside the airport";
    EXPECT_GE(changedNear * 10, changedAll * 9) << "the symbol is drawn where the airport is";

    // The dialog with the airport's summary, decoded.
    weather->OnShowWeatherDialog();
    weather->requestedIndices = {{station, name}};
    weather->calcAML();
    const std::string& aml = weather->getShownAML();
    EXPECT_NE(aml.find(name), std::string::npos) << aml;
    EXPECT_NE(aml.find("thunderstorm"), std::string::npos) << aml;
    frame(false, true);
    const std::vector<irr::u32> dialog = frame(true, true);
    ASSERT_NE(weather->amlElement, nullptr);
    const irr::core::rect<int> text = weather->amlElement->getAbsolutePosition();
    ASSERT_GT(text.getArea(), 0);
    // Text in the summary's box: pixels of more than one colour along its first lines.
    const irr::u32 ground =
        dialog[static_cast<size_t>((text.UpperLeftCorner.Y + 2) * kWidth + text.LowerRightCorner.X - 3)];
    int ink = 0;
    for (int y = text.UpperLeftCorner.Y; y < std::min(text.LowerRightCorner.Y, text.UpperLeftCorner.Y + 120); ++y)
        for (int x = text.UpperLeftCorner.X; x < text.LowerRightCorner.X; ++x)
            ink += dialog[static_cast<size_t>(y * kWidth + x)] != ground;
    EXPECT_GT(ink, 300) << "the summary's text is drawn";
    win.keepForALook(dialog, "weather_dialog.png");
    win.keepForALook(after, "weather_map.png");
    win.keepForALook(afterFisb, "weather_map_fisb.png");
    context.reset();
}

}  // namespace weather_on_map_test
