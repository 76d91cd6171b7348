// The preview of an offered procedure, recorded at the 2D drawer on the null device: the own
// aircraft inside the sketch's reach at its place, beyond it at the edge towards it, none without
// a position, nothing without the element; and the approach's runway arrow at the landing
// threshold, turned along the runway as GeographicLib's GeodSolve measures it between the two
// thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "PlanTestKit.h"
#include "ReferenceTool.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/RunwayEnds.h"
#include "chart/IChartElementRenderer.h"
#include "common/mathUtils.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/ProcedureFactories.h"

namespace procedure_preview_test {

using namespace plantestkit;

constexpr int airportId = 7;
const irr::core::rect<int> area(100, 100, 500, 400);  // 400 x 300

// The airport's sketch as the airport renderer scales it (the diagram fits the area), drawn as
// one line across the area so the order of the drawing shows.
class SketchRenderer : public IChartElementRenderer {
public:
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override {
        auto* airport = static_cast<AirportElement*>(element);
        Drawer2DCall line;
        line.kind = Drawer2DCall::DRAW_LINE;
        // The recorder is only set while something records; without one the factor is still
        // returned.
        if (Drawer2D::recorder != nullptr) Drawer2D::recorder->record(line);
        return airport->sketch != nullptr ? airport->sketch->calculatePositionFactor(rect) : std::nanf("");
    }
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int, bool, bool) override {}
    bool isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) override { return false; }
    bool isPotentiallyRenderable(int, Map2D*, char*) override { return false; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return false; }
};

// A runway between two stored thresholds, the second `metres` from the first on `direction`.
Runway storedRunway(ChartPosition first, double direction, double metres) {
    Runway r;
    r.surface = Runway::SOLID;
    // The stored direction is rounded to whole degrees, while the thresholds below are placed with
    // the unrounded one, so the two can differ by up to half a degree.
    r.direction = static_cast<int>(std::lround(direction));
    // Metres become whole feet, with the fraction cut off: 1500 m gives 4921.
    r.length = static_cast<int>(metres / 0.3048);
    r.width = 100;
    const double a = direction * irr::core::DEGTORAD64;
    r.threshold0 = first;
    // The offset has x to the east and z to the north, and the direction runs clockwise from
    // north, hence sine for east and cosine for north: 1500 m on 90 degrees ends 1500 m east and
    // practically 0 m north.
    r.threshold1 = Vector3df642ChartPosition(first, {metres * std::sin(a), 0.0, metres * std::cos(a)});
    r.hasThreshold0 = r.hasThreshold1 = 1;
    r.accuracy = 3;
    return r;
}

// Puts one airport on a chart that the factory reaches through the context's screen, with a fake
// sensor for the own aircraft. The context gets plain pointers to the screen and the renderer,
// which the fixture owns.
struct PreviewTest : ::testing::Test {
    PreviewTest() {
        // Makes the pictures available below the app's own directory, where texture() looks them
        // up as well.
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        app.context->screen = &screen;
        screen.chart = &chart;
        renderer = std::make_unique<SketchRenderer>();
        app.context->getChartElementRenderer()[IChartElement::AIRPORT] = renderer.get();
        own = sensors.load({ISensorData::POSITION, ISensorData::HEADING});
        factory = std::make_unique<ApproachProcedureFactory>(app.context.get());
    }
    // The members go in reverse order of declaration, so the app outlives the renderer and the
    // screen. Clearing both pointers here keeps its context from holding dangling ones while it
    // shuts down.
    ~PreviewTest() override {
        factory.reset();
        app.context->getChartElementRenderer()[IChartElement::AIRPORT] = nullptr;
        app.context->screen = nullptr;
    }
    // Stores the airport under the fixed airportId, so a second call replaces the first airport.
    // The chart owns the element; the returned pointer is for looking only and should not be kept
    // over another call.
    AirportElement* addAirport(ChartPosition at, std::vector<Runway> runways) {
        auto airport = std::make_unique<AirportElement>();
        airport->position = at;
        airport->identifier = "EDXP";
        airport->elevation = 1500;
        airport->runways = std::move(runways);
        airport->sketch = std::make_unique<AirportSketch>(airport.get());
        // Taken before the move, which leaves the unique_ptr empty.
        AirportElement* raw = airport.get();
        chart.elements[airportId] = std::move(airport);
        return raw;
    }
    irr::video::ITexture* texture(const char* name) {
        return app.device->getVideoDriver()->getTexture((app.dir / name).c_str());
    }
    // Compares texture pointers, which works because Irrlicht's driver caches textures by name and
    // hands out the same one for the same path.
    std::vector<Drawer2DCall> drawsOf(const DrawerRecording& recording, const char* name) {
        std::vector<Drawer2DCall> found;
        for (const Drawer2DCall& call : recording.draws)
            if (call.texture == texture(name)) found.push_back(call);
        return found;
    }
    // The runway is an index into the airport's runways, passed as text. otherSide "0" means
    // landing at threshold0, "1" at threshold1.
    IndicatedProcedure offer(int runway, bool otherSide) {
        IndicatedProcedure o;
        o.elementIndex = airportId;
        o.factory = factory.get();
        o.parameters["RWY"] = std::to_string(runway);
        o.parameters["otherSide"] = otherSide ? "1" : "0";
        return o;
    }

    MapTestApp app;
    RecordingScreen screen;
    ElementsChart chart;
    // Initialised from app.context, so it must stay declared after app.
    Sensors sensors{app.context.get()};
    FakeSensor* own = nullptr;
    std::unique_ptr<SketchRenderer> renderer;
    std::unique_ptr<ApproachProcedureFactory> factory;
};

TEST_F(PreviewTest, OwnAircraftInsideTheReachOrAtTheEdgeTowardsIt) {
    const ChartPosition field{11.0, 48.0};
    AirportElement* airport = addAirport(field, {storedRunway({10.99, 48.0}, 90.0, 1500.0)});
    const int s = static_cast<int>(0.2 * std::sqrt(400.0 * 300.0));  // 69
    // Half the diagonal of the square icon, plus one pixel, so that the icon stays inside the area
    // at whatever heading it is turned: 0.5 * 97.6 + 1 = 49.8, cut to 49.
    const int m = static_cast<int>(0.5 * std::sqrt(2.0 * s * s) + 1);  // 49
    const float f = airport->sketch->calculatePositionFactor(area);
    ASSERT_GT(f, 0.f);
    struct Case {
        const char* what;
        double east, north;  // metres from the airport
        double heading;
        irr::core::vector2df centre;
    };
    // The area's centre (300, 250) stands for the airport. The far cases therefore expect (300,
    // 149) and (451, 250), while the near one is scaled by f.
    const Case cases[] = {
        {"50 km north: m below the top edge, centred", 0.0, 50000.0, 30.0, {300.f, 100.f + m}},
        {"50 km east: m left of the right edge", 50000.0, 0.0, 0.0, {500.f - m, 250.f}},
        {"300 m east: at its place", 300.0, 0.0, 270.0, {300.f + static_cast<int>(f * 300.0f), 250.f}},
    };
    for (const Case& c : cases) {
        const ChartPosition at = Vector3df642ChartPosition(field, {c.east, 0.0, c.north});
        own->add(new Position_Data(at.longitude, at.latitude, 0));
        own->add(new Heading_Data(c.heading, 0));
        DrawerRecording recording;
        IndicatedProcedure o = offer(0, false);
        // The qualified name bypasses virtual dispatch, so the general preview runs here whatever
        // the approach factory adds to it.
        factory->GeneralProcedureFactory::renderPreview(&o, area);
        const std::vector<Drawer2DCall> planes = drawsOf(recording, "media/plane.png");
        ASSERT_EQ(planes.size(), 1u) << c.what;
        EXPECT_NEAR(planes[0].pos.X, c.centre.X, 1.0) << c.what;
        EXPECT_NEAR(planes[0].pos.Y, c.centre.Y, 1.0) << c.what;
        EXPECT_EQ(planes[0].size, irr::core::dimension2df(s, s)) << c.what;
        // Headings run clockwise and the drawer turns counter-clockwise, hence the sign: heading
        // 30 is drawn with rotation -30.
        EXPECT_FLOAT_EQ(planes[0].rotation, static_cast<float>(-c.heading)) << c.what;
        EXPECT_EQ(planes[0].pivot, irr::core::vector2df(0.5f, 0.5f)) << c.what;
        // The sketch is drawn first, under the icon.
        EXPECT_EQ(recording.calls.front().kind, Drawer2DCall::DRAW_LINE) << c.what;
    }
}

TEST_F(PreviewTest, NothingWithoutTheElementNoIconWithoutACurrentPosition) {
    addAirport({11.0, 48.0}, {storedRunway({10.99, 48.0}, 90.0, 1500.0)});
    struct Case {
        const char* what;
        bool record, silent;
        // The cases share one sensor and its records stay, so the case without a record has to
        // come first.
        size_t planes;
    };
    // The start record of a receiver without a fix, (-1, -1), is a record that is not current.
    const Case cases[] = {
        {"no position record", false, false, 0},
        {"a record that is not current", true, true, 0},
        {"a current record", true, false, 1},
    };
    for (const Case& c : cases) {
        if (c.record) own->add(new Position_Data(-1.0, -1.0, 0));
        own->silent = c.silent;
        DrawerRecording recording;
        IndicatedProcedure o = offer(0, false);
        factory->renderPreview(&o, area);
        EXPECT_EQ(drawsOf(recording, "media/plane.png").size(), c.planes) << c.what;
        // The arrow depends on the runway alone and is expected in all three cases, with or
        // without an own position.
        EXPECT_EQ(drawsOf(recording, "media/runArrow.png").size(), 1u) << c.what;
        EXPECT_EQ(recording.calls.front().kind, Drawer2DCall::DRAW_LINE) << c.what;
    }
    // Neither an index the chart lacks nor a null offer may draw anything, not even the sketch's
    // line.
    DrawerRecording recording;
    IndicatedProcedure missing = offer(0, false);
    missing.elementIndex = airportId + 1;
    factory->renderPreview(&missing, area);
    factory->renderPreview(nullptr, area);
    EXPECT_TRUE(recording.calls.empty());
}

TEST_F(PreviewTest, RunwayArrowAtTheThresholdAlongGeodSolvesAzimuth) {
    std::string probe;
    if (!reftool::run("command -v GeodSolve", probe)) GTEST_SKIP() << "GeodSolve (geographiclib-tools) not installed";
    struct Case {
        ChartPosition field, first;
        double direction, metres;
    };
    const Case cases[] = {
        {{11.0, 48.0}, {10.985, 47.998}, 73.0, 2800.0},
        {{-21.9, 64.1}, {-21.88, 64.11}, 300.0, 3000.0},
        {{151.17, -33.94}, {151.16, -33.93}, 160.0, 3900.0},
        {{179.99, 10.0}, {179.985, 9.99}, 5.0, 2500.0},
    };
    for (const Case& c : cases) {
        AirportElement* airport = addAirport(c.field, {storedRunway(c.first, c.direction, c.metres)});
        const Runway& runway = airport->runways[0];
        std::ostringstream input;
        // The default of six significant digits would leave a longitude near 151 only three
        // decimals, up to about 46 m off, which over 3900 m can turn the azimuth by more than the
        // half degree allowed below.
        input.precision(12);
        // Two inverse problems, latitude before longitude: from threshold0 to threshold1, then
        // back, so each landing direction is measured at its own threshold.
        input << runway.threshold0.latitude << ' ' << runway.threshold0.longitude << ' ' << runway.threshold1.latitude
              << ' ' << Angle180(runway.threshold1.longitude) << '\n'
              << runway.threshold1.latitude << ' ' << Angle180(runway.threshold1.longitude) << ' '
              << runway.threshold0.latitude << ' ' << runway.threshold0.longitude << '\n';
        std::string output;
        ASSERT_TRUE(reftool::run("printf '%s' '" + input.str() + "' | GeodSolve -i", output));
        std::istringstream lines(output);
        double azimuth[2], azi2, s12;
        // Each answer line holds the azimuth at the start, the azimuth at the end and the
        // distance. Only the first is kept; azi2 and s12 just take up the rest.
        lines >> azimuth[0] >> azi2 >> s12 >> azimuth[1] >> azi2 >> s12;
        ASSERT_TRUE(lines) << output;
        const float f = airport->sketch->calculatePositionFactor(area);
        for (int side = 0; side < 2; ++side) {
            DrawerRecording recording;
            IndicatedProcedure o = offer(0, side == 1);
            factory->renderPreview(&o, area);
            const std::vector<Drawer2DCall> arrows = drawsOf(recording, "media/runArrow.png");
            ASSERT_EQ(arrows.size(), 1u);
            // The drawer turns counter-clockwise: the arrow points along minus its rotation.
            EXPECT_NEAR(Angle180(-arrows[0].rotation - azimuth[side]), 0.0, 0.5)
                << c.direction << " side " << side << ": GeodSolve " << azimuth[side];
            const ChartPosition threshold = side == 0 ? runway.threshold0 : runway.threshold1;
            const irr::core::vector3d<double> t = ChartPosition2Vector3df64(c.field, threshold, 0.0, 10000.0);
            EXPECT_NEAR(arrows[0].pos.X, 300 + static_cast<int>(f * t.X), 1.0);
            // Screen rows grow downwards, so a threshold north of the airport lies above row 250.
            EXPECT_NEAR(arrows[0].pos.Y, 250 + static_cast<int>(-f * t.Z), 1.0);
            // The negative value puts the pivot above the picture, a fifth of its height away: 0.2
            // * 69 leaves about 14 pixels between the threshold and the picture's edge.
            EXPECT_EQ(arrows[0].pivot, irr::core::vector2df(0.5f, -0.2f));
            EXPECT_EQ(arrows[0].size, irr::core::dimension2df(69.f, 69.f));
        }
    }
}

}  // namespace procedure_preview_test
