// The airspace renderer through the map stand-in and the drawer recorder: class styles in the
// three chart styles, priorities, the pre-filter against the rule on the loaded element, the
// band, fill, glow and label on the map, the hit test, the side view and the selection texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawerRecording.h"
#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "PanelManagerProbe.h"
#include "TestFonts.h"
#include "TestPaths.h"
#include "chart/AirspaceElement.h"
#include "chart/RemarkExtensions.h"
#include "chart/render/AirspaceRenderer.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"

using irr::core::vector2d;
using irr::video::SColor;
using Vec = vector2d<float>;

namespace {

// Even-odd point in polygon on the screen.
bool pointInPolygon(const std::vector<Vec>& polygon, Vec p) {
    // Flips at each edge that crosses the horizontal line through p to the right of it; an odd
    // number of flips means inside.
    bool inside = false;
    // j trails i by one vertex and starts at the last, so the closing edge is tested too. For an
    // empty polygon size() - 1 wraps round, but the loop body does not run.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec& a = polygon[i];
        const Vec& b = polygon[j];
        // The first comparison drops edges that lie wholly above or below p, and horizontal ones
        // with them, so the division by b.Y - a.Y cannot be by zero. Using > for both ends counts
        // a vertex exactly at p's height for one side only.
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
    }
    return inside;
}

// The screen square (100, 100) to (300, 300) of the test view, clockwise on screen.
std::vector<ChartPosition> square() {
    return {{6.0, 51.5}, {8.0, 51.5}, {8.0, 49.5}, {6.0, 49.5}};
}

// Members are destroyed in reverse order, so the map, the renderer and the panel manager go before
// the app whose context they were built with. The destructor body runs earlier still and takes the
// panel manager out of the context before it is deleted.
struct AirspaceRendererTest : ::testing::Test {
    AirspaceRendererTest() {
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        panels = std::make_unique<PanelManager>(app.context.get());
        app.context->panelManager = panels.get();
        renderer = std::make_unique<AirspaceRenderer>(app.context.get());
        map = std::make_unique<Map2D>(app.context.get());
        // One pixel per 0.01 degree on a 1000 x 500 panel: x = (lon - 5) x 100, y = (52.5 - lat) x 100.
        map->setView({10.0, 50.0}, 1.0, 1000, 500);
        map->viewWest = map->queryWest = 5.0;
        map->viewEast = map->queryEast = 15.0;
        map->viewNorth = map->queryNorth = 52.5;
        map->viewSouth = map->querySouth = 47.5;
        // The zoom measure at which most tests run. Full-width bands, ground fills and frequency
        // labels appear at 1.0, while traffic patterns, which need 0.3 or less, are hidden. Tests
        // that check one of these limits overwrite it.
        map->currentDegAreaOverScreenArea = 1.0;
        // In feet: an airspace whose bottom lies higher is filtered out, as the 30000 ft case of
        // the pre-filter test shows.
        map->airspacesBelow = 9999;
    }
    ~AirspaceRendererTest() override { app.context->panelManager = nullptr; }

    // The top is fixed at 4500 ft and the bounding box follows from the vertices. A test that
    // needs another box area or box state sets it afterwards, so that the outline on screen stays
    // the same.
    std::unique_ptr<AirspaceElement> airspace(const std::string& cls, int bottom,
                                              std::vector<ChartPosition> vertices = square()) {
        auto e = std::make_unique<AirspaceElement>();
        e->airspaceClass = cls;
        e->bottom = bottom;
        e->top = 4500;
        e->vertices = std::move(vertices);
        e->recalculateBoundingBox();
        return e;
    }
    // The driver keeps loaded textures by name and returns the same object again, so tests can
    // compare pointers with what the renderer used.
    irr::video::ITexture* texture(const char* file) {
        return app.device->getVideoDriver()->getTexture((app.dir / file).c_str());
    }
    // The panel manager's own set of irrelevant classes, by reference: an assignment in a test
    // changes what the renderer's filters see from then on.
    std::unordered_set<std::string>& blacklist() { return PanelManagerProbe::irrelevantAirspaces(*panels); }
    // The unit of the band widths: the square root of 1280 x 720 is 960, which makes 3.643 pixels.
    // A width of 1.5 units is then about 5.46 pixels.
    float L() const { return static_cast<float>(std::sqrt(1280.0 * 720.0) * 0.0037947); }
    // For a repeat of 1 this is 60 / (1.2649 x 960), about 0.0494; the other repeats scale it in
    // proportion.
    float texScale(float repeat) const {
        return static_cast<float>(static_cast<double>(60.f * repeat) / (1.2649 * std::sqrt(1280.0 * 720.0)));
    }

    MapTestApp app;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<AirspaceRenderer> renderer;
    std::unique_ptr<Map2D> map;
};

}  // namespace

TEST_F(AirspaceRendererTest, ClassStylesOfTheThreeChartStyles) {
    const float l = L();
    struct Case {
        int style;
        const char* cls;
        int bottom;
        const char* name;
        const char* file;
        uint32_t colour;
        float repeat, width;
        bool continuous, fillGround, fillSide;
        uint32_t fill;
    };
    // In styles 1 and 2 a class D or C airspace that starts at the ground takes the thin dashed
    // control zone look, while the same class from 1000 ft up gets the broad icao_CD band. A
    // bottom of -999999 counts as ground. Style 0 draws its class D with the D entry even at the
    // ground. A class without an entry, such as XYZ, falls back to the default.
    const Case cases[] = {
        {0, "D", 0, "", "media/dashed.png", 0xFF8AC6FF, 1.f, 1.5f * l, false, true, true, 0x80FF6B3D},
        {1, "D", 0, "", "media/airspaceLineDashed.png", 0xFF122484, 1.f, l, false, true, true, 0x80FF6B3D},  // CTR
        {2, "C", -999999, "", "media/airspaceLineDashed.png", 0xFF122484, 1.f, l, false, true, true, 0x80FF6B3D},
        {1, "D", 1000, "", "media/icao_CD.png", 0xFF122484, 1.f, l + l, true, true, true, 0x80FF6B3D},
        {2, "B", 1000, "", "media/icao_CD.png", 0xFF122484, 1.f, l + l, true, true, true, 0x80FF6B3D},
        {1, "A", 1000, "", "media/icao_CD.png", 0xFFD11A3F, 1.f, l + l, true, true, true, 0x80FF6B3D},
        {1, "WA", 0, "", "media/dashed.png", 0xFFFF003A, 1.5f, 1.5f * l, false, false, false, 0x80FF6B3D},
        {1, "AA", 0, "", "media/airspaceLineDashed.png", 0xFFB80028, 1.5f, 0.9f * l, false, false, false, 0x80FF6B3D},
        {1, "DA", 0, "", "media/icaoRA.png", 0xFFFF003A, 2.f, l + l, false, false, true, 0x80FF6B3D},
        {1, "TSA", 0, "", "media/icaoRA.png", 0xFFFF003A, 2.f, l + l, false, false, true, 0x80FF6B3D},
        {1, "FIS", 0, "", "media/noShadeDashed.png", 0xFF00C01D, 0.75f, 1.25f * l, false, false, false, 0x80FF6B3D},
        {1, "E", 0, "", "media/airspaceLine.png", 0xFF001185, 1.f, l, true, false, false, 0x80FF6B3D},
        {2, "MRT", 0, "", "media/airspaceLine.png", 0xDCB3001B, 1.f, 0.5f * l, true, false, false, 0x80FF6B3D},
        {0, "MRT", 0, "", "media/airspaceLine.png", 0xFFFFFFFF, 1.f, l, true, false, false, 0x80FF6B3D},  // Default
        {0, "XYZ", 0, "", "media/airspaceLine.png", 0xFFFFFFFF, 1.f, l, true, false, false, 0x80FF6B3D},
        {0, "RMZ", 0, "", "media/noShadeDashed.png", 0xFF0010B2, 1.5f, 0.9f * l, false, true, false, 0x80B1CFFF},
        {0, "NSA", 0, "", "media/dashed.png", 0xFFEF00B6, 0.5f, 2.14f * l, false, false, true, 0x80FF6B3D},
        {0, "RA", 0, "", "media/dashedStrong.png", 0xFFFF3C3C, 1.5f, 1.5f * l, false, false, true, 0x80FF6B3D},
        // Class F by the name's last CY followed by R, A or D.
        {0, "F", 0, "EDR CYR123", "media/dashedStrong.png", 0xFFFF3C3C, 1.5f, 1.5f * l, false, false, true, 0x80FF6B3D},
        {0, "F", 0, "CYR1 CYD12", "media/dashed.png", 0xFFFFFF00, 1.5f, 1.5f * l, false, false, true, 0x80FF6B3D},
        {0, "F", 0, "CY", "media/airspaceLine.png", 0xFF004080, 1.f, 0.9f * l, true, false, false, 0x80FF6B3D},
        {0, "F", 0, "CYX", "media/airspaceLine.png", 0xFF004080, 1.f, 0.9f * l, true, false, false, 0x80FF6B3D},
        // RAS by its local type.
        {0, "RAS", 0, "Zone TMZ", "media/icaoTMZ.png", 0xE6101112, 0.6f, l + l, false, false, false, 0x80FF6B3D},
        {0, "RAS", 0, "Zone XYZ", "media/airspaceLine.png", 0xC400A5A5, 1.f, l, true, false, false, 0x80FF6B3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.cls + " " + c.name);
        // The renderer was built once in the fixture, so this also shows that getStyle asks the
        // context for the current style at each call.
        app.context->setStyle2D(static_cast<ChartStyle::Style2D>(c.style));
        auto e = airspace(c.cls, c.bottom);
        e->name = c.name;
        const AirspaceRenderer::Style::ClassStyle& s = renderer->getStyle(e.get());
        // If the picture were missing, both sides of the next comparison could be null and agree;
        // this stops the test first.
        ASSERT_NE(texture(c.file), nullptr);
        EXPECT_EQ(s.texture, texture(c.file));
        EXPECT_EQ(s.color, SColor(c.colour));
        EXPECT_FLOAT_EQ(s.textureRepeat, c.repeat);
        EXPECT_FLOAT_EQ(s.width, c.width);
        EXPECT_EQ(s.continuousBand, c.continuous);
        EXPECT_EQ(s.fillGroundBased, c.fillGround);
        EXPECT_EQ(s.fillSideView, c.fillSide);
        EXPECT_EQ(s.fillColor, SColor(c.fill));
    }
    // The keys getStyle names exist in every table, so it never adds one.
    for (int style = 0; style < 3; ++style)
        for (const char* k : {"CTR", "RAS", "Default", "F", "RA", "WA"})
            EXPECT_EQ(renderer->getStyleTable(static_cast<ChartStyle::Style2D>(style)).classes.count(k), 1u) << k;
    // Unknown classes such as XYZ were looked up above. A lookup that inserted its key would have
    // made the table larger than 39.
    EXPECT_EQ(renderer->getStyleTable(ChartStyle::STYLE_DARK).classes.size(), 39u);
}

TEST_F(AirspaceRendererTest, DrawingAndSelectionPriorities) {
    struct Case {
        const char* cls;
        int priority;
    };
    // Among the single letters, B ranks one below A. The empty text, a lower-case letter and the
    // byte 0xC3 all give 434. That byte is negative where char is signed, so the letter must be
    // checked for range before it is used as an offset.
    const Case drawing[] = {{"A", 433}, {"B", 432}, {"OTHER", 401}, {"TP", 407}, {"RMZ", 443}, {"ATZ", 460},
                            {"TMZ", 441}, {"", 434},  {"a", 434},    {"\xC3\xA4", 434}};
    for (const Case& c : drawing) EXPECT_EQ(renderer->getPriority(airspace(c.cls, 0).get()), c.priority) << c.cls;

    struct Select {
        const char* cls;
        int bottom;
        double bbArea;
        int priority;
    };
    // The sum is 400, a height term, a class term and an area term. Height gives (40000 - bottom)
    // / 400 after clamping, so 4000 ft give 90. The class gives 1000 for A, 800 for C and 0 for Z.
    // The area term takes the root of the box area: 2.5 km leave 97.5 of 100 km, counted as 97
    // whole thousands. It outweighs the others, so small airspaces come out on top.
    const Select selecting[] = {
        {"C", 0, 0.0, 400 + 100 + 800 + 100000},
        {"C", 0, 2.5e10, 400 + 100 + 800},          // r about 158 km: no area term
        {"C", 0, 6.25e6, 400 + 100 + 800 + 97000},  // r 2.5 km
        {"A", 50000, 1e10, 400 + 0 + 1000 + 0},     // r exactly 100 km; bottom clamped to 40000
        {"Z", 4000, 1e10, 400 + 90 + 0 + 0},
        {"", -999999, 1e10, 400 + 100 + 0 + 0},
    };
    for (const Select& c : selecting) {
        auto e = airspace(c.cls, c.bottom);
        // Replaces the area that the helper computed from the square, so each case fixes its own
        // size.
        e->bbArea = c.bbArea;
        EXPECT_EQ(renderer->getSelectPriority(e.get()), c.priority) << c.cls << " " << c.bbArea;
    }
}

TEST_F(AirspaceRendererTest, PreFilterOverAllStaticValuesAgreesWithTheLoadedElement) {
    // A mix on purpose: some of these classes are hidden by the irrelevant rule, while TP follows
    // a rule of its own below.
    blacklist() = {"FIR", "E", "CTA", "TP", "OTHER"};
    struct Setting {
        bool airspaces, irrelevant;
        int below;
        double zoom;
    };
    // The zoom values lie on either side of the traffic pattern limit, 0.3 being shown and 0.31
    // hidden. The height limits include zero and a negative one.
    const Setting settings[] = {{true, false, 9999, 0.3}, {true, true, 2000, 0.31}, {false, true, 9999, 0.1},
                                {true, false, 0, 0.31},   {true, false, -2000, 0.3}};
    for (const Setting& s : settings) {
        map->options.airspaces = s.airspaces;
        map->options.irrelevant = s.irrelevant;
        map->airspacesBelow = s.below;
        map->currentDegAreaOverScreenArea = s.zoom;
        int passed = 0;
        // 65536 covers each combination of the two bytes that carry data; byte 0 stays zero.
        for (unsigned value = 0; value < 65536; ++value) {
            char staticData[3] = {0, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
            // The element is rebuilt from the same bits: its class from the class code, its bottom
            // from the low 12 bits. The decoded height is in metres and is turned into whole feet,
            // so both filters judge the same value and any disagreement comes from their rules.
            AirspaceElement e;
            e.airspaceClass = AirspaceElement::staticAirspaceClassNames[readStaticAirspaceClass(staticData)];
            e.bottom = static_cast<int32_t>(std::llround(decode12BitAltitude(value & 0xFFF) / 0.3048));
            const bool pre = renderer->isPotentiallyRenderable(static_cast<int>(value), map.get(), staticData);
            ASSERT_EQ(pre, renderer->isEnabled2D(&e, map.get())) << value << " below " << s.below;
            passed += pre;
        }
        // Guards against empty agreement. Two filters that hide everything would match as well, so
        // at least one value has to pass while airspaces are switched on, and none while they are
        // off.
        EXPECT_EQ(passed > 0, s.airspaces) << s.below;
    }
    // The element's own static bytes pass exactly as the element does.
    map->options.airspaces = true;
    map->options.irrelevant = false;
    map->airspacesBelow = 9999;
    map->currentDegAreaOverScreenArea = 0.3;
    struct Case {
        const char* cls;
        int bottom;
        bool shown;
    };
    // TP passes at 20000 ft because its height is not tested, E is hidden as irrelevant, and G
    // shows the height limit with 9000 ft below and 30000 ft above it.
    const Case cases[] = {{"TP", 20000, true}, {"G", 0, true},  {"E", 0, false},     {"D", 0, true},
                          {"G", 9000, true},   {"G", 30000, false}, {"RAS", 100, true}};
    for (const Case& c : cases) {
        auto e = airspace(c.cls, c.bottom);
        char staticData[3];
        // Written by the element itself, so the case covers the encoding together with the filter
        // that reads it.
        e->writeStaticData(staticData);
        EXPECT_EQ(renderer->isPotentiallyRenderable(1, map.get(), staticData), c.shown) << c.cls << " " << c.bottom;
    }
    // The top code (9000 m, 29528 ft) is above the default 9999 ft; a traffic pattern only counts the zoom.
    char top[3] = {0, static_cast<char>(0xFF), static_cast<char>(0x0F)};
    EXPECT_FALSE(renderer->isPotentiallyRenderable(1, map.get(), top));
    // The low 12 bits are the same top code as before. The upper four bits change from 0 to 0xB,
    // and this class code makes it a traffic pattern.
    char pattern[3] = {0, static_cast<char>(0xFF), static_cast<char>(0xBF)};
    // With the limit at -5000 the height rule would hide the pattern if it applied to it.
    map->airspacesBelow = -5000;
    EXPECT_TRUE(renderer->isPotentiallyRenderable(1, map.get(), pattern));
    map->currentDegAreaOverScreenArea = 0.31;
    EXPECT_FALSE(renderer->isPotentiallyRenderable(1, map.get(), pattern));
}

// The static bytes hold a class and a height but no name, so the local type of a RAS airspace can
// be judged only once the element is loaded. The pre-filter may let such an airspace through and
// this second filter drops it.
TEST_F(AirspaceRendererTest, LoadedElementFilterHidesIrrelevantLocalTypesEvenWithIrrelevantOn) {
    blacklist() = {"FIS", "E"};
    map->options.irrelevant = true;
    auto ras = airspace("RAS", 0);
    // The local type is read from the name: FIS is in the set of irrelevant classes, TMZ below is
    // not.
    ras->name = "Langen FIS";
    EXPECT_FALSE(renderer->isEnabled2D(ras.get(), map.get()));
    ras->name = "Langen TMZ";
    EXPECT_TRUE(renderer->isEnabled2D(ras.get(), map.get()));
    // For an ordinary class the option does what it says: E is listed as irrelevant and is still
    // drawn while the option is on.
    EXPECT_TRUE(renderer->isEnabled2D(airspace("E", 0).get(), map.get()));
    map->options.irrelevant = false;
    EXPECT_FALSE(renderer->isEnabled2D(airspace("E", 0).get(), map.get()));
}

TEST_F(AirspaceRendererTest, FillBandAndGlowOnTheMap) {
    app.context->setStyle2D(ChartStyle::STYLE_DARK);
    const float l = L();
    struct Case {
        const char* what;
        const char* cls;
        int bottom;
        bool excludes, bbAvail;
        double bbArea, zoom;
        bool selected;
        bool fill;
        float shift, width;
    };
    // A fill needs a class with ground fill, a bottom at the ground, a box that is not too large,
    // a zoom measure that is not too small, and no selection. The shift moves the band to one side
    // of the outline: 0.5 for ground-based classes with a fill, 1 if the airspace is excluded,
    // otherwise 0. It stays when the fill is left out for size, zoom or selection. At a zoom
    // measure of 31 the width is halved.
    const Case cases[] = {
        {"ground-based D", "D", 0, false, true, 1e8, 1.0, false, true, 0.5f, 1.5f * l},
        {"excluded", "D", -999999, true, true, 1e8, 1.0, false, true, 1.f, 1.5f * l},
        {"not ground-based", "D", 1000, false, true, 1e8, 1.0, false, false, 0.f, 1.5f * l},
        {"too large", "D", 0, false, true, 6e9, 1.0, false, false, 0.5f, 1.5f * l},
        {"large without box", "D", 0, false, false, 6e9, 1.0, false, true, 0.5f, 1.5f * l},
        {"zoomed in", "D", 0, false, true, 1e8, 0.01, false, false, 0.5f, 1.5f * l},
        {"zoomed out: half band", "D", 0, false, true, 1e8, 31.0, false, true, 0.5f, 0.75f * l},
        {"selected", "D", 0, false, true, 1e8, 1.0, true, false, 0.5f, 1.5f * l},
        {"class without fill", "E", 0, false, true, 1e8, 1.0, false, false, 0.f, 0.9f * l},
    };
    Drawer2D* drawer = app.context->getDrawer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = airspace(c.cls, c.bottom);
        e->excludes = c.excludes;
        // Box state and area are set by hand, so the size rule can be tried while the square on
        // screen stays 200 pixels wide. Without a valid box the size limit does not apply, hence
        // the fill despite 6e9.
        e->bbAvail = c.bbAvail;
        e->bbArea = c.bbArea;
        // Keeps the irrelevant rule out of this test, so a class is not hidden whatever the panel
        // manager lists.
        map->options.irrelevant = true;
        map->currentDegAreaOverScreenArea = c.zoom;
        // Starts a new pass. All cases render under index 7, and without this the second case
        // would draw nothing.
        renderer->OnPreRender2D();
        // The fill and the band may switch the material; render2D has to leave the drawer as it
        // found it.
        const irr::video::E_MATERIAL_TYPE before = drawer->getMaterialType();
        DrawerRecording rec;
        renderer->render2D(e.get(), map.get(), 7, false, c.selected);
        EXPECT_EQ(drawer->getMaterialType(), before);
        const auto fills = rec.of(Drawer2DCall::DRAW_FILLED_POLYGON);
        const auto bands = rec.of(Drawer2DCall::DRAW_POLYGON);
        ASSERT_EQ(fills.size(), c.fill ? 1u : 0u);
        if (c.fill) {
            EXPECT_EQ(fills[0].color, SColor(0x80FF6B3D));
            EXPECT_EQ(fills[0].texture, texture("media/white.png"));
            EXPECT_EQ(fills[0].points.size(), 4u);
            // Origin and end are the corners of the outline's box on screen, here 100 and 300 in
            // both directions.
            EXPECT_NEAR(fills[0].texOrigin.X, 100.f, 1e-3);
            EXPECT_NEAR(fills[0].texOrigin.Y, 100.f, 1e-3);
            EXPECT_NEAR(fills[0].texEnd.X, 300.f, 1e-3);
            EXPECT_NEAR(fills[0].texEnd.Y, 300.f, 1e-3);
            EXPECT_FLOAT_EQ(fills[0].texScale, 1.f);
        }
        // A selected airspace gets a second polygon over its band, the white glow, with the same
        // width and shift.
        ASSERT_EQ(bands.size(), c.selected ? 2u : 1u);
        const AirspaceRenderer::Style::ClassStyle& s = renderer->getStyle(e.get());
        EXPECT_EQ(bands[0].color, s.color);
        EXPECT_EQ(bands[0].texture, s.texture);
        EXPECT_FLOAT_EQ(bands[0].width, c.width);
        EXPECT_FLOAT_EQ(bands[0].centre, c.shift);
        EXPECT_FLOAT_EQ(bands[0].texScale, texScale(s.textureRepeat));
        EXPECT_TRUE(bands[0].closed);
        EXPECT_EQ(bands[0].joined, s.continuousBand);
        ASSERT_EQ(bands[0].points.size(), 4u);
        // The second vertex is (8.0, 51.5), so x = (8 - 5) x 100 = 300 and y = (52.5 - 51.5) x 100
        // = 100.
        EXPECT_NEAR(bands[0].points[1].X, 300.f, 1e-3);
        EXPECT_NEAR(bands[0].points[1].Y, 100.f, 1e-3);
        if (c.selected) {
            EXPECT_EQ(bands[1].color, SColor(0xFFFFFFFF));
            EXPECT_EQ(bands[1].texture, texture("media/airspace_glow.png"));
            EXPECT_FLOAT_EQ(bands[1].width, c.width);
            EXPECT_FLOAT_EQ(bands[1].texScale, 0.1f);
            EXPECT_FLOAT_EQ(bands[1].centre, c.shift);
            EXPECT_TRUE(bands[1].joined);
        }
    }
}

// Outlines across the 180th meridian and round a pole are drawn as one piece where they lie: no
// edge runs across the world (and so across the view), and a polar cap is closed over its pole.
TEST_F(AirspaceRendererTest, OutlinesAcrossTheMeridianAndRoundAPoleDrawNoBandAcrossTheWorld) {
    app.context->setStyle2D(ChartStyle::STYLE_DARK);
    map->options.irrelevant = true;
    struct Case {
        const char* what;
        double west, east, north, south;  // the view, 1000 x 500 pixels
        std::vector<ChartPosition> outline;
        bool polar;
    };
    std::vector<ChartPosition> cap;
    // 36 points, one each 10 degrees from -180 to 170, all on the parallel of 87.5 degrees north.
    for (int k = 0; k < 36; ++k) cap.push_back({-180.0 + 10.0 * k, 87.5});
    // Two degrees wide across the 180th meridian. Read as plain numbers, the longitudes would span
    // 358 degrees.
    const std::vector<ChartPosition> dateline = {{179.0, 51.0}, {-179.0, 51.0}, {-179.0, 49.0}, {179.0, 49.0}};
    const std::vector<Case> cases = {
        {"across the meridian, seen from its west", 170.0, 180.0, 52.5, 47.5, dateline, false},
        {"across the meridian, seen across it", 175.0, -175.0, 52.5, 47.5, dateline, false},
        {"round the North Pole", -5.0, 5.0, 90.0, 85.0, cap, true},
        {"round the North Pole, seen across the meridian", 175.0, -175.0, 90.0, 85.0, cap, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The centre is the western edge plus half the wrapped width. From 175 to -175 the width
        // is Angle180(-350) = 10, so the centre is 180. A plain average of the two edges would
        // give 0, on the other side of the globe.
        map->setView({Angle180(c.west + 0.5 * Angle180(c.east - c.west)), 0.5 * (c.north + c.south)}, 1.0, 1000, 500);
        map->viewWest = map->queryWest = c.west;
        map->viewEast = map->queryEast = c.east;
        map->viewNorth = map->queryNorth = c.north;
        map->viewSouth = map->querySouth = c.south;
        map->currentDegAreaOverScreenArea = 1.0;
        auto e = airspace("D", 0, c.outline);
        e->bbAvail = false;  // filled whatever its size
        renderer->OnPreRender2D();
        DrawerRecording rec;
        renderer->render2D(e.get(), map.get(), 1, false, false);
        const auto fills = rec.of(Drawer2DCall::DRAW_FILLED_POLYGON);
        ASSERT_EQ(fills.size(), 1u);
        const std::vector<Vec>& points = fills[0].points;
        // A polar outline gains two points, from 36 to 38, which lead up to the pole's line and
        // back down from it.
        ASSERT_EQ(points.size(), c.outline.size() + (c.polar ? 2 : 0));
        const float poleY = map->calcScreenCoordinatesf32(0.0, 90.0, false).Y;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec& p = points[i];
            // The modulo includes the edge from the last point back to the first, which may be a
            // seam as well.
            const Vec& q = points[(i + 1) % points.size()];
            // An edge longer than 20 degrees of longitude is a seam: only along the pole's line.
            if (std::fabs(p.X - q.X) > 2000.f) {
                EXPECT_FLOAT_EQ(p.Y, poleY) << i;
                EXPECT_FLOAT_EQ(q.Y, poleY) << i;
            }
        }
        if (c.polar) {
            // The cap is filled up to the pole in the view.
            EXPECT_TRUE(pointInPolygon(points, Vec(500.f, 50.f)));
            // The view shows 5 degrees on 500 pixels, so the cap's edge at 87.5 degrees lies near
            // y 250. This point is at about 85.5 degrees, south of it; the one before is at about
            // 89.5, inside.
            EXPECT_FALSE(pointInPolygon(points, Vec(500.f, 450.f)));
        } else {
            // The square's width on the map stays two degrees.
            float west = points[0].X, east = west;
            for (const Vec& p : points) {
                west = std::min(west, p.X);
                east = std::max(east, p.X);
            }
            // Two degrees at 100 pixels each. A corner projected the long way round would stretch
            // this to some 35800 pixels.
            EXPECT_NEAR(east - west, 200.f, 1e-2);
        }
    }
}

TEST_F(AirspaceRendererTest, DrawnOncePerPassAndCulledByItsBox) {
    auto e = airspace("C", 0);
    // A fresh recorder per call, so the result counts this call alone: 0 if skipped or culled, 1
    // for the band, 2 with the glow.
    auto count = [&](AirspaceElement* element, int index, bool rtt, bool selected) {
        DrawerRecording rec;
        renderer->render2D(element, map.get(), index, rtt, selected);
        return rec.of(Drawer2DCall::DRAW_POLYGON).size();
    };
    renderer->OnPreRender2D();
    EXPECT_EQ(count(e.get(), 3, false, false), 1u);
    EXPECT_EQ(count(e.get(), 3, false, false), 0u);  // reached again through another area leaf
    EXPECT_EQ(count(e.get(), 3, false, true), 2u);   // the selected one on top: band and glow
    // The same element under another index is drawn, so the once-per-pass lock goes by index and
    // not by object.
    EXPECT_EQ(count(e.get(), 4, false, false), 1u);
    // A new pass releases the locks, and index 3 is drawn again.
    renderer->OnPreRender2D();
    EXPECT_EQ(count(e.get(), 3, false, false), 1u);

    struct Case {
        const char* what;
        std::vector<ChartPosition> outline;
        bool drawn;
    };
    // The first outline has no vertex inside the view and must still be drawn, so testing the
    // vertices would not be enough. The last one covers the view's whole height but ends at 4
    // degrees, west of the edge at 5, so the boxes have to overlap in both directions.
    const Case cases[] = {
        {"straddles the whole view", {{4.0, 53.0}, {16.0, 53.0}, {16.0, 47.0}, {4.0, 47.0}}, true},
        {"left of the view", {{3.0, 51.0}, {4.9, 51.0}, {4.9, 50.0}, {3.0, 50.0}}, false},
        {"right of the view", {{15.1, 51.0}, {16.0, 51.0}, {16.0, 50.0}, {15.1, 50.0}}, false},
        {"above the view", {{6.0, 54.0}, {7.0, 54.0}, {7.0, 52.6}, {6.0, 52.6}}, false},
        {"below the view", {{6.0, 47.4}, {7.0, 47.4}, {7.0, 46.0}, {6.0, 46.0}}, false},
        {"over the right edge", {{14.0, 51.0}, {16.0, 51.0}, {16.0, 50.0}, {14.0, 50.0}}, true},
        {"spanning the height beside the view", {{3.0, 53.0}, {4.0, 53.0}, {4.0, 47.0}, {3.0, 47.0}}, false},
    };
    // Each shape gets an index not used before in this pass; a repeated one would give 0 because
    // of the lock and not because of the culling.
    int index = 100;
    for (const Case& c : cases) {
        auto shape = airspace("C", 0, c.outline);
        EXPECT_EQ(count(shape.get(), ++index, false, false), c.drawn ? 1u : 0u) << c.what;
    }
    // In the render target the target's square decides: 0.5 degree on 256 pixels.
    map->setRTTView(6.0, 51.5, 6.5, 51.0, 256);
    // The target covers longitudes 6.0 to 6.5. The first shape reaches over its right edge; the
    // second starts at 7.0, outside the target but well inside the panel's view of 5 to 15.
    auto near = airspace("C", 0, {{6.4, 51.4}, {6.6, 51.4}, {6.6, 51.3}, {6.4, 51.3}});
    auto far = airspace("C", 0, {{7.0, 51.4}, {7.5, 51.4}, {7.5, 51.3}, {7.0, 51.3}});
    EXPECT_EQ(count(near.get(), 200, true, false), 1u);
    EXPECT_EQ(count(far.get(), 201, true, false), 0u);
    // A hidden class draws nothing.
    blacklist() = {"C"};
    // Index 202 is new, so the zero comes from the class filter. Irrelevant airspaces are off
    // here, and C has just been listed as one.
    EXPECT_EQ(count(e.get(), 202, false, false), 0u);
}

TEST_F(AirspaceRendererTest, FrequencyAndTransponderLabels) {
    // Packs key and value pairs into the remark the way loaded airspaces carry them: t is the
    // transponder code, m the frequency to monitor, fr a frequency and fn its name.
    auto remarks = [](std::unordered_map<std::string, std::string> keys) {
        return addExtensionsToRemark("Some text", keys);
    };
    struct Case {
        const char* what;
        const char* cls;
        const char* name;
        std::string remarks;
        double zoom;
        bool selected;
        std::wstring label;  // empty: none queued
    };
    // A transponder zone shows its code and monitor frequency and ignores fr, while a RAS airspace
    // of another type ignores t and shows fr. A frequency name without a frequency gives no label,
    // and neither does a selected airspace or one zoomed out to 2.0.
    const Case cases[] = {
        {"TMZ code and monitor", "RAS", "Zone TMZ", remarks({{"t", "7000"}, {"m", "123.450"}}), 1.0, false,
         L"Code: 7000\nMonitor: 123.450\n"},
        {"TMZ monitor only", "RAS", "Zone TMZ", remarks({{"m", "123.450"}}), 1.0, false, L"Monitor: 123.450\n"},
        {"TMZ code only", "RAS", "Zone TMZ", remarks({{"t", "7000"}, {"fr", "1"}}), 1.0, false, L"Code: 7000"},
        {"frequency with name", "D", "", remarks({{"fr", "119.900"}, {"fn", "Langen Radar"}}), 1.0, false,
         L"Langen Radar:\n119.900"},
        {"frequency alone", "C", "", remarks({{"fr", "119.900"}}), 1.0, false, L"119.900"},
        {"RAS of another type", "RAS", "Zone RMZ", remarks({{"fr", "120.0"}, {"t", "7000"}}), 1.0, false, L"120.0"},
        {"name without frequency", "D", "", remarks({{"fn", "Langen Radar"}}), 1.0, false, L""},
        {"zoomed out", "D", "", remarks({{"fr", "119.900"}}), 2.0, false, L""},
        {"selected", "D", "", remarks({{"fr", "119.900"}}), 1.0, true, L""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->labels.clear();
        // The map remembers which one-time labels were queued. Clearing the list alone would leave
        // those locks in place for the next case.
        map->clearOneTimeRenderLocks();
        map->currentDegAreaOverScreenArea = c.zoom;
        renderer->OnPreRender2D();
        auto e = airspace(c.cls, 1000);
        e->name = c.name;
        e->remarks = c.remarks;
        renderer->render2D(e.get(), map.get(), ++index, false, c.selected);
        // Leaves before front() is called, which would be invalid on an empty list.
        if (c.label.empty()) {
            EXPECT_TRUE(map->labels.empty());
            continue;
        }
        ASSERT_EQ(map->labels.size(), 1u);
        const Map2D::RGDContent& label = map->labels.front();
        EXPECT_EQ(label.text, c.label);
        EXPECT_EQ(label.colour, SColor(0xFF000000));
        EXPECT_FLOAT_EQ(label.scale, 0.5f * map->textSize);
        EXPECT_FALSE(label.hasBackgroundColour);
        EXPECT_FALSE(label.hasBackground);
        EXPECT_FALSE(label.centreLines);
        EXPECT_FLOAT_EQ(label.borderFactor, 1.f);
        EXPECT_EQ(label.anchorWidth, 0.0);
        // Halfway between the box's middle (7, 50.5) and the first vertex (6, 51.5).
        EXPECT_NEAR(label.position.longitude, 6.5, 0.01);
        EXPECT_NEAR(label.position.latitude, 51.0, 0.01);
        // Once per pass.
        renderer->OnPreRender2D();
        // The new pass lets the airspace be drawn again, but the map's one-time locks have not
        // been cleared, so no second label is queued.
        renderer->render2D(e.get(), map.get(), index, false, false);
        EXPECT_EQ(map->labels.size(), 1u);
    }
}

TEST_F(AirspaceRendererTest, HitTestNeedsTheOutlineAndABorderOnScreen) {
    // An L: the square without its lower right quarter (screen 200..300 x 200..300).
    auto ell = airspace("D", 1000, {{6.0, 51.5}, {8.0, 51.5}, {8.0, 50.5}, {7.0, 50.5}, {7.0, 49.5}, {6.0, 49.5}});
    struct Case {
        const char* what;
        int x, y;
        bool hit;
    };
    // The notch at (250, 250) lies inside the bounding box but outside the outline, so a test of
    // the box alone would report a hit there.
    const Case cases[] = {{"upper arm", 250, 150, true}, {"lower arm", 150, 250, true},
                          {"in the notch", 250, 250, false}, {"outside the box", 310, 150, false},
                          {"left of the box", 90, 150, false}};
    for (const Case& c : cases)
        EXPECT_EQ(renderer->isMouseOver2D(map.get(), ell.get(), 1, {c.x, c.y}), c.hit) << c.what;

    // A huge airspace whose border lies wholly outside the view is not hit; one whose edge
    // crosses the view is, though all its vertices lie outside.
    auto huge = airspace("D", 1000, {{0.0, 60.0}, {20.0, 60.0}, {20.0, 40.0}, {0.0, 40.0}});
    // The point is well inside, but none of the four edges enters the view of 5 to 15 degrees east
    // and 47.5 to 52.5 north. A click there would otherwise pick an airspace whose border the user
    // cannot see.
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), huge.get(), 2, {500, 250}));
    auto crossing = airspace("D", 1000, {{0.0, 60.0}, {20.0, 60.0}, {20.0, 50.0}, {0.0, 50.0}});
    // The southern edge at 50.0 degrees runs right across the view at y 250, and the point at y
    // 100 lies north of it, inside the airspace.
    EXPECT_TRUE(renderer->isMouseOver2D(map.get(), crossing.get(), 3, {500, 100}));

    // The filters of the drawing apply.
    auto pattern = airspace("TP", 0);
    map->currentDegAreaOverScreenArea = 0.3;
    EXPECT_TRUE(renderer->isMouseOver2D(map.get(), pattern.get(), 4, {150, 150}));
    map->currentDegAreaOverScreenArea = 0.31;
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), pattern.get(), 4, {150, 150}));
    map->currentDegAreaOverScreenArea = 0.3;
    // The L starts at 1000 ft, above the new limit of 500, so the point that hit its upper arm
    // before no longer does.
    map->airspacesBelow = 500;
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), ell.get(), 1, {250, 150}));
    auto empty = airspace("D", 0, {});
    // The box is set by hand around the point, so the box test passes and the hit test has to cope
    // with an outline without vertices.
    empty->bbNorthWest = {6.0, 51.5};
    empty->bbSouthEast = {8.0, 49.5};
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), empty.get(), 5, {150, 150}));
}

TEST_F(AirspaceRendererTest, SideViewCrossSection) {
    app.context->setStyle2D(ChartStyle::STYLE_DARK);
    // FIS is left out on purpose: the case further down shows that it is hidden in the side view
    // without being listed.
    blacklist() = {"GLD"};
    irr::video::IVideoDriver* driver = app.device->getVideoDriver();
    // Kept for comparison, because renderSide has to put the viewport back if it changes it.
    const irr::core::rect<irr::s32> viewport = driver->getViewPort();
    const float l = L();

    auto d = airspace("D", 0);
    DrawerRecording rec;
    irr::core::array<int> tops, bottoms;
    // The two profiles may differ in length. Each is spread evenly from left to right: three tops
    // stand at x 50, 150 and 250, two bottoms at 50 and 250.
    for (int y : {10, 20, 30}) tops.push_back(y);
    for (int y : {100, 90}) bottoms.push_back(y);
    renderer->renderSide(d.get(), 50, 250, tops, bottoms);
    EXPECT_EQ(driver->getViewPort(), viewport);
    const auto fills = rec.of(Drawer2DCall::DRAW_FILLED_POLYGON);
    const auto outlines = rec.of(Drawer2DCall::DRAW_POLYGON);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(outlines.size(), 1u);
    // One closed ring: the tops from left to right, then the bottoms from right to left. Appending
    // the bottoms in their own order would make the outline cross itself.
    const std::vector<Vec> expected = {{50, 10}, {150, 20}, {250, 30}, {250, 90}, {50, 100}};
    EXPECT_EQ(fills[0].points, expected);
    EXPECT_EQ(outlines[0].points, expected);
    // The fill is the class's line colour 8AC6FF with alpha 0x40, not the fill colour used on the
    // map.
    EXPECT_EQ(fills[0].color, SColor(0x408AC6FF));
    EXPECT_EQ(fills[0].texture, nullptr);
    EXPECT_EQ(fills[0].texOrigin, Vec(50, 10));
    // The lower corner uses the largest y of the bottoms, 100, although the right end of that
    // profile stops at 90.
    EXPECT_EQ(fills[0].texEnd, Vec(250, 100));
    EXPECT_EQ(outlines[0].color, SColor(0xFF8AC6FF));
    EXPECT_FLOAT_EQ(outlines[0].width, 1.5f * l);
    EXPECT_FLOAT_EQ(outlines[0].centre, 0.5f);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_FALSE(outlines[0].joined);
    EXPECT_FLOAT_EQ(outlines[0].texScale, texScale(1.f));
    // The side view calls it through the renderer table's type.
    DrawerRecording viaTable;
    static_cast<IChartElementRenderer*>(renderer.get())->renderSide(d.get(), 50, 250, tops, bottoms);
    EXPECT_EQ(viaTable.of(Drawer2DCall::DRAW_POLYGON).size(), 1u);

    // A class without side fill draws the outline only; nothing for a short profile, a FIS or
    // irrelevant local type.
    struct Case {
        const char* cls;
        const char* name;
        size_t topCount;
        size_t fills, outlines;
    };
    // A profile with a single top has no width to draw, so even class D gives nothing. FIS is
    // hidden by a rule of its own, GLD by the list, and TMZ keeps its outline but has no side
    // fill.
    const Case cases[] = {{"E", "", 3, 0, 1},        {"D", "", 1, 0, 0},        {"RAS", "Langen FIS", 3, 0, 0},
                          {"RAS", "Zone GLD", 3, 0, 0}, {"RAS", "Zone TMZ", 3, 0, 1}};
    for (const Case& c : cases) {
        auto e = airspace(c.cls, 0);
        e->name = c.name;
        irr::core::array<int> t;
        for (size_t i = 0; i < c.topCount; ++i) t.push_back(10);
        DrawerRecording r;
        renderer->renderSide(e.get(), 0, 100, t, bottoms);
        EXPECT_EQ(r.of(Drawer2DCall::DRAW_FILLED_POLYGON).size(), c.fills) << c.cls << c.name;
        EXPECT_EQ(r.of(Drawer2DCall::DRAW_POLYGON).size(), c.outlines) << c.cls << c.name;
    }
}

TEST_F(AirspaceRendererTest, SelectionTextsAndTitles) {
    struct Label {
        const char* cls;
        const char* name;
        const char* label;
    };
    // B and G get the word "Class" in front, while H and names such as CTR appear as they are. A
    // RAS airspace shows the local type from its name, and an empty class stays empty.
    const Label labels[] = {{"B", "", "Class B"},     {"G", "", "Class G"},         {"H", "", "H"},
                            {"CTR", "", "CTR"},       {"TP", "", "Traffic Pattern"}, {"RAS", "Langen TMZ", "TMZ"},
                            {"", "", ""}};
    for (const Label& c : labels) {
        auto e = airspace(c.cls, 0);
        e->name = c.name;
        EXPECT_EQ(renderer->getSelectionListLabel(e.get(), nullptr), c.label) << c.cls;
    }

    units::UnitConverter feet(true);   // altitudes in feet
    units::UnitConverter metres(false);
    using R = AirspaceElement::AltitudeReference;
    struct Details {
        const char* cls;
        int bottom, top;
        R bottomRef, topRef;
        units::UnitConverter* converter;
        bool current;
        std::vector<std::string> lines;
    };
    // All four keys are present in each case, so lines missing from the result were left out by
    // the renderer and not by the data.
    const std::string remarks =
        addExtensionsToRemark("", {{"t", "7000"}, {"m", "124.5"}, {"fr", "119.9"}, {"fn", "Langen Radar"}});
    // A bottom of 0 reads GND and a top of -999999 reads UNL. Flight levels are the feet divided
    // by 100 and ignore the unit setting. A traffic pattern names its top alone: 1500 ft x 0.3048
    // = 457.2, shown as 457 m. The name and the lines from the remarks come only when the last
    // argument is true.
    const Details details[] = {
        {"D", 0, -999999, R::MSL, R::MSL, &feet, false, {"GND - UNL"}},
        {"C", 6500, 9500, R::FL, R::FL, &feet, false, {"FL 65 - FL 95"}},
        {"C", 6500, 9500, R::FL, R::FL, &metres, false, {"FL 65 - FL 95"}},
        {"D", 1500, 4500, R::AGL, R::MSL, &feet, false, {"1500 ft AGL - 4500 ft MSL"}},
        {"TP", 0, 1500, R::MSL, R::AGL, &metres, false, {"457 m AGL"}},
        {"D", 0, 4500, R::MSL, R::MSL, &feet, true,
         {"Zone", "GND - 4500 ft MSL", "Code: 7000", "Monitor: 124.5", "Langen Radar: ", "119.9"}},
    };
    for (const Details& c : details) {
        auto e = airspace(c.cls, c.bottom);
        e->top = c.top;
        e->bottomReference = c.bottomRef;
        e->topReference = c.topRef;
        e->name = "Zone";
        e->remarks = remarks;
        EXPECT_EQ(renderer->getSelectionListDetails(e.get(), c.converter, c.current), c.lines) << c.cls;
    }
    auto e = airspace("D", 0);
    e->top = 4500;
    e->name = "Langen Ümlaut";
    // Without a name the frequency takes one line instead of two.
    e->remarks = addExtensionsToRemark("", {{"fr", "119.9"}});
    EXPECT_EQ(renderer->getSelectionListDetails(e.get(), &feet, true),
              (std::vector<std::string>{"Langen Ümlaut", "GND - 4500 ft MSL", "119.9"}));
    std::wstring title, subtitle;
    renderer->getTitles(title, subtitle, e.get(), &feet);
    EXPECT_EQ(title, L"Airspace D [GND - 4500 ft MSL]");
    // The UTF-8 name must arrive as wide characters, the umlaut as a single one.
    EXPECT_EQ(subtitle, L"Langen \u00dcmlaut");
    // No flexible font here: the sketch draws nothing and has no scale either way.
    EXPECT_TRUE(std::isnan(renderer->renderSketch(e.get(), irr::core::rect<int>(0, 0, 200, 100))));
}

// The fill and band as they come out of OpenGL: a ground-based class A airspace in the dark
// style over a black background.
TEST(AirspaceRendering, FillAndBandPixels) {
    GLTestWindow window(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!window.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    TempDir dir;
    std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "media");
    // The flag affects textures loaded afterwards, so it has to be set before the renderer is
    // built.
    window.driver()->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    {
        // The inner block makes sure that the map, the renderer and the context are gone before
        // the drawer's static state is reset below, while the window is still open.
        MapTestContext context(window.device(), dir.path());
        context.setStyle2D(ChartStyle::STYLE_DARK);
        AirspaceRenderer renderer(&context);
        Map2D map(&context);
        // One pixel per 0.001 degree on the whole window.
        map.setView({0.64, 0.36}, 1.0, 1280, 720);
        map.viewWest = 0.0;
        map.viewEast = 1.28;
        map.viewNorth = 0.72;
        map.viewSouth = 0.0;
        map.currentDegAreaOverScreenArea = 1.0;
        map.airspacesBelow = 9999;
        AirspaceElement e;
        e.airspaceClass = "A";
        e.bottom = 0;
        // Screen (200, 120) to (600, 520), about 44 km square: small enough for a fill.
        e.vertices = {{0.2, 0.6}, {0.6, 0.6}, {0.6, 0.2}, {0.2, 0.2}};
        e.recalculateBoundingBox();

        ASSERT_TRUE(window.driver()->beginScene(true, true, SColor(255, 0, 0, 0)));
        renderer.OnPreRender2D();
        renderer.render2D(&e, &map, 1, false, false);
        // The fill: 0x80FF6B3D over black.
        window.expectPixels({{"inside", 400, 320, SColor(255, 128, 54, 31)}, {"outside", 100, 320, SColor(255, 0, 0, 0)}},
                            4);
        // Across the left edge the band shows the class colour 0xFF339BFF (blue, little red).
        int bluest = -1;
        // Scans 10 pixels either side of the edge at x 200, on row 320, halfway down the square.
        // The last matching column is kept, not the one with the strongest blue.
        for (int x = 190; x <= 210; ++x) {
            const SColor p = window.pixel(x, 320);
            // The plain fill, about (128, 54, 31), fails the test for blue, and so does the black
            // outside; only the band can match.
            if (p.getBlue() > 200 && p.getRed() < 110 && p.getBlue() > p.getGreen()) bluest = x;
        }
        EXPECT_GE(bluest, 195) << "no band pixel near x 200";
        EXPECT_LE(bluest, 205);
        // The pixels are read before this call, because the content of the back buffer is not
        // defined once the buffers are swapped.
        window.driver()->endScene();
    }
    Drawer2D::initStaticVars();
}

namespace {

// A map test context whose flexible font is the program's committed one.
class FontContext : public MapTestContext {
public:
    FontContext(irr::IrrlichtDevice* device, std::string folder) : MapTestContext(device, std::move(folder)) {
        fonts = makeFontManager(device);
        font = loadCommittedFont(fonts);
    }
    // The context made the manager and gives up its reference here; the font is not dropped
    // separately. This body runs before the base class is taken down.
    ~FontContext() override { fonts->drop(); }
    // Hands the font to the renderer. Without a flexible font its sketch draws nothing.
    FlexibleFont* getFlexibleFont() override { return font; }
    FlexibleFontManager* fonts = nullptr;
    FlexibleFont* font = nullptr;
};

// The columns and rows holding dark pixels on the white background, as a rectangle.
irr::core::rect<int> inkBox(const GLTestWindow& window, int width, int height) {
    // Starts inside out, so the first dark pixel sets all four sides. Without any dark pixel, or
    // if the buffer has an unexpected size, the inverted box is returned and its negative width
    // tells the caller that nothing was found.
    irr::core::rect<int> box(width, height, -1, -1);
    const std::vector<irr::u32> pixels = window.backBuffer();
    if (pixels.size() != static_cast<size_t>(width * height)) return box;
    for (int y = 0; y < height; y += 1)
        for (int x = 0; x < width; x += 1) {
            const SColor p(pixels[static_cast<size_t>(y * width + x)]);
            // Any clear darkening: a small text's thin strokes blend with the white at their edges
            // and stay lighter than mid-grey.
            if (p.getRed() + p.getGreen() + p.getBlue() > 3 * 200) continue;
            box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, x);
            box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, y);
            box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, x);
            box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, y);
        }
    return box;
}

}  // namespace

// The sketch writes the class as large as the box allows, between the font's default size and
// twice that, centred in the box.
TEST(AirspaceRendering, SketchScalesTheClassToTheBox) {
    const int width = 320, height = 240;
    GLTestWindow window(irr::core::dimension2d<irr::u32>(width, height));
    if (!window.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    TempDir dir;
    {
        FontContext context(window.device(), dir.path());
        ASSERT_NE(context.font, nullptr);
        // With this default the sketch may choose a scale from 0.25 up to 0.5, the range the three
        // boxes below explore.
        context.font->setDefaultScale(Vec(0.25f, 0.25f));
        AirspaceRenderer renderer(&context);
        AirspaceElement e;
        e.airspaceClass = "CTR";
        const std::wstring text = L"CTR";
        // Renders the sketch into the box on a white frame and returns the box of its ink. It also
        // checks that the font's default scale, which other texts share, is unchanged afterwards.
        // The ink is read before endScene, while the back buffer still holds the frame.
        auto ink = [&](irr::core::rect<int> box) {
            window.driver()->beginScene(true, true, SColor(255, 255, 255, 255));
            EXPECT_TRUE(std::isnan(renderer.renderSketch(&e, box)));
            EXPECT_EQ(context.font->getDefaultScale(), Vec(0.25f, 0.25f));
            const irr::core::rect<int> found = inkBox(window, width, height);
            window.driver()->endScene();
            EXPECT_NEAR(found.getCenter().X, box.getCenter().X, 3);
            // Looser than the horizontal check, since capitals need not fill the height of their
            // line evenly.
            EXPECT_NEAR(found.getCenter().Y, box.getCenter().Y, 6);
            return found;
        };
        // The scale at which the font itself would fit the text into the box, without the limits
        // of the sketch. It gives the checks their expected values.
        auto optimal = [&](irr::core::rect<int> box) {
            return context.font->calculateOptimalScale(
                text.c_str(), irr::core::dimension2d<unsigned>(box.getWidth(), box.getHeight()), -1);
        };
        // A box half as large again as the text at the default size: the text fills it.
        const irr::core::dimension2d<unsigned> size =
            context.font->getDimensionWithTabs(text.c_str(), -1, Vec(0.25f, 0.25f));
        const irr::core::rect<int> middle(40, 40, 40 + static_cast<int>(size.Width * 3 / 2),
                                          40 + static_cast<int>(size.Height * 3 / 2));
        // Half as large again as the text at 0.25 should give about 0.375. The two checks below
        // confirm that this box lies within the limits, so neither of them interferes.
        const float o = optimal(middle);
        ASSERT_GT(o, 0.3f);
        ASSERT_LT(o, 0.45f);
        const irr::core::rect<int> filled = ink(middle);
        // Rules out an empty or inverted ink box, because the checks below divide by its width and
        // height.
        ASSERT_GT(filled.getWidth(), 10);
        // A larger box: never beyond twice the default.
        const irr::core::rect<int> huge(5, 5, 315, 235);
        ASSERT_GT(optimal(huge), 0.55f);
        // The widths grow with the scale: with o near 0.375, the cap of 0.5 makes the text about
        // 1.33 times as wide.
        EXPECT_NEAR(static_cast<float>(ink(huge).getWidth()) / filled.getWidth(), 0.5f / o, 0.1f);
        // A box too narrow: the default size, cut at the box, never smaller.
        const irr::core::rect<int> narrow(150, 20, 160, 220);
        ASSERT_LT(optimal(narrow), 0.25f);
        // Height is compared here because the 10 pixel wide box cuts the text at its sides. At the
        // default scale the ratio is 0.25 / o, about 0.67.
        EXPECT_NEAR(static_cast<float>(ink(narrow).getHeight()) / filled.getHeight(), 0.25f / o, 0.1f);
    }
    // Called after the block has destroyed the context and its font, since the drawer's static
    // state outlives them.
    Drawer2D::initStaticVars();
}
