// The VOR renderer: the navaid layer rule, symbols by kind tinted by style, labels, hit box, 3D
// label, sketch and texts.
#include <gtest/gtest.h>

#include "PointRendererKit.h"
#include "chart/VORElement.h"
#include "chart/render/VORRenderer.h"
#include "common/mathUtils.h"

namespace vor_renderer_test {

using pointkit::at;

namespace {

// The values double as the bits of static byte 1: the pre-filter test passes v & 0x1F to setFlags,
// so changing a value here without the station's byte layout makes it count mismatches.
enum Flags { HIGH = 1, LOW = 2, AIRWAYS = 4 };

// All three members are assigned, so nothing lingers from an earlier call. Bits 3 and 4 are
// ignored, which makes 29 the same station as 5, HIGH | AIRWAYS.
void setFlags(VORElement& v, int flags) {
    v.highAltUsage = (flags & HIGH) != 0;
    v.lowAltUsage = (flags & LOW) != 0;
    v.usedByAirways = (flags & AIRWAYS) != 0;
}

// gtest builds a new fixture for each test, so a test may leave options, flags or positions
// changed. scene must stay declared before renderer, whose initializer takes the scene's context.
struct VORRendererTest : ::testing::Test {
    VORRendererTest() {
        // Works out to 5 + 500 / 100 = 10 east and 52.5 - 250 / 100 = 50 north, the middle of the
        // panel and also the position of the 3D view.
        vor.position = at(500.0, 250.0);
        vor.identifier = "TGO";
        vor.name = "Tango";
        vor.frequency = {112, 500};
    }
    // Starts a fresh pass and draws once. Clearing the one-time locks lets the label be queued
    // again for the same index, and clearing the recording makes counts and indexes refer to this
    // call alone.
    void draw(int index, bool selected = false) {
        scene.map.labels.clear();
        scene.map.clearOneTimeRenderLocks();
        rec.clear();
        renderer.render2D(&vor, &scene.map, index, false, selected);
    }
    pointkit::Scene scene;
    VORRenderer renderer{scene.context()};
    VORElement vor;
    DrawerRecording rec;
};

}  // namespace

TEST_F(VORRendererTest, PicturesAndRanks) {
    EXPECT_EQ(renderer.vorTexture, scene.texture("media/vor.png"));
    EXPECT_EQ(renderer.vorDmeTexture, scene.texture("media/vordme.png"));
    EXPECT_EQ(renderer.vortacTexture, scene.texture("media/vortac.png"));
    EXPECT_EQ(renderer.tacanTexture, scene.texture("media/tacan.png"));
    EXPECT_EQ(renderer.selectedTexture, scene.texture("media/selected.png"));
    // The comparisons above would also hold if both sides were null, so a missing picture is ruled
    // out separately.
    EXPECT_NE(renderer.vorTexture, nullptr);
    EXPECT_NE(renderer.vorTexture, renderer.tacanTexture);
    EXPECT_EQ(renderer.getPriority(&vor), 1000);
    EXPECT_EQ(renderer.getSelectPriority(&vor), 102410);
}

// Puts the same question to three operations: the pre-filter, which has just the static bytes, and
// the hit test and drawing, which have the loaded station. If they disagreed, a station could be
// clickable without being visible.
TEST_F(VORRendererTest, LayerRuleOnTheMap) {
    struct Case {
        const char* what;
        int flags;
        double zoom;
        bool lowIFR, highIFR, target, shown;
    };
    // The rows pin the limits from both sides. Up to and including 13.5 the flags do not matter;
    // from there to 30 inclusive a station needs the airway flag plus a usage flag whose own IFR
    // option is on; beyond 30 just the procedure target remains.
    const Case cases[] = {
        {"low airway VOR, low IFR on", AIRWAYS | LOW, 20.0, true, false, false, true},
        {"low airway VOR, low IFR off", AIRWAYS | LOW, 20.0, false, true, false, false},
        {"high airway VOR, high IFR on", AIRWAYS | HIGH, 20.0, false, true, false, true},
        {"low usage without the airway flag", LOW, 20.0, true, true, false, false},
        {"any VOR at exactly 13.5", 0, 13.5, false, false, false, true},
        {"no flags just beyond 13.5", 0, 13.51, false, false, false, false},
        {"airway VOR at exactly 30", AIRWAYS | LOW, 30.0, true, false, false, true},
        {"airway VOR beyond 30", AIRWAYS | LOW, 30.5, true, true, false, false},
        {"the procedure target beyond 30", 0, 30.5, false, false, true, true},
        {"the procedure target at 20", 0, 20.0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(vor, c.flags);
        scene.map.currentDegAreaOverScreenArea = c.zoom;
        scene.map.options.lowIFR = c.lowIFR;
        scene.map.options.highIFR = c.highIFR;
        scene.procedures.deleteAllProcedures();
        if (c.target) scene.targetElement(42);
        char staticData[3];
        vor.writeStaticData(staticData);
        EXPECT_EQ(renderer.isPotentiallyRenderable(42, &scene.map, staticData), c.shown);
        // The mouse is on the station's own pixel, so the box test cannot fail and the answer is
        // that of the layer rule.
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &vor, 42, {500, 250}), c.shown);
        draw(42);
        EXPECT_EQ(rec.draws.size(), c.shown ? 1u : 0u);
    }
}

// Compares the pre-filters with the loaded station's rule in 2D and 3D. For v = 0x1FD the low five
// bits are 29, which setFlags reads as HIGH | AIRWAYS; the other bits must not change the
// pre-filter's answer.
TEST_F(VORRendererTest, PreFiltersAgreeWithTheLoadedStationForEveryStaticValue) {
    struct State {
        double zoom;
        bool lowIFR, highIFR, target, standAlone;
    };
    const State states[] = {{1.0, false, false, false, false}, {20.0, true, false, false, false},
                            {20.0, false, true, true, false},  {20.0, true, true, false, true},
                            {35.0, true, true, false, false},  {35.0, true, true, true, false}};
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << s.zoom << " " << s.lowIFR << s.highIFR << s.target << s.standAlone);
        scene.map.currentDegAreaOverScreenArea = s.zoom;
        scene.map.options.lowIFR = scene.view.activeFilter.lowIFR = s.lowIFR;
        scene.map.options.highIFR = scene.view.activeFilter.highIFR = s.highIFR;
        scene.view.activeFilter.standAlone = s.standAlone;
        scene.procedures.deleteAllProcedures();
        if (s.target) scene.targetElement(7);
        EXPECT_EQ(pointkit::preFilterMismatches(
                      6, [&](char* data) { return renderer.isPotentiallyRenderable(7, &scene.map, data); },
                      [&](int flags) {
                          setFlags(vor, flags);
                          return renderer.isMouseOver2D(&scene.map, &vor, 7, {500, 250});
                      }),
                  0);
        // In 3D the loaded station's rule is read off from whether render3D queues a label. The
        // list is emptied for each flag value, or one shown value would make the later ones look
        // shown too.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      6, [&](char* data) { return renderer.isPotentiallyRenderable3D(7, &scene.view, data); },
                      [&](int flags) {
                          setFlags(vor, flags);
                          scene.view.sortedLabels.clear();
                          renderer.render3D(&vor, &scene.view, 7);
                          return !scene.view.sortedLabels.empty();
                      }),
                  0);
    }
}

TEST_F(VORRendererTest, SymbolByKindTintedByStyle) {
    struct Case {
        int style, kind;
        irr::video::ITexture* texture;
        irr::video::SColor tint;
        // The fraction of the height is dropped, not rounded: 36 x 64 / 74 = 31.1 gives 31, and 25
        // x 64 / 74 = 21.6 gives 21.
        float side, height;
    };
    // Icon size 40: 0.9 x 40 = 36 wide in the dark style, 0.9 x 0.7 x 40 = 25.2 (25) in the light
    // ones; heights from 74 : 64.
    const Case cases[] = {
        {0, VORElement::VOR, renderer.vorTexture, 0xFFFFFFFF, 36.f, 31.f},
        {0, VORElement::VORTAC, renderer.vortacTexture, 0xFFFFFFFF, 36.f, 31.f},
        {1, VORElement::VORDME, renderer.vorDmeTexture, 0xFF0019B4, 25.f, 21.f},
        {2, VORElement::TACAN, renderer.tacanTexture, 0xFF0019B4, 25.f, 21.f},
        {1, 7, renderer.vorTexture, 0xFF0019B4, 25.f, 21.f},
        {0, -1, renderer.vorTexture, 0xFFFFFFFF, 36.f, 31.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style * 100 + c.kind);
        scene.style(static_cast<IChartElementRenderer::Style2D>(c.style));
        vor.vorType = static_cast<VORElement::VORType>(c.kind);
        draw(5);
        // Tint, symbol, white again: the exact count also rules out a second picture. The order
        // matters, since the recorded symbol carries the colour set before it.
        ASSERT_EQ(rec.calls.size(), 3u);
        EXPECT_EQ(rec.calls[0].kind, Drawer2DCall::SET_COLOR);
        EXPECT_EQ(rec.calls[0].color, c.tint);
        const Drawer2DCall& symbol = rec.calls[1];
        EXPECT_EQ(symbol.kind, Drawer2DCall::DRAW);
        EXPECT_EQ(symbol.texture, c.texture);
        EXPECT_EQ(symbol.color, c.tint);
        EXPECT_EQ(symbol.pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
        EXPECT_EQ(symbol.size, irr::core::dimension2d<irr::f32>(c.side, c.height));
        EXPECT_EQ(symbol.pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        // The drawer keeps its colour between draws, so without this call the next picture would
        // come out blue after a station in a light style.
        EXPECT_EQ(rec.calls[2].kind, Drawer2DCall::SET_COLOR);
        EXPECT_EQ(rec.calls[2].color, irr::video::SColor(0xFFFFFFFF));
    }
}

TEST_F(VORRendererTest, LabelArgumentsByStyle) {
    struct Case {
        int style;
        irr::video::SColor text;
        double box;
        bool boxed;
        float textScale;
    };
    // The float factors matter: the box is compared exactly, and a double literal 25.2 differs
    // from the float product. The box is the unrounded width, while the picture is drawn 25 wide.
    const Case cases[] = {{0, 0xFF0000FF, 0.9f * 1.0f * 40, true, 1.0f},
                          {1, 0xFF0012B4, 0.9f * 0.7f * 40, false, 0.85f},
                          {2, 0xFF0012B4, 0.9f * 0.7f * 40, false, 0.85f}};
    vor.identifier = "ÄBC";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        scene.style(static_cast<IChartElementRenderer::Style2D>(c.style));
        draw(5);
        ASSERT_EQ(scene.map.labels.size(), 1u);
        const Map2D::RGDContent& label = scene.map.labels.front();
        EXPECT_EQ(label.text, L"\u00c4BC");
        EXPECT_EQ(label.position.longitude, vor.position.longitude);
        EXPECT_EQ(label.position.latitude, vor.position.latitude);
        EXPECT_EQ(label.angle, 0.0);
        EXPECT_EQ(label.colour, c.text);
        EXPECT_EQ(label.anchorWidth, c.box);
        EXPECT_EQ(label.anchorHeight, c.box);
        EXPECT_EQ(label.hasBackgroundColour, c.boxed);
        if (c.boxed) {
            EXPECT_EQ(label.backgroundColour, irr::video::SColor(0xFFC8C8C8));
        }
        EXPECT_FLOAT_EQ(label.scale, c.textScale * scene.map.textSize);
        EXPECT_EQ(label.hasBackground, c.boxed);
        EXPECT_FALSE(label.centreLines);
        EXPECT_FLOAT_EQ(label.borderFactor, 1.f);
    }
    // Once per pass, however many tiles it is drawn into.
    renderer.render2D(&vor, &scene.map, 5, true, false);
    // The call above bypasses draw(), so the locks of the last loop pass still hold and the label
    // for index 5 is not queued a second time.
    EXPECT_EQ(scene.map.labels.size(), 1u);
}

TEST_F(VORRendererTest, ASelectedStationShowsRingAndSymbolWithoutLabel) {
    draw(5, true);
    // The ring comes first so that the symbol lies on top of it.
    ASSERT_EQ(rec.draws.size(), 2u);
    EXPECT_EQ(rec.draws[0].texture, renderer.selectedTexture);
    EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(80.f, 80.f));
    EXPECT_EQ(rec.draws[1].texture, renderer.vorTexture);
    EXPECT_TRUE(scene.map.labels.empty());
    EXPECT_FALSE(scene.map.handleOneTimeRenderLock(5, false));
    // Outside the view nothing at all.
    vor.position = at(1200.0, 250.0);
    draw(5, true);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(VORRendererTest, HitBoxIgnoresTheStyleScale) {
    scene.style(IChartElementRenderer::STYLE_LIGHT);
    struct Case {
        int x, y;
        bool hit;
    };
    // The box reaches half the icon size, 20 pixels, to each side and includes its edge: 520 is
    // hit and 521 missed. The light style's 25 x 21 symbol does not shrink it.
    for (const Case& c : {Case{520, 250, true}, Case{521, 250, false}, Case{480, 230, true}, Case{500, 271, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &vor, 5, {c.x, c.y}), c.hit);
    }
    // The station now sits at x = 0. Mouse x 0 is refused although it lies within the 20 pixels,
    // and x 1 is accepted.
    vor.position = at(0.0, 250.0);
    EXPECT_FALSE(renderer.isMouseOver2D(&scene.map, &vor, 5, {0, 250}));
    EXPECT_TRUE(renderer.isMouseOver2D(&scene.map, &vor, 5, {1, 250}));
}

TEST_F(VORRendererTest, LabelIn3D) {
    struct Case {
        const char* what;
        int flags;
        bool standAlone, lowIFR, highIFR, target, shown;
    };
    // No zoom takes part in 3D. Standalone or being the procedure target is enough by itself;
    // otherwise the airway flag has to meet the IFR filter of the same usage, so both usage flags
    // without AIRWAYS do not suffice.
    const Case cases[] = {
        {"off the airways", LOW | HIGH, false, true, true, false, false},
        {"standalone", 0, true, false, false, false, true},
        {"procedure target", 0, false, false, false, true, true},
        {"high airway, high IFR", AIRWAYS | HIGH, false, false, true, false, true},
        {"high airway, low IFR", AIRWAYS | HIGH, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlags(vor, c.flags);
        scene.view.activeFilter.standAlone = c.standAlone;
        scene.view.activeFilter.lowIFR = c.lowIFR;
        scene.view.activeFilter.highIFR = c.highIFR;
        scene.procedures.deleteAllProcedures();
        if (c.target) scene.targetElement(5);
        scene.view.sortedLabels.clear();
        renderer.render3D(&vor, &scene.view, 5);
        EXPECT_EQ(scene.view.sortedLabels.size(), c.shown ? 1u : 0u);
    }
    // The label of a shown case.
    scene.view.activeFilter.standAlone = true;
    renderer.render3D(&vor, &scene.view, 5);
    // The labels are not cleared after the loop, so the count of one relies on the last row of the
    // table showing nothing.
    ASSERT_EQ(scene.view.sortedLabels.size(), 1u);
    const Map3D::SortedLabel& label = scene.view.sortedLabels.begin()->second;
    EXPECT_EQ(label.text, vor.getIndicatedLabel(false, nullptr));
    EXPECT_EQ(label.labelHeight, 1000.0);
    EXPECT_EQ(label.stemFootHeight, 1001.0);
    EXPECT_FALSE(label.drawStem);
    EXPECT_EQ(label.textColour, irr::video::SColor(0xFF000000));
    EXPECT_TRUE(label.drawBox);
    EXPECT_EQ(label.boxColour, irr::video::SColor(0xFF0076EC));
    EXPECT_NEAR(label.distance, calcDistance2(scene.view.position, vor.position), 1e-6);
    // Farther than the view range: nothing, even as the procedure target.
    vor.position = {10.3, 50.0};
    // At 50 north, 0.3 degrees of longitude are about 21.4 km, more than the 20000 the scene's
    // view was built with. label refers into this list and must not be read after the clear.
    scene.view.sortedLabels.clear();
    renderer.render3D(&vor, &scene.view, 5);
    EXPECT_TRUE(scene.view.sortedLabels.empty());
}

TEST_F(VORRendererTest, SketchKeepsTheHexagonsAspect) {
    struct Case {
        irr::core::rect<int> box;
        // The picture is centred with halves cut to whole pixels: 200 - 36 = 164 and 150 - 31 =
        // 119 in the first box, 60 - 25 = 35 and 45 - 21 = 24 in the second, where 43 / 2 gives
        // 21.
        irr::core::vector2d<irr::f32> corner;
        irr::core::dimension2d<irr::f32> size;
    };
    // A tenth of 720 is 72: 72 x 62 (72 x 0.8648649 + 0.5 = 62.77); a 100 x 50 box allows 50 x 43.
    const Case cases[] = {{{0, 0, 400, 300}, {164.f, 119.f}, {72.f, 62.f}},
                          {{10, 20, 110, 70}, {35.f, 24.f}, {50.f, 43.f}}};
    scene.style(IChartElementRenderer::STYLE_LIGHT);  // no tint in sketches
    vor.vorType = VORElement::VORDME;
    for (const Case& c : cases) {
        rec.clear();
        EXPECT_EQ(renderer.renderSketch(&vor, c.box), 1.0f);
        ASSERT_EQ(rec.calls.size(), 1u);
        EXPECT_EQ(rec.calls[0].texture, renderer.vorDmeTexture);
        EXPECT_EQ(rec.calls[0].pos, c.corner);
        EXPECT_EQ(rec.calls[0].size, c.size);
    }
}

TEST_F(VORRendererTest, Texts) {
    struct Case {
        int kind;
        // The kHz part is padded to three digits, so 50 reads 050 and 5 reads 005. The slash
        // appears when frequency and channel are both there; a frequency of 0 / 0 is left out.
        int mhz, khz;
        const char* channel;
        const char* label;
        const char* details;
        const wchar_t* subtitle;
    };
    const Case cases[] = {
        {VORElement::VOR, 113, 50, "", "VOR: TGO", "113.050", L"VOR: 113.050"},
        {VORElement::VORTAC, 116, 800, "115X", "VORTAC: TGO", "116.800 / 115X", L"VORTAC: 116.800 / 115X"},
        {VORElement::VORDME, 116, 800, "", "VOR/DME: TGO", "116.800", L"VORDME: 116.800"},
        {VORElement::TACAN, 0, 0, "", "TACAN: TGO", "", L"TACAN: "},
        {VORElement::TACAN, 0, 0, "29X", "TACAN: TGO", "29X", L"TACAN: 29X"},
        {7, 110, 5, "", "VOR: TGO", "110.005", L"VOR: 110.005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vor.vorType = static_cast<VORElement::VORType>(c.kind);
        vor.frequency = {c.mhz, c.khz};
        vor.tacanChannel = c.channel;
        EXPECT_EQ(renderer.getSelectionListLabel(&vor, nullptr), c.label);
        // One entry is expected for each kind, even if it is the empty string of a TACAN without a
        // channel.
        EXPECT_EQ(renderer.getSelectionListDetails(&vor, nullptr, false), std::vector<std::string>{c.details});
        std::wstring title, subtitle;
        renderer.getTitles(title, subtitle, &vor, nullptr);
        EXPECT_EQ(title, L"TGO Tango");
        EXPECT_EQ(subtitle, c.subtitle);
    }
    std::wstring title, subtitle;
    vor.identifier = "";
    renderer.getTitles(title, subtitle, &vor, nullptr);
    EXPECT_EQ(title, L"Tango");
    vor.identifier = "TGÖ";
    vor.name = "";
    renderer.getTitles(title, subtitle, &vor, nullptr);
    // An empty name leaves the space after the identifier, whereas an empty identifier above
    // leaves no space before the name.
    EXPECT_EQ(title, L"TG\u00d6 ");
}

}  // namespace vor_renderer_test
