// The NDB renderer: where it differs from its VOR twin (threshold, symbols by style without tint
// at their own aspect, the selected drawing, 3D colour, sketch and texts), and its pre-filters.
#include <gtest/gtest.h>

#include "FakeTexture.h"
#include "PointRendererKit.h"
#include "chart/NDBElement.h"
#include "chart/render/NDBRenderer.h"

namespace ndb_renderer_test {

using pointkit::at;

namespace {

// Checks a beacon renderer against recorded drawer calls, map labels and 3D labels. The bits
// defined here describe a beacon's usage; setFlags copies them into the element, so that tables
// and the pre-filter comparison can name a beacon by one number. Visibility is asked in several
// ways, by static data, by mouse hit and by drawing, and the answers have to agree. The fixture
// replaces the loaded pictures with ones of known size, because the expected heights follow from
// their aspect. Its draw method resets labels, locks and recording, so each call is judged alone.
enum Flags { HIGH = 1, LOW = 2, AIRWAYS = 4 };

// Writes all three fields, so nothing remains from the case before: 5 sets high and airways and
// clears low. The pre-filter test passes its raw values through here, so the bits have to match
// those in the static data.
void setFlags(NDBElement& n, int flags) {
    n.highAltUsage = (flags & HIGH) != 0;
    n.lowAltUsage = (flags & LOW) != 0;
    n.usedByAirways = (flags & AIRWAYS) != 0;
}

struct NDBRendererTest : ::testing::Test {
    NDBRendererTest() {
        ndb.position = at(500.0, 250.0);
        ndb.identifier = "SBG";
        ndb.name = "Salzach";
        ndb.frequency = 345;
        // The null device's textures have no size; the beacon keeps its picture's aspect.
        renderer.styles[0].symbolTexture = &dark;
        // The two light styles share one picture, as they do in a freshly built renderer.
        renderer.styles[1].symbolTexture = renderer.styles[2].symbolTexture = &light;
    }
    // Without clearing the locks, a second drawing of the same index would come without its label.
    void draw(int index, bool selected = false) {
        scene.map.labels.clear();
        scene.map.clearOneTimeRenderLocks();
        rec.clear();
        renderer.render2D(&ndb, &scene.map, index, false, selected);
    }
    pointkit::Scene scene;
    // Built from the scene's context, so it is declared after the scene.
    NDBRenderer renderer{scene.context()};
    NDBElement ndb;
    // Lives as long as the test and so also records drawings not made through draw, such as the
    // sketch.
    DrawerRecording rec;
    FakeTexture dark{irr::core::dimension2d<irr::u32>(128, 128)};
    // At 4 : 3, a height taken from the width alone would be noticed; the square dark picture
    // could not show that.
    FakeTexture light{irr::core::dimension2d<irr::u32>(128, 96)};
};

}  // namespace

TEST_F(NDBRendererTest, PicturesStylesAndRanks) {
    // A second renderer is needed because the fixture has overwritten the pictures of its own.
    NDBRenderer fresh(scene.context());
    EXPECT_EQ(fresh.selectedTexture, scene.texture("media/selected.png"));
    EXPECT_EQ(fresh.styles[0].symbolTexture, scene.texture("media/ndb.png"));
    EXPECT_EQ(fresh.styles[1].symbolTexture, scene.texture("media/icaoNDB.png"));
    EXPECT_EQ(fresh.styles[2].symbolTexture, fresh.styles[1].symbolTexture);
    EXPECT_NE(fresh.styles[0].symbolTexture, nullptr);
    EXPECT_FLOAT_EQ(fresh.styles[2].symbolScale, 1.1f);
    EXPECT_EQ(renderer.getPriority(&ndb), 900);
    EXPECT_EQ(renderer.getSelectPriority(&ndb), 102210);
}

TEST_F(NDBRendererTest, LayerThresholdIsLower) {
    struct Case {
        const char* what;
        int flags;
        double zoom;
        bool target, shown;
    };
    // Low IFR stays on for the whole table. A zoom of 20 is far beyond the 2.5 of a beacon without
    // flags, so there the enabled airway layer alone decides.
    scene.map.options.lowIFR = true;
    const Case cases[] = {
        {"no flags at exactly 2.5", 0, 2.5, false, true},
        {"no flags beyond 2.5", 0, 2.51, false, false},
        {"low airway beacon at 20", AIRWAYS | LOW, 20.0, false, true},
        {"high airway beacon, high IFR off", AIRWAYS | HIGH, 20.0, false, false},
        {"the procedure target beyond 30", 0, 31.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(ndb, c.flags);
        scene.map.currentDegAreaOverScreenArea = c.zoom;
        // Takes away the target of an earlier case first; otherwise element 8 would stay visible
        // beyond its limits.
        scene.procedures.deleteAllProcedures();
        if (c.target) scene.targetElement(8);
        char staticData[3];
        ndb.writeStaticData(staticData);
        // The pre-filter, the hit at the beacon's own point and the drawing must give the same
        // answer.
        EXPECT_EQ(renderer.isPotentiallyRenderable(8, &scene.map, staticData), c.shown);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &ndb, 8, {500, 250}), c.shown);
        draw(8);
        EXPECT_EQ(rec.draws.size(), c.shown ? 1u : 0u);
    }
}

TEST_F(NDBRendererTest, PreFiltersAgreeWithTheLoadedBeaconForEveryStaticValue) {
    struct State {
        double zoom;
        bool lowIFR, highIFR, target, standAlone;
    };
    // The zooms lie on both sides of the limits: 1.0 is inside the 2.5 for plain beacons, 5.0 is
    // beyond it but within the airway range, and 35.0 is past 30, where the procedure target still
    // shows.
    const State states[] = {{1.0, false, false, false, false},
                            {5.0, true, false, false, false},
                            {5.0, false, true, true, true},
                            {35.0, true, true, true, false}};
    for (const State& s : states) {
        SCOPED_TRACE(s.zoom);
        scene.map.currentDegAreaOverScreenArea = s.zoom;
        // Map and 3D view keep separate options, so both are set to the same state.
        scene.map.options.lowIFR = scene.view.activeFilter.lowIFR = s.lowIFR;
        scene.map.options.highIFR = scene.view.activeFilter.highIFR = s.highIFR;
        scene.view.activeFilter.standAlone = s.standAlone;
        scene.procedures.deleteAllProcedures();
        if (s.target) scene.targetElement(7);
        // A hit at the beacon's own pixel serves as the measure of visibility on the map.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      5, [&](char* data) { return renderer.isPotentiallyRenderable(7, &scene.map, data); },
                      [&](int flags) {
                          setFlags(ndb, flags);
                          return renderer.isMouseOver2D(&scene.map, &ndb, 7, {500, 250});
                      }),
                  0);
        // In 3D the sign of visibility is a label, so the list is emptied before each drawing.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      5, [&](char* data) { return renderer.isPotentiallyRenderable3D(7, &scene.view, data); },
                      [&](int flags) {
                          setFlags(ndb, flags);
                          scene.view.sortedLabels.clear();
                          renderer.render3D(&ndb, &scene.view, 7);
                          return !scene.view.sortedLabels.empty();
                      }),
                  0);
    }
}

TEST_F(NDBRendererTest, SymbolAndLabelByStyleWithoutTint) {
    struct Case {
        int style;
        irr::video::ITexture* texture;
        float width, height;
        irr::video::SColor text;
        bool boxed;
        float textScale;
        // The unrounded symbol size, computed in float like the expected anchor, because it is
        // compared exactly. In the light styles it is 39.6 although the picture is drawn 40 wide.
        double box;
    };
    // Icon size 40: 0.9 x 40 = 36 in the dark style; 0.9 x 1.1 x 40 = 39.6 (40) wide in the light
    // ones, 30 high from the picture's 128 : 96.
    const Case cases[] = {{0, &dark, 36.f, 36.f, 0xFFFBA7FF, true, 1.0f, 0.9f * 1.0f * 40},
                          {1, &light, 40.f, 30.f, 0xFF0012B4, false, 0.8f, 0.9f * 1.1f * 40},
                          {2, &light, 40.f, 30.f, 0xFF0012B4, false, 0.8f, 0.9f * 1.1f * 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        scene.style(static_cast<IChartElementRenderer::Style2D>(c.style));
        draw(8);
        ASSERT_EQ(rec.calls.size(), 1u);  // no colour set
        EXPECT_EQ(rec.calls[0].texture, c.texture);
        EXPECT_EQ(rec.calls[0].color, irr::video::SColor(0xFFFFFFFF));
        EXPECT_EQ(rec.calls[0].pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
        // In the light styles 39.6 x 96 / 128 = 29.7, which becomes 30.
        EXPECT_EQ(rec.calls[0].size, irr::core::dimension2d<irr::f32>(c.width, c.height));
        ASSERT_EQ(scene.map.labels.size(), 1u);
        const Map2D::RGDContent& label = scene.map.labels.front();
        EXPECT_EQ(label.text, L"SBG");
        EXPECT_EQ(label.angle, 0.0);
        EXPECT_EQ(label.colour, c.text);
        EXPECT_EQ(label.anchorWidth, c.box);
        EXPECT_EQ(label.anchorHeight, c.box);
        EXPECT_EQ(label.hasBackgroundColour, c.boxed);
        if (c.boxed) {
            EXPECT_EQ(label.backgroundColour, irr::video::SColor(0xFFC8C8C8));
        }
        // The style's factor applies on top of the map's own text size: 0.8 in the light styles,
        // 1.0 in the dark one.
        EXPECT_FLOAT_EQ(label.scale, c.textScale * scene.map.textSize);
        EXPECT_EQ(label.hasBackground, c.boxed);
        EXPECT_FLOAT_EQ(label.borderFactor, 1.f);
    }
}

TEST_F(NDBRendererTest, ASelectedBeaconShowsRingAndSymbolWithoutLabel) {
    draw(8, true);
    ASSERT_EQ(rec.draws.size(), 2u);
    EXPECT_EQ(rec.draws[0].texture, renderer.selectedTexture);
    // Twice the icon size of 40.
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(80.f, 80.f));
    EXPECT_EQ(rec.draws[1].texture, &dark);
    EXPECT_TRUE(scene.map.labels.empty());
    // The lock for element 8 is still free, so the later unselected drawing can place the label.
    EXPECT_FALSE(scene.map.handleOneTimeRenderLock(8, false));
}

TEST_F(NDBRendererTest, LabelIn3DAndHitBox) {
    // Set before drawing; the single 3D label expected below relies on this filter.
    scene.view.activeFilter.standAlone = true;
    renderer.render3D(&ndb, &scene.view, 8);
    ASSERT_EQ(scene.view.sortedLabels.size(), 1u);
    EXPECT_EQ(scene.view.sortedLabels.begin()->second.text, ndb.getIndicatedLabel(false, nullptr));
    EXPECT_EQ(scene.view.sortedLabels.begin()->second.textColour, irr::video::SColor(0xFF000000));
    EXPECT_EQ(scene.view.sortedLabels.begin()->second.boxColour, irr::video::SColor(0xFFC900D0));
    // The box is half the icon size, 20 pixels each way, and not half of the 36 pixel symbol:
    // (520, 270) is its corner and still hits.
    EXPECT_TRUE(renderer.isMouseOver2D(&scene.map, &ndb, 8, {520, 270}));
    EXPECT_FALSE(renderer.isMouseOver2D(&scene.map, &ndb, 8, {521, 270}));
}

TEST_F(NDBRendererTest, SketchIsSquareInTheStylesPicture) {
    scene.style(IChartElementRenderer::STYLE_LIGHT_TILES);
    EXPECT_EQ(renderer.renderSketch(&ndb, irr::core::rect<int>(0, 0, 400, 300)), 1.0f);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, &light);
    // Top left corner: the middle (200, 150) less half of 72.
    EXPECT_EQ(rec.calls[0].pos, irr::core::vector2d<irr::f32>(164.f, 114.f));
    // Square even though the picture is 128 x 96; the sketch doesn't keep the aspect that the map
    // drawing keeps.
    EXPECT_EQ(rec.calls[0].size, irr::core::dimension2d<irr::f32>(72.f, 72.f));
}

TEST_F(NDBRendererTest, Texts) {
    EXPECT_EQ(renderer.getSelectionListLabel(&ndb, nullptr), "NDB: SBG");
    EXPECT_EQ(renderer.getSelectionListDetails(&ndb, nullptr, true), std::vector<std::string>{"345 kHz"});
    std::wstring title, subtitle;
    renderer.getTitles(title, subtitle, &ndb, nullptr);
    EXPECT_EQ(title, L"SBG Salzach");
    // The blank after the unit is part of the expected text.
    EXPECT_EQ(subtitle, L"NDB: 345 kHz ");
}

}  // namespace ndb_renderer_test
