// The ground geometry renderer through the map stand-in and the drawer recorder: layers,
// colours and textures, visibility by zoom and layer options, the pre-filter against the loaded
// element, areas and lines as drawn, taxiway labels and the hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "TestPaths.h"
#include "chart/GroundGeometryElement.h"
#include "chart/render/GroundGeometryRenderer.h"
#include "map2d/Map2D.h"

using irr::video::SColor;
using Vec = irr::core::vector2d<float>;

namespace {

// Map layer options by letter: Taxiways, Highways, Railways, Water, Coastlines, country Borders.
enum Layers { T = 1, H = 2, R = 4, W = 8, C = 16, B = 32, ALL = 63 };

// Degrees of latitude that make 600 pixels 1200 m: half a pixel per metre.
const double kLatSpan = 1200.0 / 6371000.785 * 57.29577950560105;
// Pixel rows count down from this northern edge: row 0 lies at kNorth and row 600 at 48.0, about
// 0.0108 degree further south.
const double kNorth = 48.0 + kLatSpan;

// Shared set-up for the tests: a map whose view edges are fixed by hand, so that pixels convert to
// positions exactly, and helpers that build elements from view pixels. Each test gets a new
// instance, so a changed zoom, layer set or style does not reach the next test.
struct GroundGeometryRendererTest : ::testing::Test {
    GroundGeometryRendererTest() {
        // texture() looks files up below app.dir, so the media directory has to be reachable there
        // under the name "media".
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        renderer = std::make_unique<GroundGeometryRenderer>(app.context.get());
        map = std::make_unique<Map2D>(app.context.get());
        // 1000 x 600 pixels over 0.02 degree of longitude and kLatSpan of latitude.
        map->setView({9.01, 48.0 + kLatSpan / 2}, 1.0, 1000, 600);
        // View and query edges are written with the same numbers that at() uses. If one side
        // changes without the other, pixel coordinates in the tests no longer match what the
        // renderer projects. One pixel is 0.00002 degree of longitude.
        map->viewWest = map->queryWest = 9.0;
        map->viewEast = map->queryEast = 9.02;
        map->viewNorth = map->queryNorth = kNorth;
        map->viewSouth = map->querySouth = 48.0;
        // Most rules tested here read the zoom from this value, where larger means further out.
        // 0.001 is well inside the limits for drawing and for taxiway labels; tests that need
        // another zoom overwrite it.
        map->currentDegAreaOverScreenArea = 0.001;
        map->viewAreaMetric = 1e6;
        layers(ALL);
    }
    // Replaces the whole selection rather than adding to it: layers(T) leaves taxiways on and
    // turns the other five options off. Pass a union such as H | R for several, or ALL & ~C for
    // all but one.
    void layers(int set) {
        map->options.taxiways = set & T;
        map->options.highways = set & H;
        map->options.railways = set & R;
        map->options.water = set & W;
        map->options.coastlines = set & C;
        map->options.countryborders = set & B;
    }
    // The chart position of a view pixel.
    static ChartPosition at(double x, double y) { return {9.0 + x / 1000.0 * 0.02, kNorth - y / 600.0 * kLatSpan}; }
    // Builds an element from view pixels, by default a square with corners at (100, 100) and (300,
    // 300). The tests use geotype 0 for lines and 1 for areas, and a width of 0 means that none is
    // given. The bounding box is computed last because it depends on the vertices; a test that
    // changes vertices or box fields afterwards must keep them consistent itself.
    static std::unique_ptr<GroundGeometryElement> element(int kind, int geotype, int width,
                                                          std::vector<Vec> pixels = {{100, 100}, {300, 100}, {300, 300},
                                                                                     {100, 300}}) {
        auto e = std::make_unique<GroundGeometryElement>();
        e->kind = kind;
        e->geotype = geotype;
        e->additionalData = static_cast<uint64_t>(width);
        for (const Vec& p : pixels) e->vertices.push_back(at(p.X, p.Y));
        e->recalculateBoundingBox();
        return e;
    }
    // The video driver caches textures by name, so asking for the same file again returns the same
    // pointer. The tests rely on this when they compare textures by address.
    irr::video::ITexture* texture(const char* file) {
        return app.device->getVideoDriver()->getTexture((app.dir / file).c_str());
    }

    // Declared first so that it is destroyed last: the renderer and the map were both constructed
    // with a pointer to its context.
    MapTestApp app;
    std::unique_ptr<GroundGeometryRenderer> renderer;
    std::unique_ptr<Map2D> map;
};

}  // namespace

TEST_F(GroundGeometryRendererTest, LayersAndSelectionRanks) {
    struct Case {
        int kind;
        int priority, select;
    };
    // Kinds that share a layer share a number, such as 0 and 1 at 291 or 6 and 8 at 292. The
    // selection rank is the priority plus 98 for kinds 9 to 13, 20 and the two in the last row,
    // and plus 101760 for the rest: kind 9 gives 283 + 98 = 381, kind 17 gives 284 + 101760 =
    // 102044. The last row holds kinds without a layer of their own, whose priority is 300 minus
    // the kind: 300 - 25 = 275 and 300 - (-3) = 303.
    const Case cases[] = {{20, 270, 368},    {11, 280, 378},    {13, 280, 378},    {12, 281, 379},    {10, 282, 380},
                          {9, 283, 381},     {17, 284, 102044}, {18, 285, 102045}, {16, 286, 102046}, {15, 287, 102047},
                          {14, 288, 102048}, {2, 289, 102049},  {5, 289, 102049},  {3, 290, 102050},  {0, 291, 102051},
                          {1, 291, 102051},  {6, 292, 102052},  {8, 292, 102052},  {19, 293, 102053}, {7, 294, 102054},
                          {25, 275, 373},    {-3, 303, 401}};
    for (const Case& c : cases) {
        auto e = element(c.kind, 0, 0);
        EXPECT_EQ(renderer->getPriority(e.get()), c.priority) << c.kind;
        EXPECT_EQ(renderer->getSelectPriority(e.get()), c.select) << c.kind;
    }
}

TEST_F(GroundGeometryRendererTest, ColoursTexturesAndFallbackWidths) {
    struct Case {
        int kind, geotype, style;
        bool terrain, highlight;
        uint32_t colour;
    };
    // Colours are ARGB, so the first byte is the opacity. Highlighting replaces the normal colour
    // by orange, with opacity d2 for kinds 11 and 12 and a0 for kinds 3 and 14. The terrain flag
    // matters for the coastline, kind 12: black with it, grey without. Style can change the
    // opacity alone, as for lake 13, which goes from ff in style 1 to 40 in style 2. Kind 33
    // matches no named kind and comes out opaque black.
    const Case cases[] = {
        {0, 0, 0, false, false, 0xff323232}, {5, 1, 1, false, false, 0xff9b4b4b}, {4, 1, 0, false, false, 0xff191919},
        {8, 1, 0, false, false, 0xffc8c8c8}, {7, 1, 0, false, false, 0xffffffff}, {10, 0, 2, false, false, 0xffffffff},
        {9, 0, 0, false, false, 0xff593721}, {9, 0, 1, false, false, 0xffff0000}, {9, 0, 2, false, false, 0xffff0000},
        {9, 1, 1, false, false, 0xff593721}, {9, 1, 2, false, false, 0xff593721},  // road areas: dark colour always
        {11, 0, 0, false, false, 0xff00326c}, {13, 1, 1, false, false, 0xffa1cfe6}, {13, 1, 2, false, false, 0x40a1cfe6},
        {12, 0, 0, true, false, 0xdc000000}, {12, 0, 0, false, false, 0xdc808080}, {14, 0, 1, false, false, 0xffff00ff},
        {18, 0, 1, false, false, 0xffff00ff}, {20, 0, 0, false, false, 0xff000000}, {33, 0, 0, false, false, 0xff000000},
        {12, 0, 0, false, true, 0xd2ff8000}, {11, 0, 0, false, true, 0xd2ff8000}, {3, 1, 0, false, true, 0xa0ff8000},
        {14, 0, 0, false, true, 0xa0ff8000},
    };
    for (const Case& c : cases) {
        // The style is changed on the context after the renderer was built, so calcColor has to
        // follow the current style and not one remembered from construction.
        app.context->setStyle2D(static_cast<ChartStyle::Style2D>(c.style));
        auto e = element(c.kind, c.geotype, 0);
        EXPECT_EQ(renderer->calcColor(c.terrain, e.get(), c.highlight), SColor(c.colour))
            << c.kind << " style " << c.style;
    }
    irr::video::ITexture* white = texture("media/white.png");
    irr::video::ITexture* helipad = texture("media/helipad.png");
    irr::video::ITexture* rail = texture("media/rail.png");
    // A texture that fails to load is null. Without these checks the comparisons below could pass
    // by matching null with null.
    ASSERT_NE(white, nullptr);
    ASSERT_NE(helipad, nullptr);
    ASSERT_NE(rail, nullptr);
    struct Tex {
        int kind;
        bool a, b;
        irr::video::ITexture* texture;
    };
    // With both flags false, kind 7 gets the helipad picture and kinds 10 and 14 the rail pattern.
    // The row with the first flag set shows kind 7 falling back to plain white.
    const Tex textures[] = {{7, false, false, helipad}, {7, true, false, white}, {10, false, false, rail},
                            {14, false, false, rail},   {18, false, true, white}, {19, false, false, white},
                            {9, false, false, white},   {3, false, false, white}};
    for (const Tex& t : textures) EXPECT_EQ(renderer->calcTex(element(t.kind, 0, 0).get(), t.a, t.b), t.texture) << t.kind;
    // These widths in metres stand in when an element carries none. The drawing test below depends
    // on them: at half a pixel per metre, 12 becomes a stroke of 6 pixels and 20 one of 10, while
    // 1 would give 0.5 and is raised to the minimum of 2.
    EXPECT_EQ(renderer->getFallbackWidth(element(10, 0, 0).get()), 1);
    EXPECT_EQ(renderer->getFallbackWidth(element(9, 0, 0).get()), 12);
    EXPECT_EQ(renderer->getFallbackWidth(element(14, 0, 0).get()), 20);
}

TEST_F(GroundGeometryRendererTest, VisibilityByZoomOptionsAndSize) {
    // Each row gives one element and one view. bbArea is the size of the element's box on the
    // ground, whereas boxArea is the size it takes on screen, handed to isVisible2D by the caller;
    // viewArea is the ground area of the whole view.
    struct Case {
        const char* what;
        int kind, geotype, width;
        double bbArea;
        int layers;
        double zoom, viewArea, boxArea;
        bool shown;
    };
    // Rows mostly come in pairs that lie just either side of one limit with everything else equal,
    // so a failing row points to a single rule. For rivers the width is turned into an area: 10 x
    // 15258 = 152580 must reach 1e-4 of the view area, which is 2e5 for a view of 2e9 (hidden) and
    // 1e5 for one of 1e9 (shown).
    const Case cases[] = {
        {"taxiway", 1, 0, 0, 1e6, T, 0.08, 1e6, 1e4, true},
        {"taxiway zoomed out", 1, 0, 0, 1e6, T, 0.09, 1e6, 1e4, false},
        {"taxiway without the option", 1, 0, 0, 1e6, ALL & ~T, 0.001, 1e6, 1e4, false},
        {"highway at its ceiling", 9, 0, 0, 1e6, H, 4.21, 1e6, 1e4, true},
        {"highway beyond", 9, 0, 0, 1e6, H, 4.22, 1e6, 1e4, false},
        {"railway", 10, 0, 0, 1e6, R, 0.44, 1e6, 1e4, true},
        {"railway beyond", 10, 0, 0, 1e6, R, 0.45, 1e6, 1e4, false},
        {"coastline", 12, 0, 0, 1e6, C, 12.0, 1e6, 1e4, true},
        {"coastline beyond", 12, 0, 0, 1e6, C, 12.1, 1e6, 1e4, false},
        {"coastline without its option", 12, 0, 0, 1e6, ALL & ~C, 1.0, 1e6, 1e4, false},
        {"country border", 14, 0, 0, 1e6, B, 11.0, 1e6, 1e4, true},
        {"country border beyond", 14, 0, 0, 1e6, B, 11.1, 1e6, 1e4, false},
        {"country border with coastlines only", 14, 0, 0, 1e6, C, 1.0, 1e6, 1e4, false},
        {"border/highway by borders", 15, 0, 0, 1e6, B, 1.0, 1e6, 1e4, true},
        {"border/highway by highways", 15, 0, 0, 1e6, H, 1.0, 1e6, 1e4, true},
        {"border/highway by railways", 15, 0, 0, 1e6, R, 1.0, 1e6, 1e4, false},
        {"border/railway", 16, 0, 0, 1e6, R, 1.0, 1e6, 1e4, true},
        {"border/river", 17, 0, 0, 1e6, W, 1.0, 1e6, 1e4, true},
        {"border/coastline by coastlines", 18, 0, 0, 1e6, C, 11.0, 1e6, 1e4, true},
        {"border/coastline by water", 18, 0, 0, 1e6, W, 1.0, 1e6, 1e4, false},
        {"kind 20 needs no option", 20, 0, 0, 1e6, 0, 0.085, 1e6, 1e4, true},
        {"kind 20 zoomed out", 20, 0, 0, 1e6, 0, 0.09, 1e6, 1e4, false},
        {"kind 21", 21, 0, 0, 1e6, ALL, 0.001, 1e6, 1e4, false},
        {"negative kind", -1, 0, 0, 1e6, ALL, 0.001, 1e6, 1e4, false},
        {"small lake", 13, 1, 0, 150000, W, 0.09, 1e6, 1e4, false},
        {"small lake close up", 13, 1, 0, 150000, W, 0.0875, 1e6, 1e4, true},
        {"large lake", 13, 1, 0, 300000, W, 27.0, 1e6, 1e4, true},
        {"large lake beyond", 13, 1, 0, 300000, W, 27.1, 1e6, 1e4, false},
        {"river line without width", 11, 0, 0, 1e6, W, 0.09, 1e6, 1e4, false},
        {"river line with width", 11, 0, 10, 1e6, W, 0.09, 1e6, 1e4, true},
        {"river area without width", 11, 1, 0, 1e6, W, 0.09, 1e6, 1e4, true},
        {"narrow river in a wide view", 11, 0, 10, 1e6, W, 0.09, 2e9, 1e4, false},  // 152580 < 2e5
        {"narrow river in a smaller view", 11, 0, 10, 1e6, W, 0.09, 1e9, 1e4, true},
        {"water too small on screen", 13, 1, 0, 1e6, W, 0.01, 1e6, 92.0, false},  // 1e-4 x 921600 = 92.16
        {"water just large enough", 13, 1, 0, 1e6, W, 0.01, 1e6, 92.2, true},
        {"apron too small on screen", 3, 1, 0, 1e6, T, 0.01, 1e6, 3.6, false},  // 4e-6 x 921600 = 3.69
        {"apron large enough", 3, 1, 0, 1e6, T, 0.01, 1e6, 3.7, true},
        {"taxiway line of no screen area", 3, 0, 0, 1e6, T, 0.01, 1e6, 0.0, true},
    };
    for (const Case& c : cases) {
        auto e = element(c.kind, c.geotype, c.width);
        // Overwrites what element() measured from the square, so the size rule sees the table's
        // number whatever the vertices are.
        e->bbArea = c.bbArea;
        // Layers, zoom and view area are all set again for each row, so no row depends on the one
        // before it.
        layers(c.layers);
        map->currentDegAreaOverScreenArea = c.zoom;
        map->viewAreaMetric = c.viewArea;
        EXPECT_EQ(renderer->isVisible2D(e.get(), map.get(), c.boxArea), c.shown) << c.what;
    }
}

// The pre-filter decides from a few stored bytes, before an element is loaded, so a wrong "no"
// would make an element vanish without a trace. The test runs through all 65536 values of the two
// bytes and compares the pre-filter's answer with that of isVisible2D on a matching element.
TEST_F(GroundGeometryRendererTest, PreFilterOverAllStaticValuesAgreesWithTheLoadedElement) {
    // One element per byte pair, built to match its bits: kind, line or area, width given or not,
    // small box or not, and for an area with a width the width of its area code.
    std::vector<std::unique_ptr<GroundGeometryElement>> elements;
    std::vector<bool> faithful;  // the element writes back exactly these bytes
    std::vector<bool> sameRule;  // and the pre-filter sees what the element rule sees
    for (unsigned value = 0; value < 65536; ++value) {
        // The low byte is the area code and the high byte holds the flags: 0x1F the kind, 0x20 no
        // width, 0x40 a line, 0x80 a small box. Example: 0x6900 has code 0 and flags 0x69 = 0x40 +
        // 0x20 + 9, a highway line without width and with a large box.
        const unsigned code = value & 0xFF, bits = value >> 8;
        auto e = std::make_unique<GroundGeometryElement>();
        e->kind = static_cast<int>(bits & 0x1F);
        e->geotype = (bits & 0x40) != 0 ? 0 : 1;
        const bool noWidth = (bits & 0x20) != 0;
        // Runs the river rule backwards: the code stands for an area, and area divided by 15258
        // gives the width that would produce it.
        const double fromCode = std::round(ggeByteToArea(static_cast<unsigned char>(code)) / 15258.0);
        // Zero is kept for "no width given". A value that claims a width but has code 0 therefore
        // gets width 1, so that the element still counts as having one. Large codes are capped at
        // 65535.
        e->additionalData = noWidth ? 0 : static_cast<uint64_t>(code != 0 ? std::min(fromCode, 65535.0) : 1.0);
        // The two sizes fall on either side of the small-box limit, as the small and the large
        // lake do in the visibility test.
        e->bbArea = (bits & 0x80) != 0 ? 150000.0 : 300000.0;
        char written[3];
        e->writeStaticData(written);
        // Plain char may be signed, in which case a stored 0xFF would read as -1 and never equal
        // 255; hence the casts. Byte 0 is not compared.
        faithful.push_back(static_cast<unsigned char>(written[1]) == code &&
                           static_cast<unsigned char>(written[2]) == bits);
        // A line keeps no area code, so the pre-filter cannot test its width.
        sameRule.push_back(!(e->kind >= 11 && e->kind <= 13 && !noWidth && code == 0));
        // All three vectors are indexed by value later, so this loop must add exactly one entry to
        // each per pass and may not skip any value.
        elements.push_back(std::move(e));
    }
    struct Setting {
        int layers;
        double zoom, viewArea;
    };
    // The zooms step past the layer limits one after another: 0.086 is just beyond the taxiways,
    // 4.3 beyond the highways, 11.5 beyond the country borders but not the coastlines, and 28
    // beyond water, where nothing may pass. The single-layer rows catch an option that is tested
    // for the wrong kind, and the row with no layers leaves kind 20 alone.
    const Setting settings[] = {{ALL, 0.08, 1e6},  {ALL, 0.086, 1e6}, {ALL, 0.09, 1e9},  {ALL, 0.3, 1e12},
                                {ALL, 4.3, 1e9},   {ALL, 11.5, 1e9},  {ALL, 28.0, 1e6},  {T, 0.01, 1e6},
                                {C, 11.0, 1e9},    {B, 0.01, 1e9},    {W, 1.0, 1e13},   {H | R, 0.4, 1e9},
                                {0, 0.01, 1e6}};
    for (const Setting& s : settings) {
        layers(s.layers);
        map->currentDegAreaOverScreenArea = s.zoom;
        map->viewAreaMetric = s.viewArea;
        int passed = 0, compared = 0;
        for (unsigned value = 0; value < 65536; ++value) {
            // The same byte order that writeStaticData produced above: area code in byte 1, flags
            // in byte 2.
            char staticData[3] = {8, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
            const bool pre = renderer->isPotentiallyRenderable(static_cast<int>(value), map.get(), staticData);
            // The screen area of 1e6 is far above the on-screen minimum (92.16 for water). The
            // pre-filter has no screen box to go by, so that rule must not be what hides the
            // element here.
            const bool shown = renderer->isVisible2D(elements[value].get(), map.get(), 1e6);
            // Counted before the skip below, so it covers all 65536 values, including those no
            // element reproduces.
            passed += pre;
            // An element that writes other bytes than these is not the one the pre-filter was
            // asked about, so their answers cannot be compared.
            if (!faithful[value]) continue;
            // Never hides an element that would show.
            ASSERT_TRUE(pre || !shown) << value << " layers " << s.layers << " zoom " << s.zoom;
            // Equality is demanded only where both sides have the same facts. Elsewhere the
            // pre-filter may let through an element that is later hidden, which costs a load but
            // loses nothing.
            if (sameRule[value]) {
                ++compared;
                ASSERT_EQ(pre, shown) << value << " layers " << s.layers << " zoom " << s.zoom;
            }
        }
        // Keeps the test from passing emptily if a change to the byte format left hardly any value
        // faithful.
        EXPECT_GT(compared, 1000);
        // Water is the last to go, at 27; kind 20 needs no option.
        EXPECT_EQ(passed > 0, s.zoom <= 27.0 && (s.layers != 0 || s.zoom <= 0.085)) << s.layers << " " << s.zoom;
    }
}

// Runs render2D and inspects the recorded drawer calls: areas give a filled polygon, some with an
// outline, and lines give a single stroke.
TEST_F(GroundGeometryRendererTest, AreasAndLinesAsDrawn) {
    app.context->setStyle2D(ChartStyle::STYLE_LIGHT);
    irr::video::ITexture* white = texture("media/white.png");
    irr::video::ITexture* helipad = texture("media/helipad.png");
    irr::video::ITexture* rail = texture("media/rail.png");
    struct Case {
        const char* what;
        int kind, geotype, width;
        bool highlight;
        double zoom;
        bool fill;
        uint32_t fillColour;
        irr::video::ITexture* fillTexture;
        int strokes;  // 0: none; 1: the black area outline; 2: a line
        uint32_t strokeColour;
        float strokeWidth;
        irr::video::ITexture* strokeTexture;
    };
    // The highlighted outline has opacity 60 against a0 for the fill, and a highlighted helipad
    // loses its picture for plain white. Stroke widths follow from metres times 0.5: the border's
    // fallback of 20 gives 10 pixels. The coastline is stroked even when its geotype says area.
    const Case cases[] = {
        {"apron", 3, 1, 0, false, 0.01, true, 0xff191919, white, 1, 0xff000000, 3.f, white},
        {"highlighted apron", 3, 1, 0, true, 0.01, true, 0xa0ff8000, white, 1, 0x60ff8000, 3.f, white},
        {"taxiway area: no outline", 0, 1, 0, false, 0.01, true, 0xff323232, white, 0, 0, 0.f, nullptr},
        {"lake: no outline", 13, 1, 0, false, 0.01, true, 0xffa1cfe6, white, 0, 0, 0.f, nullptr},
        {"helipad", 7, 1, 0, false, 0.01, true, 0xffffffff, helipad, 1, 0xff000000, 3.f, white},
        {"highlighted helipad", 7, 1, 0, true, 0.01, true, 0xa0ff8000, white, 1, 0x60ff8000, 3.f, white},
        // Lines: ppm 0.5 in a 600 pixel high view.
        {"highway without width", 9, 0, 0, false, 1.0, false, 0, nullptr, 2, 0xffff0000, 6.f, white},
        {"country border", 14, 0, 0, false, 1.0, false, 0, nullptr, 2, 0xffff00ff, 10.f, rail},
        {"highlighted border", 14, 0, 0, true, 1.0, false, 0, nullptr, 2, 0xa0ff8000, 10.f, white},
        {"railway: at least 2 pixels", 10, 0, 0, false, 0.1, false, 0, nullptr, 2, 0xffffffff, 2.f, rail},
        {"taxiway of 15 m", 1, 0, 155, false, 0.01, false, 0, nullptr, 2, 0xff323232, 8.f, white},
        {"coastline area drawn as a line", 12, 1, 0, false, 0.05, false, 0, nullptr, 2, 0xdc808080, 10.f, white},
    };
    Drawer2D* drawer = app.context->getDrawer();
    // An arbitrary value to recognise afterwards. The drawer belongs to the context, so a value
    // left changed by render2D would carry over into whatever is drawn next.
    drawer->setDefaultPolygonAAValue(0.7f);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = element(c.kind, c.geotype, c.width);
        map->currentDegAreaOverScreenArea = c.zoom;
        // Created anew inside the loop, so it holds the calls of this case alone.
        DrawerRecording rec;
        // The index has to differ from case to case. render2D draws an index once per pass, and
        // OnPreRender2D is not called in this loop, so a repeated number would record nothing.
        renderer->render2D(e.get(), map.get(), ++index, false, c.highlight);
        EXPECT_FLOAT_EQ(drawer->getDefaultPolygonAAValue(), 0.7f);
        const auto fills = rec.of(Drawer2DCall::DRAW_FILLED_POLYGON);
        const auto strokes = rec.of(Drawer2DCall::DRAW_POLYGON);
        // ASSERT rather than EXPECT, because the lines below read element 0 and would run past an
        // empty list.
        ASSERT_EQ(fills.size(), c.fill ? 1u : 0u);
        if (c.fill) {
            EXPECT_EQ(fills[0].color, SColor(c.fillColour));
            EXPECT_EQ(fills[0].texture, c.fillTexture);
            EXPECT_EQ(fills[0].points.size(), 4u);
            EXPECT_EQ(fills[0].texOrigin, Vec(100, 100));
            EXPECT_EQ(fills[0].texEnd, Vec(300, 300));
            EXPECT_FLOAT_EQ(fills[0].texScale, 1.f);
        }
        ASSERT_EQ(strokes.size(), c.strokes != 0 ? 1u : 0u);
        if (c.strokes == 0) continue;
        EXPECT_EQ(strokes[0].color, SColor(c.strokeColour));
        EXPECT_FLOAT_EQ(strokes[0].width, c.strokeWidth);
        EXPECT_EQ(strokes[0].texture, c.strokeTexture);
        EXPECT_FLOAT_EQ(strokes[0].centre, 0.5f);
        EXPECT_TRUE(strokes[0].joined);
        EXPECT_FLOAT_EQ(strokes[0].texScale, c.strokes == 1 ? 0.01f : 0.05f);
        // Whether the stroke is closed depends on the geotype and not on whether there is a fill:
        // the coastline area has no fill but its stroke still returns to the start.
        EXPECT_EQ(strokes[0].closed, c.geotype == 1);
    }
}

TEST_F(GroundGeometryRendererTest, DrawnOncePerPassAndOnlyInTheFrame) {
    auto e = element(9, 0, 0);
    // Counts the strokes of one render2D call with a recording of its own. Kind 9 as a line gives
    // one stroke when drawn, so the result is 1 for drawn and 0 for skipped.
    auto count = [&](GroundGeometryElement* element, int index, bool rtt, bool highlight) {
        DrawerRecording rec;
        renderer->render2D(element, map.get(), index, rtt, highlight);
        return rec.of(Drawer2DCall::DRAW_POLYGON).size();
    };
    renderer->OnPreRender2D();
    EXPECT_EQ(count(e.get(), 1, false, false), 1u);
    EXPECT_EQ(count(e.get(), 1, false, false), 0u);
    EXPECT_EQ(count(e.get(), 1, false, true), 1u);  // the highlighted drawing is always made
    // Starts a new pass, after which index 1 may be drawn again.
    renderer->OnPreRender2D();
    EXPECT_EQ(count(e.get(), 1, false, false), 1u);

    // Its x range of 1100 to 1300 lies wholly beyond the 1000 pixel wide view.
    auto outside = element(9, 0, 0, {{1100, 100}, {1300, 100}});
    EXPECT_EQ(count(outside.get(), 2, false, false), 0u);
    // Both ends lie outside the view, but the line runs through its middle at (500, 300). Testing
    // the vertices alone would wrongly drop it.
    auto across = element(9, 0, 0, {{-100, 700}, {1100, -100}});
    EXPECT_EQ(count(across.get(), 3, false, false), 1u);
    // In a render target of 256 pixels over the view's west half, only its square counts.
    map->setRTTView(9.0, kNorth, 9.01, 48.0, 256);
    // The target ends at longitude 9.01, which is pixel 500 of the normal view: x from 100 to 400
    // is inside, 600 to 900 outside, though both would show in the frame.
    auto west = element(9, 0, 0, {{100, 100}, {400, 100}});
    auto east = element(9, 0, 0, {{600, 100}, {900, 100}});
    EXPECT_EQ(count(west.get(), 4, true, false), 1u);
    EXPECT_EQ(count(east.get(), 5, true, false), 0u);
}

TEST_F(GroundGeometryRendererTest, OneLabelPerTaxiwayNameAndLayer) {
    map->currentDegAreaOverScreenArea = 0.001;
    struct Case {
        const char* name;
        int kind;
        bool labelled;
    };
    // Accepted are one or two letters, or one letter followed by digits, in either case. Two
    // letters with a digit, a leading digit, other characters, three letters and the empty name
    // are refused. "C" on kind 2 shows that a good name is not enough: the kind must be 0 or 1.
    const Case cases[] = {{"A", 1, true},   {"AB", 0, true},   {"B12", 1, true}, {"z7", 1, true}, {"AB1", 1, false},
                          {"1A", 1, false}, {"A-1", 1, false}, {"", 1, false},   {"C", 2, false}, {"ABC", 1, false}};
    int index = 0;
    for (const Case& c : cases) {
        map->labels.clear();
        // Begins a new pass, so that a name gathered for the previous case cannot be counted for
        // this one.
        renderer->OnPreRender2D();
        auto e = element(c.kind, 0, 0, {{100, 100}, {300, 100}});
        e->name = c.name;
        renderer->render2D(e.get(), map.get(), ++index, false, false);
        // 291 is the priority of kinds 0 and 1. render2D only gathers candidates; the labels reach
        // the map in this call, once the layer has been drawn.
        renderer->OnPostPriority2D(map.get(), 291);
        EXPECT_EQ(map->labels.size(), c.labelled ? 1u : 0u) << c.name;
    }

    // Two segments of C: one label, at the segment covering more screen; where the polyline
    // comes nearest to its box's middle.
    map->labels.clear();
    renderer->OnPreRender2D();
    auto small = element(1, 0, 0, {{500, 500}, {520, 510}});
    auto large = element(1, 0, 0, {{100, 100}, {300, 100}, {300, 200}});
    small->name = large->name = "C";
    // The small segment is drawn before and after the large one, so neither "first wins" nor "last
    // wins" would give the right label. Their boxes cover 20 x 10 = 200 and 200 x 100 = 20000
    // square pixels. The indices differ so that the repeated drawing is not skipped.
    renderer->render2D(small.get(), map.get(), 20, false, false);
    renderer->render2D(large.get(), map.get(), 21, false, false);
    renderer->render2D(small.get(), map.get(), 22, false, false);
    renderer->OnPostPriority2D(map.get(), 291);
    ASSERT_EQ(map->labels.size(), 1u);
    const Map2D::RGDContent& label = map->labels.front();
    EXPECT_EQ(label.text, L"C");
    // The box's middle is (200, 150): (200, 100) on the first segment lies 50 pixels from it,
    // (300, 150) on the second 100 pixels.
    const ChartPosition expected = at(200, 100);
    // The tolerance is about a quarter of a pixel in both directions, enough for rounding but too
    // little for a neighbouring point to pass.
    EXPECT_NEAR(label.position.longitude, expected.longitude, 5e-6);
    EXPECT_NEAR(label.position.latitude, expected.latitude, 5e-6);
    EXPECT_EQ(label.colour, SColor(0xffffffff));
    EXPECT_DOUBLE_EQ(label.angle, 90.0);
    EXPECT_DOUBLE_EQ(label.anchorWidth, map->iconSize * 0.01);
    EXPECT_DOUBLE_EQ(label.anchorHeight, map->iconSize * 0.01);
    EXPECT_FLOAT_EQ(label.scale, map->textSize);
    EXPECT_FALSE(label.hasBackgroundColour);
    EXPECT_FLOAT_EQ(label.borderFactor, 4.f);
    // The layer's names are queued once.
    renderer->OnPostPriority2D(map.get(), 292);
    EXPECT_EQ(map->labels.size(), 1u);

    // No candidates zoomed out or while highlighting.
    map->labels.clear();
    map->currentDegAreaOverScreenArea = 0.005;
    renderer->OnPreRender2D();
    renderer->render2D(large.get(), map.get(), 30, false, false);
    // The zoom is put back before OnPostPriority2D, so the empty result shows that the drawing at
    // 0.005 gathered nothing, not that the queueing step refused.
    map->currentDegAreaOverScreenArea = 0.001;
    renderer->render2D(large.get(), map.get(), 31, false, true);
    renderer->OnPostPriority2D(map.get(), 291);
    EXPECT_TRUE(map->labels.empty());
}

TEST_F(GroundGeometryRendererTest, HitTest) {
    map->currentDegAreaOverScreenArea = 0.008;
    // A line counts as hit within this distance of it, in pixels.
    const float halfSymbol = static_cast<float>(map->symbolRadius / 2);
    auto road = element(9, 0, 0, {{100, 100}, {300, 100}, {300, 300}});
    // An L-shaped apron: the square without its lower right quarter.
    auto apron = element(3, 1, 0, {{100, 100}, {300, 100}, {300, 200}, {200, 200}, {200, 300}, {100, 300}});
    struct Case {
        const char* what;
        GroundGeometryElement* element;
        int x, y;
        bool hit;
    };
    // One pixel inside the reach; the miss below is taken two pixels beyond it, so cutting the
    // float down to whole pixels cannot tip either case.
    const int near = static_cast<int>(halfSymbol) - 1;
    // The notch at (250, 250) lies inside the apron's bounding box but outside its polygon, so a
    // test of the box alone would report a hit there.
    const Case cases[] = {
        {"on the road", road.get(), 200, 100, true},
        {"beside the road", road.get(), 200, 100 + near, true},
        {"off the road", road.get(), 200, 100 + static_cast<int>(halfSymbol) + 2, false},
        {"on the second segment", road.get(), 300 + near, 250, true},
        {"in the apron", apron.get(), 150, 250, true},
        {"in the apron's notch", apron.get(), 250, 250, false},
        {"beside the apron", apron.get(), 320, 150, false},
    };
    for (const Case& c : cases) EXPECT_EQ(renderer->isMouseOver2D(map.get(), c.element, 1, {c.x, c.y}), c.hit) << c.what;

    // The same point was a hit at 0.008. Zoom and layers are changed one at a time and put back,
    // so each refusal has a single cause.
    map->currentDegAreaOverScreenArea = 0.0086;
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), road.get(), 1, {200, 100}));
    map->currentDegAreaOverScreenArea = 0.008;
    layers(ALL & ~H);
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), road.get(), 1, {200, 100}));
    layers(ALL);
    // 2,000 vertices are tested, one more is not.
    std::vector<Vec> many;
    // The points run from x = 100 to 299.9 in steps of a tenth of a pixel, so the mouse at x = 150
    // lies on the line.
    for (int i = 0; i < 2000; ++i) many.push_back(Vec(100.f + i * 0.1f, 100.f));
    auto long2000 = element(9, 0, 0, many);
    EXPECT_TRUE(renderer->isMouseOver2D(map.get(), long2000.get(), 1, {150, 100}));
    // Lengthens the line without moving it away from the mouse, so the vertex count alone turns
    // the hit into a miss.
    many.push_back(Vec(400.f, 100.f));
    auto long2001 = element(9, 0, 0, many);
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), long2001.get(), 1, {150, 100}));
    auto empty = element(9, 0, 0, {});
    // Without vertices there is nothing to compute a box from, so one that reaches the mouse
    // position is set by hand. The hit test must then cope with an empty vertex list and report no
    // hit.
    empty->bbNorthWest = at(100, 100);
    empty->bbSouthEast = at(300, 300);
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), empty.get(), 1, {150, 100}));
}
