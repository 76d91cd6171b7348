// The pages of the default run in a real OpenGL window, drawn with the shortcuts that make them
// cheap on a software rasteriser and without them (the 3D scene in its given order with every
// layer whole, the map's backdrop and terrain drawn whole in every frame, its render targets with
// the pass's own filter drawn over it in every frame, every panel drawn again). The pictures agree within the bound the
// cheaper drawing is held to: at most 0.5 % of the pixels more than 16 levels apart in a colour channel. The map's kept
// backdrop lags the turning light by a few frames, so its pictures may differ by a few levels; of the 3D view's
// shortcuts the textures read at one mip level and their nearest texel move pixels by a few levels, and the far
// terrain drawn from every second sample moves a few pixels along the far hills and the horizon; the terrain's light
// worked out at the mesh's vertices instead of every pixel shifts its shades by a level or two.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DemoRun.h"
#include "GLTestWindow.h"
#include "HeldClock.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "common/timing.h"
#include "core/ITerrainSource.h"
#include "fusion/ISensor.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "map3d/Map3D.h"
#include "panels/PagePictureCache.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

namespace page_shortcuts_test {

struct Shortcuts {
    static void set(bool on) {
        Map3D::terrainShortcuts = on;
        Map3D::skipHiddenWideBands = on;
        Map3D::cullOutsideView = on;
        Map3D::coarseFarTerrain = on;
        Map3D::clearDepthsUnderOwnModelOnly = on;
        Map3D::nearestTerrainTexels = on;
        Map3D::terrainLightPerVertex = on;
        Map3D::skyFromVertexColours = on;
        Map3D::skyOnlyWhereUncovered = on;
        Map3D::plainBoxMiddles = on;
        Map2D::keepBackdrop = on;
        Map2D::plainFilterAtOwnSize = on;
        Map2D::composeChartContents = on;
        PagePictureCache::enabled = on;
        PagePictureCache::quadsForSmallPictures = on;
    }
    ~Shortcuts() { set(true); }
};

struct Difference {
    std::size_t beyondBound = 0;  // pixels with a channel more than 16 levels off
    int largest = 0;
};

Difference compare(const std::vector<irr::u32>& a, const std::vector<irr::u32>& b) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(
                worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
        d.beyondBound += worst > 16;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

// The bound, and the pictures for a look (VANTORA_SCREENSHOT_DIR).
void expectWithinBound(const GLTestWindow& win, const std::vector<irr::u32>& cheap,
                       const std::vector<irr::u32>& reference, const std::string& name) {
    ASSERT_FALSE(cheap.empty());
    ASSERT_EQ(cheap.size(), reference.size());
    win.keepForALook(cheap, name + "-shortcuts.png");
    win.keepForALook(reference, name + "-reference.png");
    const Difference d = compare(cheap, reference);
    EXPECT_LE(d.beyondBound, cheap.size() / 200) << name << ": largest difference " << d.largest;
    ::testing::Test::RecordProperty(name + "_largest_difference", d.largest);
    ::testing::Test::RecordProperty(name + "_pixels_beyond_16", static_cast<int>(d.beyondBound));
}

class PageShortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        context = startDemoRun(win.device(), app);
        ASSERT_NE(context, nullptr);
        panels = context->panelManager;
        ASSERT_NE(panels, nullptr);
        // The replay's first position, then held still: the two ways of drawing see one scene.
        SensorManager* sensors = context->sensorManager;
        ASSERT_TRUE(untilReplayPositionIsCurrent(sensors));
        sensors->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    }
    void TearDown() override {
        clock.release();
        context.reset();
    }

    // One frame of the page (panels only, as the frame loop draws them), its pixels when read.
    std::vector<irr::u32> frame(bool shortcuts, bool read = true, bool skyCut = true) {
        Shortcuts::set(shortcuts);
        if (!skyCut) Map3D::skyOnlyWhereUncovered = false;
        irr::video::IVideoDriver* driver = win.driver();
        driver->beginScene(true, false, context->skin->getBackgroundColor());
        panels->Render();
        std::vector<irr::u32> pixels;
        if (read) pixels = win.backBuffer();
        driver->endScene();
        return pixels;
    }
    static constexpr std::chrono::milliseconds kFrameTime{36};
    // Frames at the program's pace whatever the machine's: the clock held from here on and moved
    // on by a frame's time before each.
    void framesAtTheProgramsPace(int count) {
        clock.hold();
        for (int i = 0; i < count; ++i) {
            clock.advanceMs(kFrameTime.count());
            frame(true, false);
        }
    }
    // Frames at about the program's pace until done() holds or the start limit passes (a held
    // clock moves on by a frame's time before each; one not held is not the program's clock).
    template <typename Done>
    bool framesUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + waitlimits::kStart;
        while (!done() && std::chrono::steady_clock::now() < until) {
            clock.advanceMs(kFrameTime.count());
            frame(true, false);
            std::this_thread::sleep_for(kFrameTime);
        }
        return done();
    }
    // The map drawn and labelled over its terrain: only over a shown terrain layer does the map
    // keep its backdrop and compose its view. A terrain image of a place without terrain data
    // shows none, such as the map's own start place, which lies outside the demo terrain, as long
    // as the map has no position of the aircraft.
    static bool settledOverTerrain(Map2D& map) { return mapDrawnAndLabelled(map) && map.terrainLayerNow().shown; }

    // The program's clock from hold() to release(). The terrain light of the 3D view and of the
    // map turns with it (once in 40 s): two frames of the 3D view drawn a second and a half apart
    // had their terrain shaded up to 3 levels apart, and the map's kept backdrop, whose bands are
    // drawn again once they lag the light by more than a few frames at the program's pace, was
    // drawn whole in every frame when frames came 0.3 s apart. It outlives the run's threads.
    HeldClock clock;
    GLTestWindow win{irr::core::dimension2d<irr::u32>(1280, 720)};
    TempDir app;
    std::unique_ptr<AppContext> context;
    PanelManager* panels = nullptr;
    Shortcuts restore;
};

// Page 2, the 3D view over the demo terrain: the wide terrain and the sky drawn only where the near
// terrain left the view empty, the wide terrain's bands under the near one not drawn, the detail
// texture sampled from one mip level and the background not drawn under the sky give the picture
// of the scene drawn in its given order; so do the far terrain drawn from every second sample
// and the terrain's textures read at their nearest texel, looking every way.
TEST_F(PageShortcuts, TheThreeDViewLooksAsDrawnInItsGivenOrder) {
    panels->previousPage();
    ASSERT_EQ(panels->getCurrentPage(), 2);
    Map3D* view = nullptr;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == 2)
            if (auto* v = dynamic_cast<Map3D*>(panel)) view = v;
    ASSERT_NE(view, nullptr);
    ITerrainSource* terrain = panels->getTerrainManager();
    ASSERT_NE(terrain, nullptr);
    // Both terrain meshes built around the aircraft and handed to the view.
    ASSERT_TRUE(framesUntil([&] {
        return view->terrainNode != nullptr && view->wideTerrainNode != nullptr && !terrain->isWholeMeshUndefined() &&
               !terrain->isWholeWideMeshUndefined();
    }));
    for (int i = 0; i < 5; ++i) frame(true, false);
    EXPECT_GT(view->hiddenWideBands(terrain), 0u) << "the near mesh hides the wide one's inner bands";

    // The pictures compared are drawn at one moment of the program's clock.
    clock.hold();
    const std::vector<irr::u32> reference = frame(false);
    const std::vector<irr::u32> cheap = frame(true);
    const float cutInCheap = view->skyCutBelow;
    const Difference skyCut = compare(cheap, frame(true, true, false));
    clock.release();
    expectWithinBound(win, cheap, reference, "page2");
    if (HasFatalFailure()) return;
    // The sky left out where the near terrain surely covers the view: no pixel changes beyond the
    // rounding of the sky's colours where its sides are cut.
    EXPECT_GT(cutInCheap, 0.f) << "the demo's aircraft flies high over the near terrain";
    EXPECT_LT(view->skyCutBelow, 0.f);
    EXPECT_EQ(skyCut.beyondBound, 0u);
    EXPECT_LE(skyCut.largest, 2);
    // The terrain is in the picture: most of the view's lower half is not the sky's colour.
    const irr::u32 sky = reference[1280 * 120 + 640];
    std::size_t ground = 0, lowerHalf = 0;
    for (std::size_t y = 400; y < 640; y += 4)
        for (std::size_t x = 0; x < 1280; x += 4, ++lowerHalf) ground += reference[y * 1280 + x] != sky;
    EXPECT_GT(ground, lowerHalf / 2);
    // The view turned round the aircraft: the demo's hills lie in one of these directions.
    for (const float azimuth : {90.f, 180.f, 270.f}) {
        view->liveAzimuthOffset = azimuth;
        for (int i = 0; i < 3; ++i) frame(true, false);
        clock.hold();
        const std::vector<irr::u32> turned = frame(false);
        const std::vector<irr::u32> turnedCheap = frame(true);
        clock.release();
        expectWithinBound(win, turnedCheap, turned, "page2-turned-" + std::to_string(static_cast<int>(azimuth)));
    }
    view->liveAzimuthOffset = 0.f;
}

// Page 3, the demo's start page: the map's backdrop kept between frames (one band of rows drawn
// again each frame with the turning light), its render target with the bilinear filter at its own
// size and the top bar's one-value panels from their kept pictures over the map give the picture
// of everything drawn again; a view that moved draws the whole backdrop again.
TEST_F(PageShortcuts, TheMapPageLooksAsDrawnWhole) {
    ASSERT_EQ(panels->getCurrentPage(), 3);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr);
    auto settled = [&] { return settledOverTerrain(*map); };
    const PagePictureCache& pictures = panels->getPagePictures();
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "at the start" : "moved");
        const unsigned long whole = map->backdrop.wholeDraws;
        if (step == 1) {
            // A few pixels east: the terrain image lands elsewhere.
            map->panOffset.longitude += 5.0 * map->lonSpan / std::max(1, map->viewportWidth);
        }
        ASSERT_TRUE(framesUntil(settled));
        // More frames than there are bands, at the program's pace: the light turns meanwhile.
        const unsigned long bands = map->backdrop.bandDraws;
        const unsigned long copied = pictures.copiedCount();
        framesAtTheProgramsPace(16);
        const std::vector<irr::u32> cheap = frame(true);
        const std::vector<irr::u32> reference = frame(false);
        clock.release();
        EXPECT_GT(map->backdrop.wholeDraws, whole) << "a new picture draws every band";
        EXPECT_GT(map->backdrop.bandDraws, bands + 10) << "the kept backdrop is drawn a band at a time";
        EXPECT_GT(pictures.copiedCount(), copied + 100) << "the top bar comes from its kept pictures";
        expectWithinBound(win, cheap, reference, step == 0 ? "page3" : "page3-moved");
    }
}

// Page 3 again: the render targets drawn once over the kept backdrop into the composed view,
// which the frames put onto the screen while the grid stays within a fraction of a pixel of
// where it was drawn (the view following the aircraft moves it by hundredths of a pixel a frame).
// The view moved by just under that fraction in both directions looks as the grid drawn where it
// lies now.
TEST_F(PageShortcuts, TheMapsComposedViewLooksAsTheGridDrawnWhereItLies) {
    ASSERT_EQ(panels->getCurrentPage(), 3);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr);
    auto settled = [&] { return settledOverTerrain(*map); };
    ASSERT_TRUE(framesUntil(settled));
    for (int i = 0; i < 8; ++i) frame(true, false);
    // On a busy machine the map's pictures may still be in the making after those frames.
    ASSERT_TRUE(framesUntil([&] { return map->composed.valid; })) << "the settled map is drawn from the composed view";
    const unsigned long whole = map->composed.wholeDraws;
    const unsigned long bands = map->composed.bandDraws;

    // Just under an eighth of a pixel right and down.
    const double lag = 0.12;
    map->panOffset.longitude += lag * map->lonSpan / std::max(1, map->viewportWidth);
    map->panOffset.latitude -= lag * map->latSpan / std::max(1, map->viewportHeight);
    framesAtTheProgramsPace(8);
    const std::vector<irr::u32> cheap = frame(true);
    const Map2D::GridPlacement now = map->gridPlacementNow();
    EXPECT_EQ(map->composed.wholeDraws, whole) << "the composed view is kept";
    EXPECT_GT(map->composed.bandDraws, bands + 4) << "its bands follow the backdrop's";
    EXPECT_GT(std::fabs(now.corner.X - map->composed.placement.corner.X), 0.1f);
    EXPECT_GT(std::fabs(now.corner.Y - map->composed.placement.corner.Y), 0.1f);
    const std::vector<irr::u32> reference = frame(false);
    expectWithinBound(win, cheap, reference, "page3-lagging-grid");

    // Further, the grid is drawn again where it lies.
    framesAtTheProgramsPace(4);
    const unsigned long wholeBefore = map->composed.wholeDraws;
    map->panOffset.longitude += 2.0 * lag * map->lonSpan / std::max(1, map->viewportWidth);
    framesAtTheProgramsPace(4);
    clock.release();
    EXPECT_GT(map->composed.wholeDraws, wholeBefore);
    EXPECT_LE(std::fabs(map->gridPlacementNow().corner.X - map->composed.placement.corner.X), 0.125f);
}

// Page 3 turned track up, held still: the kept pictures, drawn upside down with the terrain and
// the grid turned the other way, give the picture of the turned map drawn whole.
TEST_F(PageShortcuts, TheTrackUpMapLooksAsDrawnWhole) {
    ASSERT_EQ(panels->getCurrentPage(), 3);
    Map2D* map = mapOnCurrentPage(panels);
    ASSERT_NE(map, nullptr);
    // The replay's heading turns the map: played until there is one, then held still again. The
    // position must still be current then: the first update of the playing replay may find the
    // records read before too old (a slow frame after the start's), and a map without a position
    // lies at its own start place, away from the demo terrain, where it keeps no backdrop and
    // composes no view.
    SensorManager* sensors = context->sensorManager;
    auto headingKnown = [&] {
        ISensor* sensor = sensors->getDefaultSensor(ISensorData::HEADING);
        return sensor != nullptr && sensor->getData(ISensorData::HEADING) != nullptr;
    };
    sensors->setPlaybackState(SensorManager::PLAYBACK_PLAYING);
    ASSERT_TRUE(framesUntil([&] {
        sensors->Update();
        return headingKnown() && sensors->hasCurrentData(ISensorData::POSITION);
    }));
    sensors->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
    map->viewMode = map->savedMode = Map2D::TRACK_UP;
    map->redrawRequested = true;
    auto settled = [&] { return settledOverTerrain(*map); };
    ASSERT_TRUE(framesUntil(settled)) << "the map over the demo terrain";
    framesAtTheProgramsPace(16);
    // On a busy machine the turned map's pictures may still be in the making after those frames.
    ASSERT_TRUE(framesUntil([&] { return map->composed.valid; })) << "drawn from the composed view";
    ASSERT_GT(std::fabs(map->getTopTrack()), 1.0) << "the map is turned";
    const std::vector<irr::u32> cheap = frame(true);
    const std::vector<irr::u32> reference = frame(false);
    clock.release();
    expectWithinBound(win, cheap, reference, "page3-track-up");
}

// Page 5, six gauges beside a column of one-value panels: the first frame draws every kept panel
// into its picture and puts it back, the frames after it put back what they kept, and both give
// the picture of every panel drawn again.
TEST_F(PageShortcuts, TheInstrumentPageLooksAsDrawnAgain) {
    panels->nextPage();
    panels->nextPage();
    ASSERT_EQ(panels->getCurrentPage(), 5);
    const PagePictureCache& pictures = panels->getPagePictures();

    const unsigned long drawn = pictures.drawnCount();
    const std::vector<irr::u32> first = frame(true);
    const std::vector<irr::u32> firstReference = frame(false);
    EXPECT_GE(pictures.drawnCount(), drawn + 15) << "the gauges and the one-value panels are drawn into pictures";
    expectWithinBound(win, first, firstReference, "page5-first");
    if (HasFatalFailure()) return;

    // Needles glide towards the held values: compared once two frames agree.
    std::vector<irr::u32> last = frame(true);
    bool still = false;
    for (int i = 0; i < 300 && !still; ++i) {
        std::vector<irr::u32> next = frame(true);
        still = next == last;
        last = std::move(next);
    }
    ASSERT_TRUE(still) << "the page keeps changing";
    const unsigned long copied = pictures.copiedCount();
    const std::vector<irr::u32> kept = frame(true);
    EXPECT_GE(pictures.copiedCount(), copied + 15) << "the gauges and the one-value panels come from their pictures";
    const std::vector<irr::u32> reference = frame(false);
    expectWithinBound(win, kept, reference, "page5");
    // The gauges are on the page: most of its pixels are not the background's.
    const irr::u32 background = context->skin->getBackgroundColor().color | 0xFF000000u;
    EXPECT_LT(static_cast<std::size_t>(std::count(reference.begin(), reference.end(), background)),
              reference.size() * 3 / 4);
}

}  // namespace page_shortcuts_test
