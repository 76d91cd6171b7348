// The obstacle renderer: clearance colours, visibility and its static-data pre-filters, the 2D
// symbols and their hit box, the map's altitude-change questions, the 3D node, the sketch and the
// texts; pixel probes of the colours on the map and of the mesh in a 3D scene.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "DrawerRecording.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "RendererMediaKit.h"
#include "chart/ObstructionElement.h"
#include "chart/render/ObstructionRenderer.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "map3d/Map3D.h"

using rendererkit::FlyingMap;

namespace {

// Builds obstacles from a top above sea level and a height above ground, both in feet, and
// compares what the renderer makes of them. Most tests run on a null device: drawer calls are
// recorded for the map, node draws are collected by the 3D view, and both are checked against
// sizes and colours worked out in metres or pixels. The clearance, own altitude minus top, drives
// both colour and visibility, so tests set the altitude before they draw. The static-data answers
// are compared with those for the loaded obstacle. The last tests draw in an OpenGL window and
// probe single pixels.
ObstructionElement obstacle(int msl, int agl, bool group = false, ChartPosition where = {10.0, 50.0}) {
    ObstructionElement o;
    o.position = where;
    o.altitudeMSL = msl;
    o.altitudeAGL = agl;
    o.group = group ? 1 : 0;
    return o;
}

// Starts with obstacles switched on and a zoom well inside the limit of 15, so that a test sees
// obstacles unless it changes one of these or the clearance.
struct ObstacleTest : ::testing::Test {
    ObstacleTest() {
        // The pictures have to be in place before the renderer is built, as it loads them in its
        // constructor.
        rendererkit::linkMedia(app.device->getVideoDriver(), app.dir.path());
        renderer = std::make_unique<ObstructionRenderer>(app.context.get());
        map.options.terrainEnable = true;
        map.currentDegAreaOverScreenArea = 1.0;
    }
    // Whether render2D drew the symbol of the element.
    bool draws(ObstructionElement& o) {
        DrawerRecording rec;
        renderer->render2D(&o, &map, 1, false, false);
        return !rec.draws.empty();
    }
    // Asks the question from the three static bytes, without handing the renderer the element.
    bool preFilter(ObstructionElement& o) {
        char bytes[3];
        o.writeStaticData(bytes);
        return renderer->isPotentiallyRenderable(1, &map, bytes);
    }

    // App, map and renderer are declared in this order because the later two take the app's
    // context; they are destroyed in reverse.
    MapTestApp app;
    FlyingMap map{app.context.get()};
    std::unique_ptr<ObstructionRenderer> renderer;
};

}  // namespace

TEST(ObstacleColour, ClearanceRampFromRedOverYellowToGreen) {
    struct Case {
        double metres;
        irr::u32 colour;
    };
    // Up to 76.5 m the colour is red. Green then rises until 137.5 m: 91.44 m gives (91.44 - 76.5)
    // / 61 x 255 = 62.45, or 0x3E. From there red falls until 229 m: 152.4 m gives (229 - 152.4) /
    // 91.5 x 255 = 213.48, or 0xD5. Negative values, an obstacle above the aircraft, are red too.
    const Case cases[] = {
        {-50.0, 0xFFFF0000},  {0.0, 0xFFFF0000},   {76.5, 0xFFFF0000},     {91.44, 0xFFFF3E00},  // 300 ft
        {137.5, 0xFFFFFF00}, {152.4, 0xFFD5FF00}, {229.0, 0xFF00FF00}, {5000.0, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(ObstructionRenderer::calcColor(c.metres).color, c.colour);
    }
}

TEST_F(ObstacleTest, SymbolTintedByTheClearanceBelowTheOwnAltitude) {
    // The tops below leave clearances of 500, 300, 200 and -100 ft, which are 152.4, 91.44, 60.96
    // and -30.48 m.
    map.setAltitudeFeet(1000.0);
    struct Case {
        int top;
        irr::u32 colour;
    };
    // 500 ft below: red 213 (0xD5 is the rounding of 213.48 + 0.5 down), green full.
    for (const Case& c : {Case{500, 0xFFD5FF00}, Case{700, 0xFFFF3E00}, Case{800, 0xFFFF0000}, Case{1100, 0xFFFF0000}}) {
        SCOPED_TRACE(c.top);
        ObstructionElement o = obstacle(c.top, 300);
        DrawerRecording rec;
        renderer->render2D(&o, &map, 1, false, false);
        // Two colour changes are expected, the tint before the symbol and white after it; without
        // the second, later drawings would keep the tint.
        const std::vector<Drawer2DCall> colours = rec.of(Drawer2DCall::SET_COLOR);
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours[0].color.color, c.colour);
        EXPECT_EQ(colours[1].color.color, 0xFFFFFFFFu);  // back to plain drawing
        ASSERT_EQ(rec.draws.size(), 1u);
        // The recorded draw carries the colour in force at that moment, which proves that the tint
        // came first.
        EXPECT_EQ(rec.draws[0].color.color, c.colour);
    }
}

TEST_F(ObstacleTest, VisibleByZoomOptionsAndClearance) {
    // own and top are feet above sea level; the obstacle is hidden when own minus top exceeds
    // 1100, unless low obstacles are on.
    struct Case {
        double zoom;
        bool terrain, low;
        double own;
        int top;
        bool shown;
    };
    const Case cases[] = {
        {1.0, true, false, 2700, 1500, false},  // 1200 ft below
        {1.0, true, true, 2700, 1500, true},    // ... shown with low obstacles
        {1.0, true, false, 2600, 1500, true},   // exactly 1100 ft
        {1.0, true, false, 1000, 3000, true},   // above the aircraft
        {15.0, true, false, 2600, 1500, true},  // the zoom limit itself
        {15.01, true, true, 1000, 1000, false},
        {1.0, false, true, 1000, 1000, false},  // terrain and obstacles off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.terrain << c.low << " " << c.own << " " << c.top);
        map.currentDegAreaOverScreenArea = c.zoom;
        map.options.terrainEnable = c.terrain;
        map.options.lowObstacles = c.low;
        map.setAltitudeFeet(c.own);
        ObstructionElement o = obstacle(c.top, 300);
        // Drawing, pre-filter and mouse hit have to agree, or an obstacle could be drawn and not
        // be selectable, or be filtered out before it is loaded.
        EXPECT_EQ(draws(o), c.shown);
        EXPECT_EQ(preFilter(o), c.shown);
        // Two pixels above the foot at (500, 250), so within the symbol that stands there.
        EXPECT_EQ(renderer->isMouseOver2D(&map, &o, 1, {500, 248}), c.shown);
    }
}

TEST_F(ObstacleTest, SymbolsStandOnTheirPoint) {
    // The tops at 2000 ft are then 1000 ft below, just inside the 1100 ft limit.
    map.setAltitudeFeet(3000.0);
    // Cut to whole pixels as the renderer does: an icon size of 40 gives 24.
    const int s = static_cast<int>(map.iconSize * 0.6);
    struct Case {
        int agl;
        bool group;
        irr::video::ITexture* texture;
    };
    // 1000 ft above ground still takes the low picture and 1001 the high one. The group of 20 ft
    // is the smallest height drawn here.
    for (const Case& c : {Case{1000, false, renderer->lowObstacleTexture}, Case{1001, false, renderer->highObstacleTexture},
                          Case{20, true, renderer->lowObstacleTexture}}) {
        SCOPED_TRACE(c.agl);
        ObstructionElement o = obstacle(2000, c.agl, c.group, {10.004, 49.996});  // at (500.4, 250.4)
        DrawerRecording rec;
        renderer->render2D(&o, &map, 1, false, false);
        ASSERT_EQ(rec.draws.size(), c.group ? 2u : 1u);
        for (size_t i = 0; i < rec.draws.size(); ++i) {
            const Drawer2DCall& d = rec.draws[i];
            EXPECT_EQ(d.texture, c.texture);
            EXPECT_FLOAT_EQ(d.pivot.X, 0.5f);
            // The pivot at the bottom edge makes the symbol stand on its point instead of being
            // centred on it.
            EXPECT_FLOAT_EQ(d.pivot.Y, 1.0f);
            // The point lies at 250.4 and is cut to the whole pixel.
            EXPECT_FLOAT_EQ(d.pos.Y, 250.f);
            EXPECT_FLOAT_EQ(d.size.Height, float(s));
            EXPECT_FLOAT_EQ(d.size.Width, float(c.group ? s / 2 : s));
        }
        if (c.group) {
            // Two half-width symbols whose inner edges meet at the point.
            EXPECT_FLOAT_EQ(rec.draws[0].pos.X, float(500 - s / 4));
            // With s = 24 each half is 12 wide and centred on 494 and 506, so the inner edges meet
            // at 500.
            EXPECT_FLOAT_EQ(rec.draws[1].pos.X, float(500 + s / 4));
        } else {
            EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 500.f);
        }
    }
    // The selected obstacle gets the ring around its symbol first.
    ObstructionElement o = obstacle(2000, 300, false, {10.004, 49.996});
    DrawerRecording rec;
    renderer->render2D(&o, &map, 1, false, true);
    ASSERT_EQ(rec.draws.size(), 2u);
    EXPECT_EQ(rec.draws[0].texture, renderer->selectedTexture);
    // Twice the icon size, independent of the smaller symbol.
    EXPECT_FLOAT_EQ(rec.draws[0].size.Width, float(static_cast<int>(map.iconSize * 2.0)));
    EXPECT_FLOAT_EQ(rec.draws[0].size.Height, float(static_cast<int>(map.iconSize * 2.0)));
    // Lifts the ring towards the middle of the standing symbol: for a ring of 80 the point lies 50
    // below its top, so the ring's centre is 10 pixels above the foot.
    EXPECT_FLOAT_EQ(rec.draws[0].pivot.Y, 0.625f);
    // Outside the view: nothing.
    ObstructionElement away = obstacle(2000, 300, false, {30.0, 50.0});
    EXPECT_FALSE(draws(away));
}

TEST_F(ObstacleTest, SmallObstaclesAreSkippedAndToldOncePerRun) {
    map.setAltitudeFeet(1000.0);
    // One foot less than the 20 ft that are still drawn.
    ObstructionElement small = obstacle(900, 19);
    // The capture spans all three frames, since the repeats are what must stay silent.
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) {
        DrawerRecording rec;
        renderer->render2D(&small, &map, 42, false, false);
        // A second index shows that the message is remembered per obstacle and not once for all.
        renderer->render2D(&small, &map, 43, false, false);
        EXPECT_TRUE(rec.draws.empty());
    }
    // Fetching the text also ends the capture; until then normal output stays redirected.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Small obstacle: 42 Adapt Conversion!!!\nSmall obstacle: 43 Adapt Conversion!!!\n");
    // Still hit although not drawn, so the pilot can select it.
    EXPECT_TRUE(renderer->isMouseOver2D(&map, &small, 42, {500, 249}));
}

TEST_F(ObstacleTest, HitBoxIsTheSymbolStandingOnThePoint) {
    map.setAltitudeFeet(1000.0);
    // Kept as a fraction here, because the hit box is compared with the unrounded size while the
    // drawing uses whole pixels.
    const double l = map.iconSize * 0.6;
    for (bool group : {false, true}) {
        ObstructionElement o = obstacle(900, 300, group, {10.0, 50.0});  // at (500, 250)
        struct Case {
            int x, y;
            bool hit;
        };
        // Rounded inwards to the outermost whole pixels still in the box. With an icon size of 40
        // the box is 24 wide and high, so left is 488, right 512 and top 226.
        const int left = static_cast<int>(std::ceil(500 - 0.5 * l)), right = static_cast<int>(std::floor(500 + 0.5 * l));
        const int top = static_cast<int>(std::ceil(250 - l));
        // The edges belong to the box, and the foot row 250 is its lowest: 251 misses. The same
        // table serves groups, whose two halves fill the same width.
        const Case cases[] = {{500, 250, true},  {left, top, true},      {right, 250, true},   {left - 1, 240, false},
                              {right + 1, 240, false}, {500, top - 1, false}, {500, 251, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << group << " " << c.x << "," << c.y);
            EXPECT_EQ(renderer->isMouseOver2D(&map, &o, 1, {c.x, c.y}), c.hit);
        }
    }
    // A point outside the panel hits nothing, even on a symbol at its edge.
    ObstructionElement edge = obstacle(900, 300, false, {5.0, 50.0});
    EXPECT_FALSE(renderer->isMouseOver2D(&map, &edge, 1, {-1, 249}));
    // Column 0 belongs to the panel and hits, unlike the mark's hit test, which leaves the view's
    // edge out.
    EXPECT_TRUE(renderer->isMouseOver2D(&map, &edge, 1, {0, 249}));
}

TEST_F(ObstacleTest, AltitudeChangesThatMakeTheDrawnMapStale) {
    // The map goes stale for two reasons: an obstacle crosses the 1100 ft limit, or a visible one
    // changes its clearance by more than 20 m and so perhaps its colour. 100 ft are 30.48 m and
    // count, 50 ft are 15.24 m and don't.
    struct Case {
        bool low;
        double drawn, current;  // feet
        int top, agl;
        bool changes;
    };
    const Case cases[] = {
        {false, 2000, 2100, 950, 300, true},    // 1050 -> 1150 ft: disappears
        {false, 2100, 2000, 950, 300, true},    // ... and comes into view
        {false, 2000, 2100, 1500, 300, true},   // 500 -> 600 ft: 30.48 m, recoloured
        {false, 2000, 2050, 1500, 300, false},  // 15.24 m: same colour
        {false, 2000, 2100, 500, 300, false},   // both above 1100 ft
        {true, 2000, 2100, 500, 300, true},     // low obstacles: every change over 20 m
        {true, 2000, 2050, 500, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " " << c.drawn << "->" << c.current << " top " << c.top);
        map.options.lowObstacles = c.low;
        ObstructionElement o = obstacle(c.top, c.agl);
        char bytes[3];
        o.writeStaticData(bytes);
        // The questions take metres, while the table is in feet like the rest of the tests.
        EXPECT_EQ(renderer->will2DMapChange(&map, &o, c.drawn * 0.3048, c.current * 0.3048), c.changes);
        // Equal answers are possible here because every obstacle in the table is tall enough to be
        // drawn.
        EXPECT_EQ(renderer->may2DMapPotentiallyChange(&map, bytes, c.drawn * 0.3048, c.current * 0.3048), c.changes);
    }
    ObstructionElement o = obstacle(1500, 300);
    char bytes[3];
    o.writeStaticData(bytes);
    // An obstacle too small to draw never changes the map; the static data cannot tell.
    ObstructionElement small = obstacle(1500, 19);
    EXPECT_FALSE(renderer->will2DMapChange(&map, &small, 2000 * 0.3048, 2100 * 0.3048));
    // The bytes come from the 300 ft obstacle with the same top. The pre-filter may say yes where
    // the loaded obstacle then says no; the reverse would leave a stale map.
    EXPECT_TRUE(renderer->may2DMapPotentiallyChange(&map, bytes, 2000 * 0.3048, 2100 * 0.3048));
    // Nothing changes while obstacles are off or the map is zoomed out past them.
    map.options.terrainEnable = false;
    EXPECT_FALSE(renderer->will2DMapChange(&map, &o, 2000 * 0.3048, 2100 * 0.3048));
    EXPECT_FALSE(renderer->may2DMapPotentiallyChange(&map, bytes, 2000 * 0.3048, 2100 * 0.3048));
    map.options.terrainEnable = true;
    // Just past the zoom limit, at which obstacles were still shown.
    map.currentDegAreaOverScreenArea = 15.01;
    EXPECT_FALSE(renderer->will2DMapChange(&map, &o, 2000 * 0.3048, 2100 * 0.3048));
    EXPECT_FALSE(renderer->may2DMapPotentiallyChange(&map, bytes, 2000 * 0.3048, 2100 * 0.3048));
}

TEST_F(ObstacleTest, PreFiltersOverEveryAltitudeCode) {
    // For every value of bytes 1 and 2: the pre-filter of a code that an obstacle's top gives
    // agrees with the drawing of that obstacle, and the codes shown are those of the tops at
    // most 1100 ft below the aircraft (one step from hidden to shown).
    Map3D view(app.context.get(), 20000.0);
    struct Case {
        double own;
        bool low;
    };
    // The altitudes put the limit at different places in the code range; in the last case low
    // obstacles are on and the limit doesn't apply.
    for (const Case& c : {Case{-3000, false}, Case{3000, false}, Case{12345, false}, Case{40000, false},
                          Case{3000, true}}) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.low);
        map.setAltitudeFeet(c.own);
        map.options.lowObstacles = c.low;
        view.activeFilter.lowObstacles = c.low;
        // The 3D view holds its altitude in metres, the map's setter takes feet.
        view.altitude = c.own * 0.3048;
        int steps2D = 0, steps3D = 0, checkedTops = 0;
        bool previous2D = false, previous3D = false;
        for (int code = 0; code < 65536; ++code) {
            // The altitude code is stored low byte first: 0x1234 becomes 0x34, 0x12. The leading 2
            // has to be what writeStaticData gives for the obstacle built below, or the memcmp
            // would not match and checkedTops would stay at 0.
            char bytes[3] = {2, static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
            const bool shown2D = renderer->isPotentiallyRenderable(1, &map, bytes);
            const bool shown3D = renderer->isPotentiallyRenderable3D(1, &view, bytes);
            // The first code has no predecessor to compare with.
            if (code > 0) {
                steps2D += shown2D != previous2D;
                steps3D += shown3D != previous3D;
                EXPECT_TRUE(shown2D || !previous2D) << code;  // higher tops stay shown
                EXPECT_TRUE(shown3D || !previous3D) << code;
            }
            previous2D = shown2D;
            previous3D = shown3D;
            // The code stands for metres and an obstacle takes whole feet, so the decoded top is
            // rounded to the nearest foot.
            const double topFeet = std::round(decode16BitAltitude(static_cast<unsigned short>(code)) / 0.3048);
            ObstructionElement o = obstacle(static_cast<int>(topFeet), 300);
            char written[3];
            o.writeStaticData(written);
            // Compare only when the rounded top encodes back to the same bytes; otherwise the
            // drawing would answer for a neighbouring altitude.
            if (std::memcmp(written, bytes, 3) == 0) {
                ++checkedTops;
                // An assertion, so that the first disagreement ends the test instead of filling
                // the log with thousands.
                ASSERT_EQ(shown2D, draws(o)) << code;
            }
        }
        // At most one step and not exactly one, because with low obstacles on, or with the limit
        // outside the range, the answer stays the same throughout.
        EXPECT_LE(steps2D, 1);
        EXPECT_LE(steps3D, 1);
        EXPECT_GT(checkedTops, 30000);  // about one code in two is the top of a whole number of feet
    }
    map.options.terrainEnable = false;
    view.activeFilter.terrain = false;
    // 257 is 0x0101, so both bytes move together and 256 samples run from 0 to 65535.
    for (int code = 0; code < 65536; code += 257) {
        char bytes[3] = {2, static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
        EXPECT_FALSE(renderer->isPotentiallyRenderable(1, &map, bytes));
        EXPECT_FALSE(renderer->isPotentiallyRenderable3D(1, &view, bytes));
    }
}

TEST_F(ObstacleTest, OneNodeStandsForEveryObstacleIn3D) {
    ASSERT_NE(renderer->obstacleNode, nullptr);
    // The node stays hidden so that the scene's own drawing passes it by; the renderer draws it
    // explicitly, once or twice per obstacle.
    EXPECT_FALSE(renderer->obstacleNode->isVisible());
    Map3D view(app.context.get(), 20000.0);
    view.position = {10.0, 50.0};
    view.altitude = 1300 * 0.3048;
    const ChartPosition north{10.0, 50.0 + 1000.0 / 111194.940345393};  // 1 km north
    struct Case {
        int msl, agl;
        bool group;
        float height, width;
        irr::video::ITexture* texture;
    };
    // Heights are the feet above ground in metres: 300 ft is 91.44 m, 820 ft is 249.936 m. The
    // width equals the height up to 200 m and stays there. With 5 ft above ground the height is
    // taken from sea level, 1000 x 0.3048 = 304.8 m.
    const Case cases[] = {
        {1000, 300, false, 91.44f, 91.44f, renderer->lowObstacleTexture},
        {1000, 5, false, 304.8f, 200.f, renderer->lowObstacleTexture},  // no height above ground: from sea level
        {1300, 820, true, 249.936f, 200.f, renderer->lowObstacleTexture},  // 250 m high, 200 m wide
        {2000, 1001, false, 305.1048f, 200.f, renderer->highObstacleTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msl);
        // Node draws pile up in the view, so the count is valid for one case only after this.
        view.drawnNodes.clear();
        ObstructionElement o = obstacle(c.msl, c.agl, c.group, north);
        renderer->render3D(&o, &view, 1);
        ASSERT_EQ(view.drawnNodes.size(), c.group ? 2u : 1u);
        // The foot is the top less the height, relative to the view's position: in the first case
        // 304.8 - 91.44 = 213.36 m above sea level.
        const irr::core::vector3df foot =
            ChartPosition2Vector3df(view.position, north, static_cast<float>(c.msl * 0.3048) - c.height);
        for (size_t i = 0; i < view.drawnNodes.size(); ++i) {
            const Map3D::NodeDraw& d = view.drawnNodes[i];
            EXPECT_TRUE(d.transparent);
            EXPECT_NEAR(d.scale.X, c.width, 1e-3);
            EXPECT_NEAR(d.scale.Y, c.height, 1e-3);
            EXPECT_NEAR(d.scale.Z, c.width, 1e-3);
            // The two nodes of a group are moved half a width east and west, so 200 m wide ones
            // have their centres 100 m from the point and touch there.
            const float shift = c.group ? (i == 0 ? 0.5f : -0.5f) * c.width : 0.f;
            EXPECT_NEAR(d.position.X, foot.X + shift, 1e-2);
            EXPECT_NEAR(d.position.Y, foot.Y, 1e-3);
            EXPECT_NEAR(d.position.Z, foot.Z, 1e-2);
        }
        // One node serves all obstacles, so its material holds the values of the latest drawing.
        const irr::video::SMaterial& m = renderer->obstacleNode->getMaterial(0);
        EXPECT_EQ(m.getTexture(0), c.texture);
        // Taken from the view's altitude of 1300 ft: a top of 1000 leaves 91.44 m, a top of 2000
        // is above the aircraft and gives red.
        EXPECT_EQ(m.EmissiveColor, ObstructionRenderer::calcColor((1300 - c.msl) * 0.3048));
        EXPECT_EQ(m.DiffuseColor, m.EmissiveColor);
        EXPECT_FALSE(m.BackfaceCulling);
        // Clamping keeps the opposite edge of the picture from showing at the border.
        EXPECT_EQ(m.TextureLayer[0].TextureWrapU, irr::video::ETC_CLAMP);
        EXPECT_FALSE(renderer->obstacleNode->isVisible());
    }
    // Beyond the view's range, too small to see, or hidden by the options: nothing drawn.
    view.drawnNodes.clear();
    ObstructionElement far = obstacle(1000, 300, false, {10.0, 50.3});  // 33 km
    renderer->render3D(&far, &view, 1);
    ObstructionElement tiny = obstacle(1000, 20, false, {10.0, 50.1});  // 6 m by 6 m at 11 km
    renderer->render3D(&tiny, &view, 1);
    ObstructionElement low = obstacle(100, 300, false, north);  // 1200 ft below
    renderer->render3D(&low, &view, 1);
    EXPECT_TRUE(view.drawnNodes.empty());
    // The same obstacle now passes. The list isn't cleared afterwards, so the unchanged count of 1
    // in the last check means that switching terrain off prevented another draw.
    view.activeFilter.lowObstacles = true;
    renderer->render3D(&low, &view, 1);
    EXPECT_EQ(view.drawnNodes.size(), 1u);
    view.activeFilter.terrain = false;
    renderer->render3D(&low, &view, 1);
    EXPECT_EQ(view.drawnNodes.size(), 1u);
}

TEST_F(ObstacleTest, SketchTextsAndPriorities) {
    ObstructionElement o = obstacle(1234, 1001);
    DrawerRecording rec;
    // The middle of this rectangle is (250, 200), from which the positions below are taken.
    EXPECT_EQ(renderer->renderSketch(&o, irr::core::rect<int>(100, 100, 400, 300)), 1.0f);
    // 72 px: a tenth of the 720 px screen height, the rectangle being larger.
    EXPECT_EQ(renderer->renderSketch(&o, irr::core::rect<int>(0, 0, 50, 40)), 1.0f);  // the rectangle's 40 px
    // The recording was not cleared between the calls, so draw 0 is the first sketch and draw 1
    // the second.
    ASSERT_EQ(rec.draws.size(), 2u);
    EXPECT_EQ(rec.draws[0].texture, renderer->highObstacleTexture);
    // A fixed colour: the sketch has no own altitude from which a clearance could follow.
    EXPECT_EQ(rec.draws[0].color.color, 0xFF0046FFu);
    EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 250.f - 36.f);
    EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, 200.f - 36.f);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 72.f);
    // Pivot 0 means that the position is the top left corner, unlike the standing symbol on the
    // map.
    EXPECT_FLOAT_EQ(rec.draws[0].pivot.X, 0.f);
    EXPECT_FLOAT_EQ(rec.draws[1].size.Height, 40.f);
    // Centred in the 50 pixels of width: (50 - 40) / 2 = 5.
    EXPECT_FLOAT_EQ(rec.draws[1].pos.X, 5.f);
    // The sketch also leaves the drawer at white, so what is drawn next isn't tinted.
    EXPECT_EQ(rec.calls.back().kind, Drawer2DCall::SET_COLOR);
    EXPECT_EQ(rec.calls.back().color.color, 0xFFFFFFFFu);

    units::UnitConverter feet(true), metres(false);
    EXPECT_EQ(renderer->getSelectionListLabel(&o, &feet), "1234 ft MSL");
    // 1234 x 0.3048 = 376.12, shown without decimals; likewise 1001 ft become 305 m in the title.
    EXPECT_EQ(renderer->getSelectionListLabel(&o, &metres), "376 m MSL");
    std::wstring title, subtitle;
    renderer->getTitles(title, subtitle, &o, &metres);
    EXPECT_EQ(title, L"Altitude MSL: 376 m AGL: 305 m");
    EXPECT_EQ(subtitle, L"Obstacle");
    EXPECT_TRUE(renderer->getSelectionListDetails(&o, &feet, true).empty());
    EXPECT_EQ(renderer->getPriority(&o), 350);
    EXPECT_EQ(renderer->getSelectPriority(&o), 399);
}

TEST(ObstacleRendererWithoutMedia, SkipsWhatItCouldNotLoad) {
    MapTestApp app;  // no media folder at all
    ObstructionRenderer renderer(app.context.get());
    EXPECT_EQ(renderer.lowObstacleTexture, nullptr);
    EXPECT_EQ(renderer.obstacleNode, nullptr);
    FlyingMap map(app.context.get());
    map.options.terrainEnable = true;
    Map3D view(app.context.get(), 20000.0);
    // About 1.1 km south of the obstacle, well within the view's range, so distance is no reason
    // for the empty list.
    view.position = {10.0, 49.99};
    ObstructionElement o = obstacle(1000, 300);
    DrawerRecording rec;
    // Drawn as selected, so the ring's picture has to be skipped as well as the symbol's.
    renderer.render2D(&o, &map, 1, false, true);
    renderer.render3D(&o, &view, 1);
    // The sketch still returns 1.0, although it draws nothing.
    EXPECT_EQ(renderer.renderSketch(&o, irr::core::rect<int>(0, 0, 100, 100)), 1.0f);
    EXPECT_TRUE(rec.draws.empty());
    EXPECT_TRUE(view.drawnNodes.empty());
}

// ---- On a real OpenGL window ----

namespace {

// Gives the renderer a 640 x 480 OpenGL window, so that blending, tint and camera projection are
// tested as they appear on the screen.
struct ObstacleRendering : ::testing::Test {
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(640, 480));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        driver = window->driver();
        // Has to come before the pictures are loaded, since the flag acts when a texture is
        // created.
        driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
        // Plain white symbols: what shows is the tint alone.
        rendererkit::linkMedia(driver, dir.path(),
                               {"low_obstruction_white_border.png", "high_obstruction_white_border.png"});
        context = std::make_unique<MapTestContext>(window->device(), dir.path());
        // Without alpha blending the transparent parts of the symbols would cover the background.
        context->drawer->setMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
        renderer = std::make_unique<ObstructionRenderer>(context.get());
    }
    // Also runs when no window could be opened; resetting the empty pointers then does nothing.
    // The window goes last, as the context was built on its device.
    void TearDown() override {
        renderer.reset();
        context.reset();
        // This static state outlives the fixture and would otherwise carry over into the next test
        // in the process.
        Drawer2D::initStaticVars();
        window.reset();
    }

    // Dark blue shares no red or green with the tints, so symbol and background can't be mistaken
    // for each other.
    const irr::video::SColor background{255, 0, 0, 96};
    TempDir dir;
    std::unique_ptr<GLTestWindow> window;
    irr::video::IVideoDriver* driver = nullptr;
    std::unique_ptr<MapTestContext> context;
    std::unique_ptr<ObstructionRenderer> renderer;
};

}  // namespace

TEST_F(ObstacleRendering, SymbolColoursOnTheMap) {
    FlyingMap map(context.get());
    map.options.terrainEnable = true;
    map.setView({10.0, 50.0}, 1.0, 640, 480);
    // The edges are set by hand after setView: 6.4 degrees over 640 columns and 4.8 over 480 rows.
    // Longitude 5.0 + x / 100 falls on column x, and latitude 50 on row (52.4 - 50) x 100 = 240.
    map.viewWest = map.queryWest = 5.0;
    map.viewEast = map.queryEast = 11.4;
    map.viewNorth = map.queryNorth = 52.4;
    map.viewSouth = map.querySouth = 47.6;  // one pixel per 0.01 degree
    map.currentDegAreaOverScreenArea = 1.0;
    map.setAltitudeFeet(1000.0);
    const int s = static_cast<int>(map.iconSize * 0.6);
    struct Case {
        int x, top;
        bool group;
        irr::video::SColor colour;
    };
    // From 1000 ft the clearances are 200, 300, 500 and 1000 ft: red, orange, yellow-green and
    // full green. The last is still inside the 1100 ft limit.
    const Case cases[] = {{100, 800, false, {255, 255, 0, 0}},
                          {200, 700, false, {255, 255, 62, 0}},
                          {300, 500, false, {255, 213, 255, 0}},
                          {400, 0, true, {255, 0, 255, 0}}};
    ASSERT_TRUE(driver->beginScene(true, true, background));
    for (const Case& c : cases) {
        ObstructionElement o = obstacle(c.top, 300, c.group, {5.0 + c.x * 0.01, 50.0});  // at (x, 240)
        // The column doubles as the index, which gives each obstacle one of its own.
        renderer->render2D(&o, &map, c.x, false, false);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Inside the symbol standing on (x, 240), beside it, and above it.
        if (c.group) {
            // A quarter of s to either side is the middle of each half; column x itself would be
            // the seam between them.
            GLTestWindow::expectColour(window->pixel(c.x - s / 4, 240 - s / 2), c.colour, "left of a group");
            GLTestWindow::expectColour(window->pixel(c.x + s / 4, 240 - s / 2), c.colour, "right of a group");
        } else {
            GLTestWindow::expectColour(window->pixel(c.x, 240 - s / 2), c.colour, "symbol");
        }
        // The symbol ends half of s from its point, so this is another half width outside it.
        GLTestWindow::expectColour(window->pixel(c.x + s, 240 - s / 2), background, "beside");
        GLTestWindow::expectColour(window->pixel(c.x, 240 - s - 3), background, "above");
        GLTestWindow::expectColour(window->pixel(c.x, 243), background, "below the foot");
    }
    // Closed after the last probe, because the pixels are read from the buffer still being drawn.
    driver->endScene();
}

TEST_F(ObstacleRendering, MeshStandsAtTheObstacleWithItsHeight) {
    ASSERT_NE(renderer->obstacleNode, nullptr);
    irr::scene::ISceneManager* scene = window->device()->getSceneManager();
    // With no ambient light, the visible colour is the emissive one that the renderer sets from
    // the clearance.
    scene->setAmbientLight(irr::video::SColorf(0.f, 0.f, 0.f, 1.f));
    // Eye 259 m up, looking north at the obstacle 500 m away whose 91.44 m stand from 213.36 to
    // 304.8 m: 72 degrees of view over 480 rows put its top 30 rows above the middle, its foot
    // 30 rows below, and its sides 30 columns left and right.
    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, irr::core::vector3df(0.f, 259.08f, 0.f), irr::core::vector3df(0.f, 259.08f, 500.f));
    // Matches the window, so that a metre takes as many columns as rows and the same 30 pixels
    // hold for both directions.
    camera->setAspectRatio(640.f / 480.f);
    Map3D view(context.get(), 20000.0);
    // The camera stands at the origin, which is this position in the scene's coordinates.
    view.position = {10.0, 50.0};
    // Used for colour and visibility alone; the eye height is the camera's 259.08 m, halfway
    // between foot and top.
    view.altitude = 1300 * 0.3048;  // 300 ft above the top
    const ChartPosition ahead{10.0, 50.0 + 500.0 / 111194.940345393};
    const irr::video::SColor tint(255, 255, 62, 0);
    for (bool group : {false, true}) {
        SCOPED_TRACE(group);
        ObstructionElement o = obstacle(1000, 300, group, ahead);
        ASSERT_TRUE(driver->beginScene(true, true, background));
        scene->drawAll();  // the camera's transforms; the node itself stays hidden there
        // Has to follow drawAll, whose camera transforms it draws with.
        renderer->render3D(&o, &view, 1);
        // Column 310 and not 320, because 320 is the seam of a group. A single obstacle covers
        // columns 290 to 350 and the left one of a group 260 to 320, so 310 lies in both. The rows
        // are 210 to 270, which 214 and 266 just fall within and 205 and 275 miss.
        window->expectPixels({{"middle", 310, 240, tint},
                              {"near the top", 310, 214, tint},
                              {"near the foot", 310, 266, tint},
                              {"above the top", 310, 205, background},
                              {"below the foot", 310, 275, background}},
                             12);
        // A group is two obstacles side by side, each one width wide.
        GLTestWindow::expectColour(window->pixel(320 - 50, 240), group ? tint : background, "left", 12);
        // 370 is inside the right one of a group, columns 320 to 380, but 20 beyond the edge of a
        // single obstacle.
        GLTestWindow::expectColour(window->pixel(320 + 50, 240), group ? tint : background, "right", 12);
        // 250 is outside even the group, which begins at 260; a wider mesh or a larger shift would
        // show here.
        GLTestWindow::expectColour(window->pixel(320 - 70, 240), background, "far left", 12);
        driver->endScene();
    }
}
