// The default run in a real OpenGL window when its data stop: the demo recording replayed to its
// end with the loop off, and the run without its recording. No page of the map, the one-value
// panels and the flight instruments shows a reading that nothing measured any more: the top bar
// reads "n/A", the own aircraft is not drawn where it no longer is, the terrain is coloured by its
// height instead of in the warning colours of a made-up altitude, and the gauges are flagged. And with a direct-to flown, every map pane draws
// its course, the half-width ones beside the 3D view as the full-width ones.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "gui/Skin.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"
#include "panels/AttitudeIndicator.h"
#include "panels/GaugeDrawing.h"
#include "panels/OneSegmentPanel.h"
#include "panels/PanelManager.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace data_stop_run_test {

using Clock = std::chrono::steady_clock;

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(irr::u32 pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// The program's frame, without the GUI on top (the replay's message box would cover the map).
struct DemoFrames {
    DemoFrames(GLTestWindow& window, AppContext& context) : window(window), context(context) {}
    GLTestWindow& window;
    AppContext& context;
    std::vector<irr::u32> pixels;

    void frame(bool read = false) {
        context.sensorManager->Update();
        context.procedureManager->Update(false);
        irr::video::IVideoDriver* driver = window.driver();
        driver->beginScene(true, true, context.skin->getBackgroundColor());
        context.panelManager->Render();
        if (read) pixels = window.backBuffer();
        driver->endScene();
    }
    // Frames until the state holds (or the limit passes); then one more, read.
    template <class State>
    bool framesUntil(State state, std::chrono::seconds limit = waitlimits::kAnswer) {
        const auto until = Clock::now() + limit;
        bool held = false;
        while (!(held = state()) && Clock::now() < until) frame();
        frame(true);
        return held;
    }
    void showPage(int page) {
        PanelManager* panels = context.panelManager;
        for (int i = 0; i < panels->getPageCount() && panels->getCurrentPage() != page; ++i) panels->nextPage();
    }
    Rgb at(int x, int y) const {
        const int width = static_cast<int>(window.driver()->getScreenSize().Width);
        return rgbOf(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
    }
};

template <class Panel>
std::vector<Panel*> panelsOn(PanelManager* panels, int page) {
    std::vector<Panel*> found;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == page)
            if (auto* p = dynamic_cast<Panel*>(panel)) found.push_back(p);
    return found;
}

irr::core::rect<int> screenRectOf(const Map2D& map) {
    return {map.viewportX, map.viewportY, map.viewportX + map.viewportWidth, map.viewportY + map.viewportHeight};
}

// The map's pass is drawn and, with its terrain option, a terrain image of the view has come.
bool mapSettled(const Map2D& map) {
    return !map.restartPending && map.passComplete && (!map.options.terrainEnable || map.terrainTexture != nullptr);
}

// The most common colour of the rectangle, in steps of 16 per channel (its mean).
Rgb commonColour(const DemoFrames& frames, const irr::core::rect<int>& r) {
    struct Sum {
        long n = 0, r = 0, g = 0, b = 0;
    };
    std::map<int, Sum> bins;
    for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; y += 2)
        for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; x += 2) {
            const Rgb c = frames.at(x, y);
            Sum& s = bins[(c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16)];
            ++s.n;
            s.r += c.r;
            s.g += c.g;
            s.b += c.b;
        }
    Sum best;
    for (const auto& bin : bins)
        if (bin.second.n > best.n) best = bin.second;
    if (best.n == 0) return {0, 0, 0};
    return {static_cast<int>(best.r / best.n), static_cast<int>(best.g / best.n), static_cast<int>(best.b / best.n)};
}

// Pixels in the red the replay's own aircraft is tinted with (its warning level is WRONG) within
// the symbol's size around the own-ship point.
int ownShipPixels(const DemoFrames& frames, const Map2D& map) {
    const irr::core::vector2d<irr::f32> p =
        map.calcScreenCoordinatesf32(map.aircraftPosition.longitude, map.aircraftPosition.latitude, false);
    const int cx = map.viewportX + static_cast<int>(p.X), cy = map.viewportY + static_cast<int>(p.Y);
    const int half = map.aircraftSymbolSize.Width / 2;
    const irr::core::rect<int> panel = screenRectOf(map);
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            if (!panel.isPointInside({x, y})) continue;
            const Rgb c = frames.at(x, y);
            n += c.r > 200 && c.g < 60 && c.b < 60 ? 1 : 0;
        }
    return n;
}

// The one-value panels of the page that show a reading: "type=value" each. The UTC clock falls
// back to the machine's clock, which is a source of its own; the next waypoint is a name.
std::string readingsOn(PanelManager* panels, int page) {
    std::string shown;
    for (OneSegmentPanel* panel : panelsOn<OneSegmentPanel>(panels, page)) {
        std::wstring label, value;
        panel->calcTexts(label, value);
        const OneSegmentPanel::SegmentType type = panel->getType();
        if (type == OneSegmentPanel::UTC || type == OneSegmentPanel::NEXTWPT || value == L"n/A") continue;
        shown += std::string(OneSegmentPanel::typeNames[type]) + "=" + std::string(value.begin(), value.end()) + " ";
    }
    return shown;
}

// The texts holding a number that the 3D view of the page draws in one frame, one per line. A
// setting, the labels and a fixed scale are no readings: the altimeter setting in use, the
// altitude tape's "MSL (100ft)" and the vertical-speed tape's fixed marks ("-1 ", "1 ").
std::string numbersOf3DView(DemoFrames& frames, int page) {
    frames.showPage(page);
    if (panelsOn<Map3D>(frames.context.panelManager, page).empty()) return "no 3D view on the page";
    frames.frame();
    std::vector<gauge::TextDraw> drawn;
    gauge::textRecorder = &drawn;
    frames.frame(true);
    gauge::textRecorder = nullptr;
    frames.window.keepForALook(frames.pixels, "data-stop-3d-" + std::to_string(page) + ".png");
    const std::wstring setting = frames.context.sensorManager->getAltimeterSetting();
    std::string numbers;
    for (const gauge::TextDraw& t : drawn) {
        const bool number = std::any_of(t.text.begin(), t.text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        const bool fixedMark = (t.text.size() == 2 || (t.text.size() == 3 && t.text[0] == L'-')) && t.text.back() == L' ';
        if (number && !fixedMark && t.text != setting && t.text.rfind(L"MSL (100", 0) != 0)
            numbers += std::string(t.text.begin(), t.text.end()) + "\n";
    }
    return numbers;
}

// The flight instruments' page (the one with the attitude indicator) in one frame: its gauges'
// failure flags, and the texts it draws that hold a number, one per line.
struct InstrumentPage {
    std::set<std::wstring> flags;
    std::string numbers;
};
InstrumentPage instrumentPageOf(DemoFrames& frames) {
    PanelManager* panels = frames.context.panelManager;
    int page = -1;
    for (IPanel* panel : panels->getPanels())
        if (dynamic_cast<AttitudeIndicator*>(panel) != nullptr) page = panels->getPanelPage(panel);
    InstrumentPage shown;
    if (page < 0) {
        shown.numbers = "no attitude indicator in the layout";
        return shown;
    }
    frames.showPage(page);
    frames.frame();
    std::vector<gauge::TextDraw> texts;
    std::vector<gauge::FlagDraw> flags;
    gauge::textRecorder = &texts;
    gauge::flagRecorder = &flags;
    frames.frame(true);
    gauge::textRecorder = nullptr;
    gauge::flagRecorder = nullptr;
    frames.window.keepForALook(frames.pixels, "data-stop-instruments.png");
    for (const gauge::FlagDraw& f : flags) shown.flags.insert(f.label);
    for (const gauge::TextDraw& t : texts)
        if (std::any_of(t.text.begin(), t.text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            shown.numbers += std::string(t.text.begin(), t.text.end()) + "\n";
    shown.numbers += readingsOn(panels, page);
    return shown;
}

// The replay under way: frames until the recording's position is current after a frame's
// update, and no frame after that, so it still is when the caller reads it. The records the
// replay read when it was opened count as current until its first update; on a loaded machine
// the start took longer than the time a record stays current (5 s), and that update found the
// position too old.
bool replaying(DemoFrames& frames) {
    SensorManager* sensors = frames.context.sensorManager;
    const auto until = Clock::now() + waitlimits::kStart;
    do frames.frame();
    while (!sensors->hasCurrentData(ISensorData::POSITION) && Clock::now() < until);
    return sensors->hasCurrentData(ISensorData::POSITION);
}

// A direct-to some 20 km north-east of the replayed position, flown from now on.
IProcedure* flyDirectAhead(AppContext& context) {
    ISensor* sensor = context.sensorManager->getDefaultSensor(ISensorData::POSITION);
    auto* fix = sensor != nullptr ? dynamic_cast<Position_Data*>(sensor->getData(ISensorData::POSITION)) : nullptr;
    if (fix == nullptr) return nullptr;
    ProcedureManager* plan = context.procedureManager;
    auto* direct = new DirectProcedure(ChartPosition{fix->longitude + 0.18, fix->latitude + 0.12},
                                       plan->findProcedureFactorybyType(1));
    plan->addProcedureAfterCurrent(direct);
    plan->calculateCourseList(true, false);
    return direct;
}

TEST(DataStopRun, AtTheEndOfTheRecordingNoPageShowsAReading) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    SensorManager* sensors = context->sensorManager;
    DemoFrames frames(win, *context);
    const int mapPage = panels->getCurrentPage();
    ASSERT_EQ(panelsOn<Map2D>(panels, mapPage).size(), 1u);
    ASSERT_FALSE(panelsOn<OneSegmentPanel>(panels, mapPage).empty()) << "the top bar";
    ASSERT_TRUE(replaying(frames));
    ASSERT_NE(flyDirectAhead(*context), nullptr);

    // While the replay runs, the probes see its readings and the own aircraft on the full-screen
    // map under the top bar (page 3) and on the map beside the 3D view (page 0), which stand on
    // the flight from then on.
    const int pages[] = {mapPage, 0};
    for (const int page : pages) {
        SCOPED_TRACE("replaying, page " + std::to_string(page));
        frames.showPage(page);
        const std::vector<Map2D*> onPage = panelsOn<Map2D>(panels, page);
        ASSERT_EQ(onPage.size(), 1u);
        EXPECT_TRUE(frames.framesUntil([&] { return mapSettled(*onPage.front()); })) << "the map did not settle";
        EXPECT_GT(ownShipPixels(frames, *onPage.front()), 0) << "no own aircraft while replaying";
        win.keepForALook(frames.pixels, "data-stop-live-" + std::to_string(page) + ".png");
    }
    EXPECT_NE(numbersOf3DView(frames, 2), "") << "the probe sees the 3D view's readings while replaying";
    const InstrumentPage replayed = instrumentPageOf(frames);
    EXPECT_EQ(replayed.flags.count(L"ATT"), 0u) << "the attitude flagged while replaying";
    EXPECT_NE(replayed.numbers, "") << "the probe sees the instrument page's readings while replaying";
    const std::string live = readingsOn(panels, mapPage);
    for (const char* type : {"HEADING=", "BEARING=", "GROUNDSPEED=", "ALTITUDE=", "DISTANCE=", "ETE="})
        EXPECT_NE(live.find(type), std::string::npos) << type << " in " << live;

    // To the end of the recording, without the loop; its records grow old.
    sensors->setPlaybackLoop(false);
    ASSERT_NE(sensors->getPrimarySeekableSensor(), nullptr);
    sensors->getPrimarySeekableSensor()->setPlayPosition(1.0f);
    ASSERT_TRUE(frames.framesUntil([&] {
        return !sensors->hasCurrentData(ISensorData::POSITION) && !sensors->hasCurrentData(ISensorData::ALTITUDE);
    })) << "the replay's data stayed current";

    for (const int page : pages) {
        SCOPED_TRACE("page " + std::to_string(page));
        frames.showPage(page);
        const std::vector<Map2D*> onPage = panelsOn<Map2D>(panels, page);
        ASSERT_EQ(onPage.size(), 1u);
        Map2D& pane = *onPage.front();
        pane.redrawRequested = true;
        frames.frame();
        EXPECT_TRUE(frames.framesUntil([&] { return mapSettled(pane); })) << "the map did not settle";
        win.keepForALook(frames.pixels, "data-stop-" + std::to_string(page) + ".png");
        EXPECT_EQ(readingsOn(panels, page), "");
        EXPECT_EQ(ownShipPixels(frames, pane), 0) << "the own aircraft drawn without a position";
        // The terrain in its height colours (the green of the demo's lowlands), not in the red
        // of terrain above the aircraft.
        const Rgb common = commonColour(frames, screenRectOf(pane));
        EXPECT_TRUE(common.g > common.r && common.g > common.b)
            << "most common colour " << common.r << "," << common.g << "," << common.b;
    }
    // The 3D view (page 2, and beside the map on page 0): no text of its tapes and boxes holds a
    // number now, where the replay showed them.
    for (const int page : {2, 0}) {
        SCOPED_TRACE("3D view, page " + std::to_string(page));
        EXPECT_EQ(numbersOf3DView(frames, page), "");
    }
    // The flight instruments: every gauge flagged, no number.
    const InstrumentPage instruments = instrumentPageOf(frames);
    for (const wchar_t* flag : {L"ATT", L"ALT", L"HDG", L"IAS", L"VS", L"TRN"})
        EXPECT_EQ(instruments.flags.count(flag), 1u) << "no flag " << std::string(flag, flag + std::wcslen(flag));
    EXPECT_EQ(instruments.numbers, "");
    context.reset();
}

TEST(DataStopRun, WithoutItsRecordingNoOwnAircraftAndNoReading) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app, false, false, true);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    DemoFrames frames(win, *context);
    const int mapPage = panels->getCurrentPage();
    const std::vector<Map2D*> maps = panelsOn<Map2D>(panels, mapPage);
    ASSERT_EQ(maps.size(), 1u);
    Map2D& map = *maps.front();
    EXPECT_TRUE(frames.framesUntil([&] { return !map.restartPending && map.passComplete; }));
    win.keepForALook(frames.pixels, "data-stop-no-recording.png");
    EXPECT_EQ(readingsOn(panels, mapPage), "");
    EXPECT_EQ(ownShipPixels(frames, map), 0) << "the own aircraft drawn at the map's built-in position";
    context.reset();
}

// A direct-to from the replayed position: the course is drawn on the map panes of the first five
// pages, two full-width ones and two beside the 3D view, found where the course list lies on the
// screen, half and four fifths of its length along.
TEST(DataStopRun, EveryMapPaneDrawsTheCourse) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    std::unique_ptr<AppContext> context = startDemoRun(win.device(), app);
    ASSERT_NE(context, nullptr);
    PanelManager* panels = context->panelManager;
    DemoFrames frames(win, *context);
    ASSERT_TRUE(replaying(frames));
    // The replay holds still, so that the map stands still under the course.
    context->sensorManager->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    IProcedure* direct = flyDirectAhead(*context);
    ASSERT_NE(direct, nullptr);
    ASSERT_GE(direct->getCourseList().size(), 2u);

    // The course's magenta within 2 pixels of the point a fraction along the drawn course.
    const auto courseAt = [&](const Map2D& map, double fraction) {
        std::vector<irr::core::vector2d<double>> points;
        for (const CourseElement& e : direct->getCourseList()) {
            const irr::core::vector2d<irr::f32> p =
                map.calcScreenCoordinatesf32(e.position.longitude, e.position.latitude, false);
            points.emplace_back(map.viewportX + p.X, map.viewportY + p.Y);
        }
        double length = 0.0;
        for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).getLength();
        double left = fraction * length;
        irr::core::vector2d<double> at = points.back();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double step = (points[i] - points[i - 1]).getLength();
            if (left <= step && step > 0.0) {
                at = points[i - 1] + (points[i] - points[i - 1]) * (left / step);
                break;
            }
            left -= step;
        }
        const irr::core::rect<int> panel = screenRectOf(map);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(at.X) + dx, y = static_cast<int>(at.Y) + dy;
                if (!panel.isPointInside({x, y})) continue;
                const Rgb c = frames.at(x, y);
                if (c.r > 150 && c.g < 110 && c.b > 130) return true;
            }
        return false;
    };
    int panes = 0, halfWidth = 0;
    for (int page = 0; page < 5; ++page) {
        const std::vector<Map2D*> onPage = panelsOn<Map2D>(panels, page);
        if (onPage.empty()) continue;
        SCOPED_TRACE("page " + std::to_string(page));
        frames.showPage(page);
        Map2D& map = *onPage.front();
        frames.frame();
        const bool drawn = frames.framesUntil([&] {
            if (!mapSettled(map)) return false;
            frames.frame(true);
            return courseAt(map, 0.5) && courseAt(map, 0.8);
        });
        win.keepForALook(frames.pixels, "course-" + std::to_string(page) + ".png");
        EXPECT_TRUE(drawn) << "no course on the map pane " << screenRectOf(map).UpperLeftCorner.X << ","
                           << screenRectOf(map).UpperLeftCorner.Y;
        ++panes;
        if (map.viewportX > 0) ++halfWidth;
    }
    EXPECT_EQ(panes, 4);
    EXPECT_EQ(halfWidth, 2) << "the panes beside the 3D view";
    context.reset();
}

}  // namespace data_stop_run_test
