// What the map draws for the renderers (recorded at the 2D drawer) and the labels it queues.
#include <gtest/gtest.h>

#include "DrawerRecording.h"
#include "FakeTexture.h"
#include "MapTestContext.h"
#include "map2d/Map2D.h"

namespace {

// Fixes a known view and then calls the map's drawing methods one at a time, so expected pixels
// can be worked out by hand. Textured output goes through the drawer into a DrawerRecording, which
// a test has to create before it draws. Texts and queued labels are read from the map's own lists,
// drawnTexts and labels. GoogleTest builds a new fixture for each test, so fields set directly on
// the map, such as viewMode or oneDirTexture, do not carry over to the next one.
struct Map2DDrawingTest : ::testing::Test {
    Map2DDrawingTest() : map(app.context.get()) {
        // One pixel per 0.01 degree on a 1000 x 500 panel.
        map.setView({10.0, 50.0}, 1.0, 1000, 500);
        // These edges must agree with setView above: 1000 pixels of 0.01 degree are 10 degrees
        // around longitude 10, hence 5 to 15, and 500 pixels are 5 degrees around latitude 50,
        // hence 47.5 to 52.5.
        map.viewWest = map.queryWest = 5.0;
        map.viewEast = map.queryEast = 15.0;
        map.viewNorth = map.queryNorth = 52.5;
        map.viewSouth = map.querySouth = 47.5;
    }
    // Declared before the map because the map's constructor takes app.context; members are
    // destroyed in reverse order, so the context also outlives the map.
    MapTestApp app;
    Map2D map;
};

}  // namespace

TEST_F(Map2DDrawingTest, ScreenMetricsFromTheScreenSize) {
    EXPECT_EQ(map.screenWidth, 1280);
    EXPECT_EQ(map.screenHeight, 720);
    // The cast cuts, it does not round: sqrt(1280 x 720) is 960, and 0.79057 x 0.05 x 960 = 37.9
    // becomes 37.
    EXPECT_EQ(map.symbolRadius, static_cast<int>(0.79057 * 0.05 * std::sqrt(1280.0 * 720.0)));
    EXPECT_EQ(map.iconSize, map.symbolRadius);
    EXPECT_EQ(map.getName(), "2D-Map");
    EXPECT_EQ(map.getAltitude(), 0.0);  // no altitude sensor
    // A stored track is reported only in track-up mode; in the initial mode getTopTrack() stays 0
    // whatever topTrack holds.
    map.topTrack = 30.0;
    EXPECT_EQ(map.getTopTrack(), 0.0);
    map.viewMode = Map2D::TRACK_UP;
    EXPECT_EQ(map.getTopTrack(), 30.0);
}

TEST_F(Map2DDrawingTest, IconsKeepTheirAspectWithTheLongerSideTheSymbolSize) {
    // With an icon size of 37 this is 37 x 1.5 + 0.5 = 56. The shorter side of a 74 x 64 source is
    // then 56 / 74 x 64 = 48.4, cut to 48.
    const int s = static_cast<int>(map.iconSize * 1.5f + 0.5f);
    FakeTexture tall(irr::core::dimension2d<irr::u32>(64, 74));
    struct Case {
        irr::video::ITexture* texture;
        irr::core::dimension2d<int> source;
        bool useSource;
        float w, h;
    };
    const Case cases[] = {
        {nullptr, {74, 64}, true, float(s), float(int(s / 74.0 * 64))},  // wide: s wide
        {nullptr, {64, 64}, true, float(s), float(s)},                   // square
        {&tall, {0, 0}, false, float(int(s / 74.0 * 64)), float(s)},     // tall, from the texture
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so that exactly one draw is expected every time.
        DrawerRecording rec;
        irr::core::dimension2d<int> source = c.source;
        // The position lies (10.004 - 5) / 0.01 = 500.4 pixels from the west edge and (52.5 -
        // 49.996) / 0.01 = 250.4 from the north edge. A null source size makes the texture's own
        // size decide the aspect; a given one works even without a texture.
        map.drawSingleMapElement(7, c.texture, {10.004, 49.996}, false, c.useSource ? &source : nullptr, 1.5f, false);
        ASSERT_EQ(rec.draws.size(), 1u);
        const Drawer2DCall& d = rec.draws[0];
        EXPECT_EQ(d.texture, c.texture);
        EXPECT_FLOAT_EQ(d.pos.X, 500.f);  // 500.4 and 250.4 rounded
        EXPECT_FLOAT_EQ(d.pos.Y, 250.f);
        EXPECT_FLOAT_EQ(d.size.Width, c.w);
        EXPECT_FLOAT_EQ(d.size.Height, c.h);
        EXPECT_FLOAT_EQ(d.pivot.X, 0.5f);
        EXPECT_FLOAT_EQ(d.pivot.Y, 0.5f);
        EXPECT_FLOAT_EQ(d.rotation, 0.f);
    }
}

TEST_F(Map2DDrawingTest, TexturedLinesAreTintedAndTheTintReset) {
    FakeTexture band(irr::core::dimension2d<irr::u32>(32, 6));
    DrawerRecording rec;
    map.drawLine(irr::core::line2d<irr::f32>(10.4f, 20.6f, 110.5f, 20.6f), &band, irr::video::SColor(0xFF102030), 0.5f,
                 false, 3, false);
    map.drawLine(irr::core::line2d<irr::f32>(0.f, 0.f, 0.f, 50.f), &band, irr::video::SColor(0xFFFF0000), 0.25f, true,
                 0, false);  // no width: the texture's height
    // Each textured line makes three calls: set the tint, draw, reset the tint. The second line
    // therefore occupies indices 3 to 5, with its draw at 4.
    ASSERT_EQ(rec.calls.size(), 6u);
    EXPECT_EQ(rec.calls[0].kind, Drawer2DCall::SET_COLOR);
    EXPECT_EQ(rec.calls[0].color, irr::video::SColor(0xFF102030));
    const Drawer2DCall& line = rec.calls[1];
    EXPECT_EQ(line.kind, Drawer2DCall::DRAW_LINE);
    EXPECT_EQ(line.texture, &band);
    // End points are rounded to whole pixels: 10.4 to 10, 20.6 to 21 and 110.5 up to 111.
    EXPECT_EQ(line.from, irr::core::vector2d<irr::f32>(10.f, 21.f));
    EXPECT_EQ(line.to, irr::core::vector2d<irr::f32>(111.f, 21.f));
    EXPECT_FLOAT_EQ(line.width, 3.f);
    EXPECT_FLOAT_EQ(line.centre, 0.5f);
    EXPECT_EQ(line.color, irr::video::SColor(0xFF102030));
    EXPECT_EQ(rec.calls[2].kind, Drawer2DCall::SET_COLOR);
    EXPECT_EQ(rec.calls[2].color, irr::video::SColor(0xFFFFFFFF));
    EXPECT_FLOAT_EQ(rec.calls[4].width, 6.f);
    EXPECT_FLOAT_EQ(rec.calls[4].centre, 0.25f);
    // Without a texture the driver draws a plain line; the drawer sees nothing.
    rec.clear();
    map.drawLine(irr::core::line2d<irr::f32>(0.f, 0.f, 10.f, 10.f), nullptr, irr::video::SColor(0xFF00FF00), 0.5f,
                 false, 4, false);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Map2DDrawingTest, TextsAreRecorded) {
    irr::video::SColor plate(0xFF336699);
    map.drawText("EDDS", 100, 200, irr::video::SColor(0xFF000000), true, {0.5f, 1.f}, &plate);
    // A position far left of the panel does not keep a text from being recorded.
    map.drawText("Ü", -5000, 200, irr::video::SColor(0xFF000000), false, {0.f, 0.f}, nullptr);
    ASSERT_EQ(map.drawnTexts.size(), 2u);
    EXPECT_EQ(map.drawnTexts[0].text, "EDDS");
    EXPECT_EQ(map.drawnTexts[0].x, 100);
    EXPECT_TRUE(map.drawnTexts[0].rtt);
    EXPECT_EQ(map.drawnTexts[0].align, irr::core::vector2d<irr::f32>(0.5f, 1.f));
    EXPECT_TRUE(map.drawnTexts[0].hasBackground);
    EXPECT_EQ(map.drawnTexts[0].background, plate);
    EXPECT_FALSE(map.drawnTexts[1].hasBackground);
}

TEST_F(Map2DDrawingTest, OneTimeLockLabelsAnElementOncePerPass) {
    EXPECT_TRUE(map.handleOneTimeRenderLock(5, true));  // forced: answered at once, not noted
    // False means the element was not yet noted, and the call notes it; the next call for the same
    // id then answers true. Id 6 shows that the notes are kept per element.
    EXPECT_FALSE(map.handleOneTimeRenderLock(5, false));
    EXPECT_TRUE(map.handleOneTimeRenderLock(5, false));
    EXPECT_FALSE(map.handleOneTimeRenderLock(6, false));
    map.clearOneTimeRenderLocks();
    EXPECT_FALSE(map.handleOneTimeRenderLock(5, false));
}

TEST_F(Map2DDrawingTest, TextLabelsQueuedInOrderUnlessSuppressed) {
    irr::video::SColor box(0x80FFFFFF);
    map.textSize = 1.5f;
    map.currentDegAreaOverScreenArea = 2.0;
    map.addRGDText(L"", {10.0, 50.0}, 0.0, irr::video::SColor(0xFF000000), 10.0, 10.0, nullptr, false, 1.f, false,
                   false, 1.f);  // empty: nothing
    map.addRGDText(L"EDDS", {10.0, 50.0}, 90.0, irr::video::SColor(0xFF000000), 20.0, 16.0, &box, false, 0.5f, true,
                   false, 0.8f);
    map.currentDegAreaOverScreenArea = 7.0;
    map.addRGDText(L"far out", {10.0, 50.0}, 0.0, irr::video::SColor(0xFF000000), 0.0, 0.0, nullptr, false, 1.f, false,
                   false, 1.f);  // zoomed out beyond 6: nothing
    // Still at 7.0, where the unforced label was dropped: the force flag overrides the zoom limit.
    map.addRGDText(L"forced", {11.0, 51.0}, 180.0, irr::video::SColor(0xFF000000), 0.0, 0.0, nullptr, true, 1.f, false,
                   true, 1.f);
    map.options.descriptions = false;
    // Forced as well, at the same zoom, so it is the descriptions option that stops it: that
    // switch outranks the force flag.
    map.addRGDText(L"off", {10.0, 50.0}, 0.0, irr::video::SColor(0xFF000000), 0.0, 0.0, nullptr, true, 1.f, false,
                   false, 1.f);
    ASSERT_EQ(map.labels.size(), 2u);
    const Map2D::RGDContent& first = map.labels.front();
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.text, L"EDDS");
    EXPECT_DOUBLE_EQ(first.angle, 90.0);
    EXPECT_DOUBLE_EQ(first.anchorWidth, 20.0);
    EXPECT_DOUBLE_EQ(first.anchorHeight, 16.0);
    EXPECT_TRUE(first.hasBackgroundColour);
    EXPECT_EQ(first.backgroundColour, box);
    // The label's own scale times the map's text size: 0.5 x 1.5 = 0.75.
    EXPECT_FLOAT_EQ(first.scale, 0.75f);
    EXPECT_TRUE(first.hasBackground);
    EXPECT_FLOAT_EQ(first.borderFactor, 0.8f);
    EXPECT_EQ(map.labels.back().text, L"forced");
    EXPECT_TRUE(map.labels.back().centreLines);
}

TEST_F(Map2DDrawingTest, ArrowAtTheMiddlePointsAlongTheLine) {
    FakeTexture band(irr::core::dimension2d<irr::u32>(32, 4));
    FakeTexture arrow(irr::core::dimension2d<irr::u32>(64, 64));
    DrawerRecording rec;
    map.drawLine(irr::core::line2d<irr::f32>(10.f, 10.f, 31.f, 31.f), &band, irr::video::SColor(0xFF0000FF), 0.5f, true,
                 2, true);  // no arrow texture yet: none drawn
    // The band line itself was drawn, but draws does not include line calls, so it stays empty
    // without an arrow.
    EXPECT_TRUE(rec.draws.empty());
    map.oneDirTexture = &arrow;
    map.drawLine(irr::core::line2d<irr::f32>(10.f, 10.f, 31.f, 31.f), &band, irr::video::SColor(0xFF0000FF), 0.5f, true,
                 2, true);
    ASSERT_EQ(rec.draws.size(), 1u);
    const Drawer2DCall& d = rec.draws[0];
    EXPECT_EQ(d.texture, &arrow);
    EXPECT_EQ(d.pos, irr::core::vector2d<irr::f32>(20.f, 20.f));  // the middle cut to whole pixels
    EXPECT_EQ(d.size, irr::core::dimension2d<irr::f32>(24.f, 20.f));
    EXPECT_NEAR(d.rotation, -45.f, 1e-4);  // down and to the right on screen
    EXPECT_EQ(d.pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    EXPECT_EQ(d.color, irr::video::SColor(0xFFFFFFFF)) << "after the line, in the reset colour";
}

TEST_F(Map2DDrawingTest, ImagesStretchBetweenTheirCornersAndTurnWithTheTrack) {
    FakeTexture image(irr::core::dimension2d<irr::u32>(16, 16));
    DrawerRecording rec;
    map.rasterChartDrawn = false;
    // The corners are north-west, then south-east: they map to (100, 50) and (200, 150), which
    // gives the 100 x 100 size.
    map.drawImage(&image, {6.0, 52.0}, {7.0, 51.0}, false);
    map.drawImage(nullptr, {6.0, 52.0}, {7.0, 51.0}, false);  // still counts as a raster drawn
    EXPECT_TRUE(map.rasterChartDrawn);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 100.f);  // 100 pixels per degree on this map
    EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, 50.f);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 100.f);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Height, 100.f);
    EXPECT_FLOAT_EQ(rec.draws[0].rotation, 0.f);

    // Track up, turned by 90 degrees: the corner (100, 50) relative to the centre (500, 250) is
    // (-400, -200); turned it is (-200, 400), then a quarter of the height lower.
    map.viewMode = Map2D::TRACK_UP;
    map.topTrack = 90.0;
    // Drops the north-up draw, so that index 0 is the turned one.
    rec.clear();
    map.drawImage(&image, {6.0, 52.0}, {7.0, 51.0}, false);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_NEAR(rec.draws[0].pos.X, 300.f, 1e-3f);
    // The centre's 250 plus the turned 400 plus 500 / 4 = 125. The tolerance covers the rounding
    // of the rotation.
    EXPECT_NEAR(rec.draws[0].pos.Y, 775.f, 1e-3f);
    EXPECT_FLOAT_EQ(rec.draws[0].rotation, 90.f);
}

// In these cases one component is 1 and the other is minus the smaller component over the larger:
// (2, 1) gives -1/2. The length is not 1, and the side changes with the direction: (2, 1) and (1,
// 4) get normals on opposite sides. Callers must rely on neither.
TEST(Map2DDrawingOrtho, RightAnglesUnnormalised) {
    const struct {
        irr::core::vector2d<irr::f32> v, ortho;
    } cases[] = {{{2.f, 1.f}, {-0.5f, 1.f}}, {{1.f, 4.f}, {1.f, -0.25f}}, {{-3.f, 3.f}, {1.f, 1.f}}};
    for (const auto& c : cases) {
        const irr::core::vector2d<irr::f32> o = Map2D::calcOrtho(c.v);
        EXPECT_FLOAT_EQ(o.X, c.ortho.X);
        EXPECT_FLOAT_EQ(o.Y, c.ortho.Y);
        // EXPECT_FLOAT_EQ leaves almost no room around zero; it holds here because the quotients,
        // such as -0.5 and -0.25, are exact in binary.
        EXPECT_FLOAT_EQ(o.dotProduct(c.v), 0.f);
    }
}
