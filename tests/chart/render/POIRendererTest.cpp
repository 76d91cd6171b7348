// The point-of-interest renderer: which kinds show at which zoom and options (and its static-data
// pre-filter over every byte value), symbols per style, labels and the name layout, the hit box,
// the sketch and the selection-list text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "RendererMediaKit.h"
#include "chart/POIElement.h"
#include "chart/render/POIRenderer.h"
#include "common/UnitConverter.h"

using rendererkit::FlyingMap;

namespace {

// Builds a point of any kind number. The cast also lets through numbers that name no kind, such as
// 25 or 200, which the tests use for the unknown case. Without an altitude argument the point
// carries the no-altitude marker, not zero.
POIElement poi(int type, std::string name = "Name", int16_t altitude = POIElement::noAltitude) {
    POIElement p;
    p.poiType = static_cast<POIElement::POIType>(type);
    p.name = std::move(name);
    p.altitude = altitude;
    p.position = {10.0, 50.0};  // at (500, 250)
    return p;
}

struct POITest : ::testing::Test {
    POITest() {
        rendererkit::linkMedia(app.device->getVideoDriver(), app.dir.path());
        renderer = std::make_unique<POIRenderer>(app.context.get());
        // All three options start switched on, so a test that leaves them alone sees only the
        // effect of zoom, style or selection.
        map.options.pois = map.options.cities = map.options.peaks = true;
    }
    // What render2D does with the point: symbols drawn and labels queued.
    struct Drawn {
        std::vector<Drawer2DCall> symbols;
        size_t labels = 0;
    };
    // Runs one draw under its own recorder. The map's label list grows across calls, so the label
    // count is the difference in its size. The index identifies the point for the once-per-pass
    // label rule: repeated calls with the same index need handledIndices cleared before they can
    // queue a label again.
    Drawn render(POIElement& p, int index = 1, bool selected = false) {
        DrawerRecording rec;
        const size_t before = map.labels.size();
        renderer->render2D(&p, &map, index, false, selected);
        return Drawn{rec.draws, map.labels.size() - before};
    }

    // Declaration order matters: the map and the renderer are built from the app's context, and
    // reverse destruction releases both before the app goes.
    MapTestApp app;
    FlyingMap map{app.context.get()};
    std::unique_ptr<POIRenderer> renderer;
};

}  // namespace

TEST_F(POITest, KindsShowFromTheirZoomLevelAndByOption) {
    struct Case {
        int type;
        double zoom;
        bool cities, peaks, pois;
        bool shown;
    };
    // Rows on either side of a limit pin it down: a city still shows at 0.87 and is gone at
    // 0.8701. Rows with an option off use a zoom at which the kind would otherwise show, so the
    // option alone decides.
    const Case cases[] = {
        {11, 0.044, true, true, true, true},   {11, 0.045, true, true, true, false},  // village
        {7, 0.87, true, true, true, true},     {7, 0.8701, true, true, true, false},  // city
        {0, 1e9, true, true, true, true},      {17, 1e9, true, true, true, true},     // country, sea
        {2, 0.0, true, true, true, true},      {2, 1e-9, true, true, true, false},    // region: only at 0
        {1, 63.0, true, true, true, true},     {1, 1.0, false, true, true, false},    // state, cities off
        {11, 0.01, false, true, true, false},  {0, 1.0, false, true, true, true},     // country stays
        {15, 0.5, false, true, true, true},    {22, 0.045, false, true, true, true},  // island, lake stay
        {19, 0.5, true, true, true, true},     {19, 0.5, true, false, true, false},   // peak, peaks off
        {20, 0.1, false, true, true, true},    {0, 1.0, true, true, false, false},    // pois off
        {24, 2.5, true, true, true, true},     {24, 2.51, true, true, true, false},
        {25, 0.0, true, true, true, false},    {200, 0.0, true, true, true, false},   // no kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.zoom);
        map.currentDegAreaOverScreenArea = c.zoom;
        map.options.cities = c.cities;
        map.options.peaks = c.peaks;
        map.options.pois = c.pois;
        // Every case draws under index 1. Kinds such as the sea have a label but no symbol, so a
        // leftover index from the case before would make them look hidden.
        map.handledIndices.clear();
        POIElement p = poi(c.type);
        const Drawn d = render(p);
        EXPECT_EQ(!d.symbols.empty() || d.labels > 0, c.shown);
        // The cursor sits exactly on the point, so the hit test can fail only because the kind is
        // hidden. Drawing, hit test and pre-filter must all give the same answer.
        EXPECT_EQ(renderer->isMouseOver2D(&map, &p, 1, {500, 250}), c.shown);
        char bytes[3];
        p.writeStaticData(bytes);
        EXPECT_EQ(renderer->isPotentiallyRenderable(1, &map, bytes), c.shown);
    }
    EXPECT_FALSE(renderer->isPotentiallyRenderable3D(1, nullptr, nullptr));
}

TEST_F(POITest, PreFilterOverEveryByteValueAgreesWithTheLoadedPoint) {
    struct Case {
        double zoom;
        bool cities, peaks;
    };
    for (const Case& c : {Case{0.0, true, true}, Case{0.04, true, false}, Case{0.6, false, true}, Case{1e9, true, true}}) {
        SCOPED_TRACE(c.zoom);
        map.currentDegAreaOverScreenArea = c.zoom;
        map.options.cities = c.cities;
        map.options.peaks = c.peaks;
        int shown = 0;
        // The low half of the value becomes byte 1, the kind, and the high half byte 2. For
        // example, 275 is 0x0113: kind 19 with a 1 in byte 2. Byte 0 stays fixed.
        for (int value = 0; value < 65536; ++value) {
            // Where char is signed, kinds from 128 up are stored as negative values (200 becomes
            // -56), so the sweep also covers how the filter reads those.
            char bytes[3] = {9, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
            POIElement p = poi(value & 0xFF);
            const bool filtered = renderer->isPotentiallyRenderable(1, &map, bytes);
            // An assertion that stops at the first mismatch, since a wrong rule could otherwise
            // report thousands of failures.
            ASSERT_EQ(filtered, renderer->isMouseOver2D(&map, &p, 1, {500, 250})) << value;
            shown += filtered;
        }
        EXPECT_EQ(shown % 256, 0);  // byte 2 plays no part
        // Kinds 0 to 24 exist, and each turns up with 256 values of byte 2, which gives the upper
        // bound.
        EXPECT_LE(shown, 25 * 256);
    }
}

TEST_F(POITest, SymbolsByStyle) {
    const auto setStyle = [this](int style) {
        app.context->setStyle2D(static_cast<ChartStyle::Style2D>(style));
    };
    struct Case {
        int style, type;
        irr::video::ITexture* texture;
        irr::u32 colour;
        float scale;
    };
    const Case cases[] = {
        {0, 10, renderer->poiTexture, 0xFFD6D6D6, 0.4f},     {1, 10, renderer->icaoPoiTexture, 0xFFFFFFFF, 0.4f},
        {2, 10, renderer->icaoPoiTexture, 0xC4FFFFFF, 0.4f}, {0, 3, renderer->poiTexture, 0xFFFF0000, 0.4f},
        {2, 20, renderer->styles[0][20].symbolTexture, 0xFFAE1613, 0.28f},
    };
    // Zero is the closest zoom, at which even the kinds with the tightest limits are drawn.
    map.currentDegAreaOverScreenArea = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " type " << c.type);
        setStyle(c.style);
        POIElement p = poi(c.type);
        // Recorded directly instead of through render(), because the checks below also need the
        // colour changes and not just the draws.
        DrawerRecording rec;
        renderer->render2D(&p, &map, 1, false, false);
        ASSERT_EQ(rec.draws.size(), 1u);
        // Without this check a texture that failed to load would be null on both sides and the
        // comparison below would pass.
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(rec.draws[0].texture, c.texture);
        EXPECT_EQ(rec.draws[0].color.color, c.colour);
        // Adding 0.5 before truncating rounds the side to the nearest whole pixel: 12.8 becomes 13
        // and 12.3 becomes 12.
        const float side = static_cast<float>(static_cast<int>(map.iconSize * c.scale + 0.5f));
        EXPECT_FLOAT_EQ(rec.draws[0].size.Width, side);
        EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 500.f);
        // The last call must put the draw colour back to opaque white, or whatever is drawn next
        // would be tinted by this symbol.
        EXPECT_EQ(rec.calls.back().kind, Drawer2DCall::SET_COLOR);
        EXPECT_EQ(rec.calls.back().color.color, 0xFFFFFFFFu);
    }
    // Kinds without a symbol draw none in any style; the sea's label colour follows the style.
    for (int style : {0, 1}) {
        setStyle(style);
        // Both rounds use index 1. Without clearing, the second would queue no label and the check
        // would read the colour of the first style.
        map.handledIndices.clear();
        POIElement sea = poi(17, "Mare");
        EXPECT_TRUE(render(sea).symbols.empty());
        EXPECT_EQ(map.labels.back().colour.color, style == 0 ? 0xFF5CA8FFu : 0xFF1BA7CDu);
    }
}

TEST_F(POITest, LabelsBelowThePointOncePerPass) {
    units::UnitConverter metres(false);
    // The context holds a plain pointer to this local converter, so it is reset at the end of the
    // test, before the converter is destroyed and while the app still exists.
    app.context->unitConverter = &metres;
    POIElement alpha = poi(19, "Alpha", 9718);
    map.currentDegAreaOverScreenArea = 0.3;  // symbol, no label yet
    Drawn d = render(alpha);
    EXPECT_EQ(d.symbols.size(), 1u);
    EXPECT_EQ(d.labels, 0u);
    map.currentDegAreaOverScreenArea = 0.09;
    d = render(alpha, 7);
    ASSERT_EQ(d.labels, 1u);
    const Map2D::RGDContent& label = map.labels.back();
    // Altitudes are stored in feet: 9718 × 0.3048 is about 2962.05, shown as 2962.
    EXPECT_EQ(label.text, L"Alpha\n2962");  // the elevation in the pilot's unit, without the unit
    EXPECT_EQ(label.colour.color, 0xFF4C3F20u);
    EXPECT_EQ(label.angle, 180.0);
    // The anchor is the icon size times the symbol's scale, without the rounding to whole pixels
    // that the drawn symbol gets.
    EXPECT_DOUBLE_EQ(label.anchorWidth, map.iconSize * 0.28f);
    EXPECT_DOUBLE_EQ(label.anchorHeight, map.iconSize * 0.28f);
    EXPECT_FALSE(label.hasBackgroundColour);
    EXPECT_FLOAT_EQ(label.scale, 0.4f * map.textSize);
    EXPECT_FALSE(label.hasBackground);
    EXPECT_TRUE(label.centreLines);
    // The border goes with the elevation line; the labels below that hold a name alone expect 0.
    EXPECT_FLOAT_EQ(label.borderFactor, 0.5f);
    // Labelled once in a pass, even when drawn into a second tile.
    EXPECT_EQ(render(alpha, 7).labels, 0u);
    // Forced past the map's own zoom limit for labels.
    map.handledIndices.clear();
    map.currentDegAreaOverScreenArea = 50.0;
    POIElement country = poi(0, "Land");
    EXPECT_EQ(render(country, 8).labels, 1u);
    EXPECT_EQ(map.labels.back().text, L"Land");
    EXPECT_FLOAT_EQ(map.labels.back().borderFactor, 0.f);
    // A peak without elevation: the name alone; a selected point: drawn, not labelled.
    map.currentDegAreaOverScreenArea = 0.09;
    POIElement nameless = poi(19, "Beta");
    render(nameless, 9);
    EXPECT_EQ(map.labels.back().text, L"Beta");
    EXPECT_FLOAT_EQ(map.labels.back().borderFactor, 0.f);
    // Index 10 has not been used yet, so the missing label is due to the selection and not to the
    // once-per-pass rule.
    d = render(alpha, 10, true);
    EXPECT_EQ(d.symbols.size(), 1u);
    EXPECT_EQ(d.labels, 0u);
    app.context->unitConverter = nullptr;
}

TEST(POINames, LongNamesBrokenOrCutForTheMap) {
    struct Case {
        const wchar_t* name;
        const wchar_t* laidOut;
    };
    // A space, hyphen or underscore at the break is replaced by the newline, not kept. Names
    // without a separator stay whole at 16 letters, while those of 25 and 40 are both cut to 18
    // letters plus two dots.
    const Case cases[] = {
        {L"Sankt Peter a", L"Sankt Peter a"},  // 13 characters: as it is
        {L"Sankt Peter am Hart", L"Sankt Peter am\nHart"},
        {L"Garmisch-Partenkirchen", L"Garmisch\nPartenkirchen"},
        {L"Oberschleissheim", L"Oberschleissheim"},
        {L"Abcdefghijklmnopqrstuvwxy", L"Abcdefghijklmnopqr.."},
        {L"Abcdefghijklmnopqrstuvwxyzabcdefghijklmn", L"Abcdefghijklmnopqr.."},
        {L"A_bcdefghijklmnopq", L"A\nbcdefghijklmnopq"},  // the search reaches the start
        {L"Ääääääääääääää öö", L"Ääääääääääääää\nöö"},     // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(POIRenderer::layoutName(c.name), c.laidOut) << c.laidOut;
}

TEST_F(POITest, HitBoxAroundThePoint) {
    const float h = map.iconSize * 0.4f;
    // The largest whole-pixel offset still inside the box: with a half-width of 12.8, 12 hits and
    // 13 misses. The case offset by this much on both axes shows that the area is a square, not a
    // circle.
    const int in = static_cast<int>(std::floor(h));
    POIElement lake = poi(21);  // no symbol: hit in the same box
    map.currentDegAreaOverScreenArea = 0.0;
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case& c : {Case{500, 250, true}, Case{500 - in, 250 + in, true}, Case{500 + in + 1, 250, false},
                          Case{500, 250 - in - 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(renderer->isMouseOver2D(&map, &lake, 1, {c.x, c.y}), c.hit);
    }
}

TEST_F(POITest, SketchSelectionLabelAndPriorities) {
    DrawerRecording rec;
    POIElement country = poi(0);
    EXPECT_EQ(renderer->renderSketch(&country, irr::core::rect<int>(0, 0, 300, 200)), 1.0f);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].texture, renderer->poiTexture);  // a kind without symbol shows the plain one
    EXPECT_EQ(rec.draws[0].color.color, 0xFF000000u);
    EXPECT_FLOAT_EQ(rec.draws[0].size.Width, 72.f);
    // Here the recorded position is the left edge of a centred symbol: half of 300 minus half of
    // 72, so 114. On the map it is the point's own x.
    EXPECT_FLOAT_EQ(rec.draws[0].pos.X, 150.f - 36.f);
    EXPECT_EQ(rec.calls.back().color.color, 0xFFFFFFFFu);
    rec.clear();
    POIElement unknown = poi(25);
    // NaN reports that nothing was drawn. It never equals itself, so it has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(renderer->renderSketch(&unknown, irr::core::rect<int>(0, 0, 300, 200))));
    EXPECT_TRUE(rec.calls.empty());

    units::UnitConverter feet(true), metres(false);
    struct Case {
        int type;
        const char* name;
        int16_t altitude;
        units::UnitConverter* converter;
        const char* label;
    };
    // An altitude of 0 is a real elevation and is printed; only the no-altitude marker drops the
    // line. An empty name drops the colon too, and a number without a kind leaves the part before
    // the colon empty.
    const Case cases[] = {
        {19, "Alpha", 9718, &feet, "Peak: Alpha\n(9718ft)"}, {19, "Alpha", 9718, &metres, "Peak: Alpha\n(2962m)"},
        {7, "Beta", POIElement::noAltitude, &feet, "City: Beta"}, {7, "", POIElement::noAltitude, &feet, "City"},
        {30, "Gamma", POIElement::noAltitude, &feet, ": Gamma"},   {23, "See", 0, &feet, "Lake: See\n(0ft)"},
    };
    for (const Case& c : cases) {
        POIElement p = poi(c.type, c.name, c.altitude);
        EXPECT_EQ(renderer->getSelectionListLabel(&p, c.converter), c.label);
    }
    // The subtitle starts non-empty to prove that getTitles clears it instead of leaving it
    // untouched.
    std::wstring title, subtitle = L"x";
    POIElement p = poi(7, "Beta");
    renderer->getTitles(title, subtitle, &p, &feet);
    EXPECT_EQ(title, L"Beta");
    EXPECT_EQ(subtitle, L"");
    EXPECT_EQ(renderer->getPriority(&p), 250);
    EXPECT_EQ(renderer->getSelectPriority(&p), 0);
}
