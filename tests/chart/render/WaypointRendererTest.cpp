// The waypoint renderer: layer rules by zoom, usage, IFR options and procedure, the symbol and
// its label, the hit box, the 3D label, the sketch and the texts.
#include <gtest/gtest.h>

#include "FakeTexture.h"
#include "PointRendererKit.h"
#include "chart/WaypointElement.h"
#include "chart/render/WaypointRenderer.h"
#include "common/mathUtils.h"

namespace waypoint_renderer_test {

using pointkit::at;

namespace {

// The five values match bits 0 to 4 of static byte 1. The pre-filter test relies on this when it
// looks up v & 0x1F in tables that were filled through setFlags.
enum Flags { HIGH = 1, LOW = 2, AIRWAYS = 4, PUBLIC = 8, REPORTING = 16 };

void setFlags(WaypointElement& w, int flags) {
    w.highAltUsage = (flags & HIGH) != 0;
    w.lowAltUsage = (flags & LOW) != 0;
    w.usedByAirways = (flags & AIRWAYS) != 0;
    w.isPublic = (flags & PUBLIC) != 0;
    w.isReportingPoint = (flags & REPORTING) != 0;
}

// Swaps the renderer's pictures for fakes of known size, which the size checks need; fix is 128 x
// 100, so a lost aspect ratio shows. The fakes are declared after the renderer, yet their
// addresses can be handed out because the constructor body runs once all members exist.
struct WaypointRendererTest : ::testing::Test {
    WaypointRendererTest() {
        point.position = at(500.0, 250.0);
        point.identifier = "ÖSTER";
        // The null device's textures have no size; the symbols keep their picture's aspect.
        renderer.styles[0].waypointTexture = renderer.styles[1].waypointTexture = &fix;
        renderer.styles[0].reportingPointTexture = &darkReportingPoint;
        renderer.styles[1].reportingPointTexture = &lightReportingPoint;
        // Has to follow the assignments above: copied earlier, style 2 would keep the pictures the
        // renderer set up for itself instead of the fakes.
        renderer.styles[2] = renderer.styles[1];
    }
    // Draws the point once in a fresh pass.
    void draw(int index, bool selected = false) {
        scene.map.labels.clear();
        scene.map.clearOneTimeRenderLocks();
        rec.clear();
        renderer.render2D(&point, &scene.map, index, false, selected);
    }
    pointkit::Scene scene;
    WaypointRenderer renderer{scene.context()};
    WaypointElement point;
    DrawerRecording rec;
    FakeTexture fix{irr::core::dimension2d<irr::u32>(128, 100)};
    FakeTexture darkReportingPoint{irr::core::dimension2d<irr::u32>(128, 128)};
    FakeTexture lightReportingPoint{irr::core::dimension2d<irr::u32>(128, 128)};
};

}  // namespace

TEST_F(WaypointRendererTest, StylesAndPictures) {
    // The fixture's renderer holds fakes by now, so a second one is built to see the pictures its
    // constructor loads.
    WaypointRenderer fresh(scene.context());
    EXPECT_EQ(fresh.selectedTexture, scene.texture("media/selected.png"));
    irr::video::ITexture* fix = scene.texture("media/waypoint.png");
    // Without this, the comparisons below would also pass with null on both sides.
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fresh.styles[0].waypointTexture, fix);
    EXPECT_EQ(fresh.styles[0].reportingPointTexture, scene.texture("media/reppoint.png"));
    for (int s : {1, 2}) {
        const WaypointRenderer::WaypointStyle& style = fresh.styles[s];
        EXPECT_EQ(style.waypointTexture, fix);
        EXPECT_EQ(style.reportingPointTexture, scene.texture("media/icaoRP.png"));
        EXPECT_FLOAT_EQ(style.symbolScale, 0.85f);
        EXPECT_EQ(style.waypointLabelColor, irr::video::SColor(0xFF000102));
        EXPECT_EQ(style.reportingPointLabelColor, irr::video::SColor(0xFF0012B4));
        EXPECT_FALSE(style.labelBoxed);
    }
    setFlags(point, PUBLIC);
    EXPECT_EQ(renderer.getPriority(&point), 800);
    EXPECT_EQ(renderer.getSelectPriority(&point), 102310);
    setFlags(point, AIRWAYS);
    // Without PUBLIC the selection rank drops by 400, from 102310 to 101910.
    EXPECT_EQ(renderer.getSelectPriority(&point), 101910);
}

TEST_F(WaypointRendererTest, LayerRuleOnTheMap) {
    struct Case {
        const char* what;
        int flags;
        double zoom;
        bool lowIFR, highIFR, target;
        bool drawn, labelled;
    };
    // A plain public fix shows up to 0.3 inclusive and is labelled up to 0.075 inclusive. A
    // reporting point shows below 1.0, with 1.0 itself excluded. Airway fixes with a matching IFR
    // option, and the procedure target, go up to 15 inclusive; unlike a VOR, a target beyond its
    // limit is hidden. Points that are not public pass by the airway flag or as the target, but
    // not on zoom alone.
    const Case cases[] = {
        {"public fix, no usage, zoomed in", PUBLIC, 0.2, false, false, false, true, false},
        {"public fix, no usage, closer", PUBLIC, 0.05, false, false, false, true, true},
        {"public fix, no usage, at the label limit", PUBLIC, 0.075, false, false, false, true, true},
        {"public fix, no usage, just out", PUBLIC, 0.31, false, false, false, false, false},
        {"public fix at exactly 0.3", PUBLIC, 0.3, false, false, false, true, false},
        {"reporting point", PUBLIC | REPORTING, 0.9, false, false, false, true, true},
        {"reporting point at 1.0", PUBLIC | REPORTING, 1.0, false, false, false, false, false},
        {"low airway fix, low IFR on", PUBLIC | AIRWAYS | LOW, 5.0, true, false, false, true, true},
        {"low airway fix, low IFR off", PUBLIC | AIRWAYS | LOW, 5.0, false, true, false, false, false},
        {"high airway fix, high IFR on", PUBLIC | AIRWAYS | HIGH, 5.0, false, true, false, true, true},
        {"usage flags without the airway flag", PUBLIC | LOW | HIGH, 5.0, true, true, false, false, false},
        {"airway fix beyond 15", PUBLIC | AIRWAYS | LOW, 15.5, true, true, true, false, false},
        // The map itself drops labels beyond 6 that are not forced.
        {"airway fix at exactly 15", PUBLIC | AIRWAYS | LOW, 15.0, true, false, false, true, false},
        {"procedure target, no usage", PUBLIC, 15.0, false, false, true, true, false},
        {"procedure target, no usage, closer", PUBLIC, 5.0, false, false, true, true, true},
        {"procedure target beyond 15", PUBLIC, 15.5, false, false, true, false, false},
        {"not public, on an airway", AIRWAYS, 0.2, false, false, false, true, false},
        {"not public, off the airways", 0, 0.2, false, false, false, false, false},
        {"not public target", 0, 5.0, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(point, c.flags);
        scene.map.currentDegAreaOverScreenArea = c.zoom;
        scene.map.options.lowIFR = c.lowIFR;
        scene.map.options.highIFR = c.highIFR;
        // The plan lives as long as the scene, so a target from an earlier row would otherwise
        // make later rows pass.
        scene.procedures.deleteAllProcedures();
        if (c.target) scene.targetElement(42);
        char staticData[3];
        point.writeStaticData(staticData);
        EXPECT_EQ(renderer.isPotentiallyRenderable(42, &scene.map, staticData), c.drawn);
        // The mouse is on the point's own pixel, which leaves the layer rule to decide the answer.
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &point, 42, {500, 250}), c.drawn);
        draw(42);
        // A point that is not public passes the rule but has no symbol and no label.
        EXPECT_EQ(rec.draws.size(), c.drawn && point.isPublic ? 1u : 0u);
        EXPECT_EQ(scene.map.labels.size(), c.labelled ? 1u : 0u);
    }
}

TEST_F(WaypointRendererTest, UserMadePointsAlwaysPass) {
    setFlags(point, PUBLIC);
    // 40 lies past the limits of 0.3, 1.0 and 15, so a pass can come from the negative index
    // alone. The last check asks again with index 5 and is refused.
    scene.map.currentDegAreaOverScreenArea = 40.0;
    char staticData[3] = {3, 0, 0};
    EXPECT_TRUE(renderer.isPotentiallyRenderable(-5, &scene.map, staticData));
    EXPECT_TRUE(renderer.isPotentiallyRenderable(-5, &scene.map, nullptr));  // the bytes are not read
    EXPECT_TRUE(renderer.isMouseOver2D(&scene.map, &point, -5, {500, 250}));
    draw(-5);
    EXPECT_EQ(rec.draws.size(), 1u);
    EXPECT_FALSE(renderer.isPotentiallyRenderable(5, &scene.map, staticData));
}

// The pre-filter reads the flags from byte 1 exactly as the loaded point's rule reads them, for
// every value of bytes 1 and 2.
TEST_F(WaypointRendererTest, PreFiltersAgreeWithTheLoadedPointForEveryStaticValue) {
    struct State {
        double zoom;
        bool lowIFR, highIFR, target, standAlone;
    };
    // The zooms fall between the limits of the 2D rule: below 0.3, between 0.3 and 1.0, between
    // 1.0 and 15, and beyond 15. Options, target and standalone vary alongside, so that different
    // branches decide.
    const State states[] = {{0.2, false, false, false, false}, {0.5, true, false, false, true},
                            {5.0, false, true, false, false},  {5.0, true, true, true, false},
                            {14.0, true, false, false, true},  {20.0, true, true, true, true}};
    for (const State& s : states) {
        SCOPED_TRACE(s.zoom);
        scene.map.currentDegAreaOverScreenArea = s.zoom;
        scene.map.options.lowIFR = scene.view.activeFilter.lowIFR = s.lowIFR;
        scene.map.options.highIFR = scene.view.activeFilter.highIFR = s.highIFR;
        scene.view.activeFilter.standAlone = s.standAlone;
        scene.procedures.deleteAllProcedures();
        if (s.target) scene.targetElement(7);
        // The loaded point's answers depend on 32 flag combinations, so they are worked out once
        // here and the loop over 65,536 values needs no further rendering.
        bool shown2D[32], shown3D[32];
        for (int flags = 0; flags < 32; ++flags) {
            setFlags(point, flags);
            shown2D[flags] = renderer.isMouseOver2D(&scene.map, &point, 7, {500, 250});
            scene.view.sortedLabels.clear();
            renderer.render3D(&point, &scene.view, 7);
            shown3D[flags] = !scene.view.sortedLabels.empty();
        }
        // Mismatches are counted and checked once, since separate expectations could report up to
        // 131,072 failures for a single state.
        int mismatches = 0;
        for (int v = 0; v < 65536; ++v) {
            char staticData[3] = {3, static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
            // For v = 0x12E4 byte 1 is 0xE4 and its low five bits are 4, AIRWAYS alone. Bits 5 to
            // 7 and the whole of byte 2 must make no difference.
            const int flags = v & 0x1F;
            if (renderer.isPotentiallyRenderable(7, &scene.map, staticData) != shown2D[flags]) ++mismatches;
            if (renderer.isPotentiallyRenderable3D(7, &scene.view, staticData) != shown3D[flags]) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(WaypointRendererTest, SymbolAndLabelInEachStyle) {
    struct Case {
        int style, flags;
        irr::video::ITexture* texture;
        float scale;
        irr::video::SColor colour;
        bool boxed;
        float textScale;
    };
    // The scene's zoom is 0.1, where a plain public fix is past its label limit of 0.075. The rows
    // therefore carry AIRWAYS or REPORTING, which bring the label this test looks at.
    const Case cases[] = {
        {0, PUBLIC | AIRWAYS, &fix, 1.0f, 0xFFFFFFFF, true, 1.0f},
        {0, PUBLIC | REPORTING, &darkReportingPoint, 1.0f, 0xFF33F8FF, true, 1.0f},
        {1, PUBLIC | AIRWAYS, &fix, 0.85f, 0xFF000102, false, 0.8f},
        {2, PUBLIC | REPORTING, &lightReportingPoint, 0.85f, 0xFF0012B4, false, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style * 100 + c.flags);
        scene.style(static_cast<IChartElementRenderer::Style2D>(c.style));
        setFlags(point, c.flags);
        draw(9);
        ASSERT_EQ(rec.draws.size(), 1u);
        EXPECT_EQ(rec.draws[0].texture, c.texture);
        // The picture's own aspect, its longer side 0.75 x the style's scale x 40.
        const int side = static_cast<int>(0.75f * c.scale * 40 + 0.5f);
        const irr::core::dimension2d<irr::u32> picture = c.texture->getOriginalSize();
        // At scale 1.0 the side is 30, and fix becomes 30 x 23 from 30 / 128 x 100 = 23.4. At 0.85
        // the side is 25.5 rounded to 26, and the height 20.3 cut to 20. The square reporting
        // point pictures stay square.
        EXPECT_EQ(rec.draws[0].size,
                  irr::core::dimension2d<irr::f32>(float(side), float(int(side / 128.0 * picture.Height))));
        EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
        EXPECT_EQ(rec.draws[0].pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        ASSERT_EQ(scene.map.labels.size(), 1u);
        const Map2D::RGDContent& label = scene.map.labels.front();
        EXPECT_EQ(label.text, L"\u00d6STER");
        EXPECT_EQ(label.angle, 0.0);
        EXPECT_EQ(label.colour, c.colour);
        // The label's anchor takes the unrounded side, about 25.5 in the light styles where the
        // picture is 26 wide. The product is computed in float because the comparison is exact.
        const double s = 0.75f * c.scale * 40;
        EXPECT_EQ(label.anchorWidth, s);
        EXPECT_EQ(label.anchorHeight, s);
        EXPECT_EQ(label.hasBackgroundColour, c.boxed);
        if (c.boxed) {
            EXPECT_EQ(label.backgroundColour, irr::video::SColor(0xFFC8C8C8));
        }
        EXPECT_FLOAT_EQ(label.scale, c.textScale * scene.map.textSize);
        EXPECT_EQ(label.hasBackground, c.boxed);
        EXPECT_FALSE(label.centreLines);
        EXPECT_FLOAT_EQ(label.borderFactor, 1.f);
    }
}

TEST_F(WaypointRendererTest, SelectedPointsShowTheRingAndNoLabel) {
    for (int flags : {int(PUBLIC | AIRWAYS), int(AIRWAYS)}) {
        SCOPED_TRACE(flags);
        setFlags(point, flags);
        draw(9, true);
        // A selected point that is not public still gets its ring, but no symbol follows.
        ASSERT_EQ(rec.draws.size(), point.isPublic ? 2u : 1u);
        EXPECT_EQ(rec.draws[0].texture, renderer.selectedTexture);
        EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(80.f, 80.f));
        EXPECT_EQ(rec.draws[0].pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        EXPECT_TRUE(scene.map.labels.empty());
        EXPECT_FALSE(scene.map.handleOneTimeRenderLock(9, false));  // the pass's lock untouched
    }
    // Labelled once per pass, and not at all outside the view.
    setFlags(point, PUBLIC | AIRWAYS);
    draw(9);
    // Draws again without draw(), so the lock taken a moment ago is still held and no second label
    // is queued.
    renderer.render2D(&point, &scene.map, 9, false, false);
    EXPECT_EQ(scene.map.labels.size(), 1u);
    // y = 900 is 43.5 north, below the view's southern edge at 47.5.
    point.position = at(500.0, 900.0);
    draw(9);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(scene.map.labels.empty());
}

TEST_F(WaypointRendererTest, HitBox) {
    // Needed for any hit at all: without flags the point fails the layer rule before the box
    // matters.
    setFlags(point, PUBLIC);
    struct Case {
        int x, y;
        bool hit;
    };
    // The box spans 20 pixels to each side, edges included. (520, 230) and (480, 270) are opposite
    // corners, while 521 and 271 are one pixel too far.
    for (const Case& c : {Case{520, 230, true}, Case{521, 250, false}, Case{500, 271, false}, Case{480, 270, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &point, 9, {c.x, c.y}), c.hit);
    }
    point.position = at(0.0, 250.0);
    EXPECT_FALSE(renderer.isMouseOver2D(&scene.map, &point, 9, {0, 250}));
}

TEST_F(WaypointRendererTest, LabelIn3D) {
    struct Case {
        const char* what;
        int flags;
        bool standAlone, lowIFR, target, shown;
    };
    // The standalone filter brings in public fixes alone, while the procedure target is shown even
    // if it is not public. Otherwise the airway flag and a matching IFR filter are needed, with no
    // zoom limit.
    const Case cases[] = {
        {"public fix off the airways", PUBLIC, false, true, false, false},
        {"with standalone fixes", PUBLIC, true, false, false, true},
        {"as the procedure target", PUBLIC, false, false, true, true},
        {"low airway fix, low IFR on", PUBLIC | AIRWAYS | LOW, false, true, false, true},
        {"low airway fix, low IFR off", PUBLIC | AIRWAYS | LOW, false, false, false, false},
        {"not public with standalone fixes", AIRWAYS | LOW, true, true, false, false},
        {"not public target", 0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(point, c.flags);
        scene.view.activeFilter.standAlone = c.standAlone;
        scene.view.activeFilter.lowIFR = c.lowIFR;
        scene.procedures.deleteAllProcedures();
        if (c.target) scene.targetElement(9);
        scene.view.sortedLabels.clear();
        renderer.render3D(&point, &scene.view, 9);
        // Stops the test if the count is off, because the code after the loop reads the first
        // label. It is the one the last row left behind, so that row has to be a shown one.
        ASSERT_EQ(scene.view.sortedLabels.size(), c.shown ? 1u : 0u);
        char staticData[3];
        point.writeStaticData(staticData);
        EXPECT_EQ(renderer.isPotentiallyRenderable3D(9, &scene.view, staticData), c.shown);
    }
    const Map3D::SortedLabel& label = scene.view.sortedLabels.begin()->second;
    EXPECT_EQ(label.text, point.getIndicatedLabel(false, nullptr));
    // The scene's view altitude is 1000; the label sits at that height, with its foot one above
    // and no stem drawn.
    EXPECT_EQ(label.labelHeight, 1000.0);
    EXPECT_EQ(label.stemFootHeight, 1001.0);
    EXPECT_EQ(label.verticalOffset, 0);
    EXPECT_FALSE(label.drawStem);
    EXPECT_TRUE(label.hasTextColour);
    EXPECT_EQ(label.textColour, irr::video::SColor(0xFF000000));
    EXPECT_TRUE(label.drawBox);
    EXPECT_TRUE(label.hasBoxColour);
    EXPECT_EQ(label.boxColour, irr::video::SColor(0xFF646464));
    EXPECT_NEAR(label.distance, calcDistance2(scene.view.position, point.position), 1e-6);
    // Out of the view's range: nothing, even as the target.
    point.position = {10.0, 50.2};
    // 0.2 degrees of latitude are about 22 km, past the view's 20000, and the target leg of the
    // last row is still in the plan. label refers into this list and must not be read after the
    // clear.
    scene.view.sortedLabels.clear();
    renderer.render3D(&point, &scene.view, 9);
    EXPECT_TRUE(scene.view.sortedLabels.empty());
}

TEST_F(WaypointRendererTest, SketchAndTexts) {
    setFlags(point, PUBLIC | REPORTING);
    scene.style(IChartElementRenderer::STYLE_LIGHT);
    EXPECT_EQ(renderer.renderSketch(&point, irr::core::rect<int>(10, 20, 110, 80)), 1.0f);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].texture, &lightReportingPoint);
    // The box is 100 x 60, so its height limits the square picture to 60. Centred at (60, 50), its
    // top left corner is 60 - 30 = 30 and 50 - 30 = 20.
    EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(30.f, 20.f));
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(60.f, 60.f));
    EXPECT_EQ(renderer.getSelectionListLabel(&point, nullptr), "WPT: ÖSTER");
    // A waypoint has no details at all, where a VOR gives one entry even if it is blank.
    EXPECT_TRUE(renderer.getSelectionListDetails(&point, nullptr, true).empty());
    std::wstring title, subtitle;
    renderer.getTitles(title, subtitle, &point, nullptr);
    EXPECT_EQ(title, L"\u00d6STER");
    // The subtitle stays the same although the point is flagged as a reporting point.
    EXPECT_EQ(subtitle, L"Waypoint");
}

}  // namespace waypoint_renderer_test
