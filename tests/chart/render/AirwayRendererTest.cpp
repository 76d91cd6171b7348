// The airway renderer: the display rule, coloured lines once per pass, the glow of a selected
// segment, the hit along the line, the sketch and its scale, and the titles.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeTexture.h"
#include "PointRendererKit.h"
#include "chart/AirwayElement.h"
#include "chart/render/AirwayRenderer.h"
#include "common/mathUtils.h"

namespace airway_renderer_test {

using pointkit::at;

namespace {

// The preFilterMismatches helper hands its int straight to setFlags, so these bit values have to
// line up with the usage flags it pairs with each static value. With the two swapped, the states
// that have only low or only high IFR on would count mismatches.
enum Flags { HIGH = 1, LOW = 2 };

// The start state is a two-way low segment with airways and low IFR on, running from pixel (100,
// 100) to (300, 200). Its midpoint, (200, 150), therefore serves as a certain hit and as the place
// of the arrow.
struct AirwayRendererTest : ::testing::Test {
    AirwayRendererTest() {
        airway.start = at(100.0, 100.0);
        airway.end = at(300.0, 200.0);
        airway.name = "T161";
        airway.lowAltUsage = 1;
        scene.map.options.airways = true;
        scene.map.options.lowIFR = true;
        // A texture of its own, distinct from the one the renderer loads, so that a test can tell
        // which of the two arrows was drawn.
        scene.map.oneDirTexture = &arrow;
    }
    // Writes both fields, so a bit that is not given clears its usage, including the low usage set
    // by the constructor.
    void setFlags(int flags) {
        airway.highAltUsage = (flags & HIGH) != 0;
        airway.lowAltUsage = (flags & LOW) != 0;
    }
    pointkit::Scene scene;
    // Members are built in order of declaration, and the context comes from the scene, so the
    // scene has to stay above the renderer.
    AirwayRenderer renderer{scene.context()};
    AirwayElement airway;
    // Collects the drawer's calls without being handed to the renderer. The calls pile up until
    // clear(), so a test that draws more than once clears in between or counts old calls too.
    DrawerRecording rec;
    FakeTexture arrow{irr::core::dimension2d<irr::u32>(128, 128)};
};

}  // namespace

TEST_F(AirwayRendererTest, PicturesAndRanks) {
    EXPECT_EQ(renderer.glowTexture, scene.texture("media/glow.png"));
    EXPECT_EQ(renderer.airwayTexture, scene.texture("media/airway.png"));
    EXPECT_EQ(renderer.oneDirTexture, scene.texture("media/onedir.png"));
    EXPECT_NE(renderer.airwayTexture, nullptr);
    EXPECT_EQ(renderer.getPriority(&airway), 400);
    EXPECT_EQ(renderer.getSelectPriority(&airway), 102110);
    char staticData[3];
    airway.writeStaticData(staticData);
    // Usage and options would let this segment onto the map, so the refusal comes from the 3D view
    // itself.
    EXPECT_FALSE(renderer.isPotentiallyRenderable3D(1, &scene.view, staticData));
    renderer.render3D(&airway, &scene.view, 1);
    EXPECT_TRUE(scene.view.sortedLabels.empty());
}

TEST_F(AirwayRendererTest, DisplayRule) {
    struct Case {
        const char* what;
        int flags;
        bool airways, lowIFR, highIFR;
        double zoom;
        bool shown;
    };
    // A segment shows when airways are on, the zoom value is at most 30 and at least one of its
    // usages has its IFR option on. A segment with both flags thus passes with low IFR alone,
    // while a high one does not.
    const Case cases[] = {
        {"high segment, only low IFR on", HIGH, true, true, false, 1.0, false},
        {"both flags, only low IFR on", HIGH | LOW, true, true, false, 1.0, true},
        {"high segment, high IFR on", HIGH, true, false, true, 1.0, true},
        {"low segment, airways off", LOW, false, true, true, 1.0, false},
        {"no usage flags", 0, true, true, true, 1.0, false},
        {"at exactly 30", LOW, true, true, false, 30.0, true},
        {"beyond 30", LOW, true, true, false, 30.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(c.flags);
        scene.map.options.airways = c.airways;
        scene.map.options.lowIFR = c.lowIFR;
        scene.map.options.highIFR = c.highIFR;
        scene.map.currentDegAreaOverScreenArea = c.zoom;
        char staticData[3];
        airway.writeStaticData(staticData);
        // The same answer is expected from the static data, from the loaded flags, from the mouse
        // hit and from the drawing. The mouse sits on the middle of the line, so a miss can only
        // come from the display rule.
        EXPECT_EQ(renderer.isPotentiallyRenderable(1, &scene.map, staticData), c.shown);
        EXPECT_EQ(renderer.hlp_isRenderable(&scene.map, airway.lowAltUsage, airway.highAltUsage), c.shown);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &airway, 1, {200, 150}), c.shown);
        // Starts a new pass. All cases draw under id 1, so without this the second visible case
        // would be skipped as already drawn and record no line.
        renderer.OnPreRender2D();
        rec.clear();
        renderer.render2D(&airway, &scene.map, 1, false, false);
        EXPECT_EQ(rec.of(Drawer2DCall::DRAW_LINE).size(), c.shown ? 1u : 0u);
    }
}

TEST_F(AirwayRendererTest, PreFilterAgreesWithTheLoadedSegmentForEveryStaticValue) {
    struct State {
        bool airways, lowIFR, highIFR;
        double zoom;
    };
    // The states cover each IFR option alone, both together at the limit of 30, airways off, and a
    // zoom just past the limit.
    const State states[] = {{true, true, false, 1.0},
                            {true, false, true, 10.0},
                            {true, true, true, 30.0},
                            {false, true, true, 1.0},
                            {true, true, true, 31.0}};
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << s.airways << s.lowIFR << s.highIFR << " " << s.zoom);
        scene.map.options.airways = s.airways;
        scene.map.options.lowIFR = s.lowIFR;
        scene.map.options.highIFR = s.highIFR;
        scene.map.currentDegAreaOverScreenArea = s.zoom;
        // Counts the static values for which the pre-filter and the loaded segment disagree. The
        // second lambda changes the shared airway before it asks for the hit at the line's
        // midpoint, so the flags of the last call remain set afterwards.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      1, [&](char* data) { return renderer.isPotentiallyRenderable(1, &scene.map, data); },
                      [&](int flags) {
                          setFlags(flags);
                          return renderer.isMouseOver2D(&scene.map, &airway, 1, {200, 150});
                      }),
                  0);
        // Never in the 3D view.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      1, [&](char* data) { return renderer.isPotentiallyRenderable3D(1, &scene.view, data); },
                      [&](int) { return false; }),
                  0);
    }
}

TEST_F(AirwayRendererTest, ColourByDesignator) {
    struct Case {
        const char* name;
        irr::video::SColor colour;
    };
    // The match is case-sensitive: T161 gets the blue it shares with Q35, but t161 falls back to
    // the grey of UL607. An empty name also ends up grey and must not break the lookup.
    const Case cases[] = {{"T161", 0xFF3C96E1}, {"Q35", 0xFF3C96E1}, {"IW5", 0xFFCDAA78},
                          {"UL607", 0xFF606060}, {"t161", 0xFF606060}, {"", 0xFF606060}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        airway.name = c.name;
        renderer.OnPreRender2D();
        rec.clear();
        renderer.render2D(&airway, &scene.map, 1, false, false);
        const std::vector<Drawer2DCall> lines = rec.of(Drawer2DCall::DRAW_LINE);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].color, c.colour);
        // The last call puts the colour back to white, so that whatever is drawn next is not
        // tinted by the airway.
        EXPECT_EQ(rec.calls.back().kind, Drawer2DCall::SET_COLOR);
        EXPECT_EQ(rec.calls.back().color, irr::video::SColor(0xFFFFFFFF));
    }
}

TEST_F(AirwayRendererTest, LineOncePerPassAndTheGlowOfTheSelectedSegment) {
    // 1280 pixels wide: 5.667 pixels, rounded to 6.
    EXPECT_EQ(renderer.lineWidth(), 6);
    renderer.OnPreRender2D();
    renderer.render2D(&airway, &scene.map, 1, false, false);
    std::vector<Drawer2DCall> lines = rec.of(Drawer2DCall::DRAW_LINE);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].texture, renderer.airwayTexture);
    EXPECT_EQ(lines[0].from, irr::core::vector2d<irr::f32>(100.f, 100.f));
    EXPECT_EQ(lines[0].to, irr::core::vector2d<irr::f32>(300.f, 200.f));
    EXPECT_FLOAT_EQ(lines[0].width, 6.f);
    EXPECT_FLOAT_EQ(lines[0].centre, 0.5f);
    EXPECT_TRUE(rec.of(Drawer2DCall::DRAW).empty());  // no arrow on a two-way segment
    // Drawn already in this pass (another tile or leaf): skipped.
    rec.clear();
    renderer.render2D(&airway, &scene.map, 1, true, false);
    EXPECT_TRUE(rec.calls.empty());
    // Selected: glow four times as wide under the line, drawn although drawn already.
    renderer.screenWidth = 1920;  // 8.5001 pixels, rounded to 9
    // The last argument marks the segment as selected. The width follows the new screen width at
    // once, so the glow is 4 x 9 = 36 pixels.
    renderer.render2D(&airway, &scene.map, 2, false, true);
    lines = rec.of(Drawer2DCall::DRAW_LINE);
    // The call before this one recorded nothing, so both lines belong to the selected drawing.
    // Their order matters: the glow comes first and the airway is painted over it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].texture, renderer.glowTexture);
    EXPECT_EQ(lines[0].color, irr::video::SColor(0xFFFFFFFF));
    EXPECT_FLOAT_EQ(lines[0].width, 36.f);
    EXPECT_EQ(lines[1].texture, renderer.airwayTexture);
    EXPECT_FLOAT_EQ(lines[1].width, 9.f);
    // ... and not entered as drawn: the unselected drawing still comes.
    rec.clear();
    // Id 2 has so far been drawn only as selected. Had that drawing been entered, this call would
    // be skipped, as it would be for id 1.
    renderer.render2D(&airway, &scene.map, 2, false, false);
    EXPECT_EQ(rec.of(Drawer2DCall::DRAW_LINE).size(), 1u);
    // A new pass draws everything again.
    renderer.OnPreRender2D();
    rec.clear();
    renderer.render2D(&airway, &scene.map, 1, false, false);
    EXPECT_EQ(rec.of(Drawer2DCall::DRAW_LINE).size(), 1u);
    EXPECT_TRUE(scene.map.labels.empty());  // airways have no labels
}

TEST_F(AirwayRendererTest, OneWaySegmentsGetTheMapsArrow) {
    // The arrow sits at the midpoint and is turned by the line's angle, negated because screen y
    // grows downwards: 200 across and 100 down gives about -26.6 degrees.
    airway.oneDirection = 1;
    renderer.render2D(&airway, &scene.map, 1, false, false);
    const std::vector<Drawer2DCall> draws = rec.of(Drawer2DCall::DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, &arrow);
    EXPECT_EQ(draws[0].pos, irr::core::vector2d<irr::f32>(200.f, 150.f));
    // Pointing from start to end: down and right on the screen.
    EXPECT_NEAR(draws[0].rotation, -std::atan2(100.0, 200.0) * 57.29577951, 1e-3);
}

TEST_F(AirwayRendererTest, HitAlongTheLine) {
    // Half the map's symbol radius (37 / 2 = 18 pixels) on either side of the line, measured to
    // its nearest point.
    ASSERT_EQ(scene.map.symbolRadius / 2, 18);
    struct Case {
        int x, y;
        bool hit;
    };
    // (193, 164) lies about 15.7 pixels from the line and hits, (191, 168) about 20.1 and misses.
    // (317, 200) and (319, 200) are past the end, where the nearest point is the end itself, 17
    // and 19 pixels away. Measured to an endless line, the latter would be only 8.5 pixels off and
    // would wrongly hit.
    const Case cases[] = {{200, 150, true}, {100, 100, true}, {300, 200, true}, {193, 164, true},
                          {191, 168, false}, {317, 200, true}, {319, 200, false}, {50, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &airway, 1, {c.x, c.y}), c.hit);
    }
}

TEST_F(AirwayRendererTest, SketchFollowsTheCourseNorthUp) {
    // A map line would be 9 pixels wide at this screen width. The sketch still expects 3, since
    // its sizes follow the box and not the screen.
    renderer.screenWidth = 1920;
    renderer.screenHeight = 1080;
    struct Case {
        const char* what;
        ChartPosition start, end;
        irr::core::vector2d<irr::f32> from, to;
        float rotation;
    };
    // A 100 x 60 box: r = 30, the line 3 wide, centre (60, 50). The offsets are cut to whole
    // pixels: along a parallel away from the equator the great circle starts a little north of
    // east (89.96 degrees at 50 north), which takes a pixel off the line's ends.
    const Case cases[] = {
        {"north-bound", {10.0, 50.0}, {10.0, 50.1}, {60.f, 80.f}, {60.f, 20.f}, 90.f},
        {"east-bound", {10.0, 0.0}, {10.1, 0.0}, {30.f, 50.f}, {90.f, 50.f}, 0.f},
        {"east along 50 north", {10.0, 50.0}, {10.1, 50.0}, {31.f, 50.f}, {89.f, 50.f}, 0.0383f},
        {"south-west-bound", {10.1, 0.1}, {10.0, 0.0}, {81.f, 29.f}, {39.f, 71.f}, -135.f},
    };
    // Makes the arrow one of the calls expected for each sketch.
    airway.oneDirection = 1;
    for (const Case& c : cases) {
        // Positions are longitude first. South-west-bound shows the cut: 30 x cos 45 is 21.2, so
        // the ends lie 21 pixels from the centre (60, 50), at (81, 29) and (39, 71). Rotation
        // counts counter-clockwise from east, hence 90 for north and -135 here.
        SCOPED_TRACE(c.what);
        airway.start = c.start;
        airway.end = c.end;
        rec.clear();
        // No new pass is started between the cases, because the sketch is drawn each time
        // regardless of what was drawn before.
        const float scale = renderer.renderSketch(&airway, irr::core::rect<int>(10, 20, 110, 80));
        // The scale is pixels per unit of distance: the line spans 2r = 60 pixels for the whole
        // length of the segment.
        EXPECT_FLOAT_EQ(scale, static_cast<float>(60.0 / calcDistance2(airway.start, airway.end)));
        // Colour, line, arrow and the return to white, in that order. The checks below index into
        // this list, so a wrong count has to stop the test here.
        ASSERT_EQ(rec.calls.size(), 4u);
        EXPECT_EQ(rec.calls[0].kind, Drawer2DCall::SET_COLOR);
        EXPECT_EQ(rec.calls[0].color, irr::video::SColor(0xFF3C96E1));
        const Drawer2DCall& line = rec.calls[1];
        EXPECT_EQ(line.kind, Drawer2DCall::DRAW_LINE);
        EXPECT_EQ(line.texture, renderer.airwayTexture);
        EXPECT_EQ(line.from, c.from);
        EXPECT_EQ(line.to, c.to);
        EXPECT_FLOAT_EQ(line.width, 3.f);
        EXPECT_FLOAT_EQ(line.centre, 0.5f);
        const Drawer2DCall& arrowDraw = rec.calls[2];
        // Unlike on the map, the arrow here is the renderer's own texture.
        EXPECT_EQ(arrowDraw.texture, renderer.oneDirTexture);
        EXPECT_EQ(arrowDraw.pos, irr::core::vector2d<irr::f32>(60.f, 50.f));
        EXPECT_EQ(arrowDraw.size, irr::core::dimension2d<irr::f32>(30.f, 30.f));
        EXPECT_NEAR(arrowDraw.rotation, c.rotation, 1e-3);
        EXPECT_EQ(arrowDraw.pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        EXPECT_EQ(rec.calls[3].color, irr::video::SColor(0xFFFFFFFF));
    }
    // A segment whose ends coincide has no scale for the procedure preview.
    airway.end = airway.start;
    // NaN compares unequal even to itself, so callers need isnan to recognise this result.
    EXPECT_TRUE(std::isnan(renderer.renderSketch(&airway, irr::core::rect<int>(10, 20, 110, 80))));
}

TEST_F(AirwayRendererTest, Texts) {
    std::wstring title, subtitle;
    airway.name = "Ü12";
    renderer.getTitles(title, subtitle, &airway, nullptr);
    // The non-ASCII letter has to arrive as one wide character, not as its separate bytes.
    EXPECT_EQ(title, L"\u00dc12");
    EXPECT_EQ(subtitle, L"Airway");
    // Compared with the element's own label, so the list text follows any change made there.
    EXPECT_EQ(renderer.getSelectionListLabel(&airway, nullptr), airway.getIndicatedLabel(false, nullptr));
    // Airways offer no details for the selection list, even with the last argument true.
    EXPECT_TRUE(renderer.getSelectionListDetails(&airway, nullptr, true).empty());
}

}  // namespace airway_renderer_test
