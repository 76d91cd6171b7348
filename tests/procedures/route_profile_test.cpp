// The manager's height requests for the side view: the request along the plan against
// tests/procedures/route_points.py, the straight-ahead request's corridor filter and timing, the
// side texture painted from an answer, the rotation of the answered requests, and the airports
// along the route against tests/procedures/corridor_airports.py (shapely).
#include <gtest/gtest.h>

#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <set>
#include <vector>

#include "PlanTestKit.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "chart/TerrainColor.h"
#include "common/timing.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "tools/chartfixture/ChartFixture.h"

namespace route_profile_test {

using namespace plantestkit;

// A procedure with a course given by the test.
class FixedCourse : public IProcedure {
public:
    FixedCourse(CourseList course, int chartElement, bool altitudeMutable)
        : IProcedure(nullptr), mutableAltitude(altitudeMutable) {
        courseList = std::move(course);
        if (chartElement >= 0) {
            locationType = CHART_ELEMENT;
            locationChartIndex = chartElement;
        }
        locationAltitude = 100.0 * chartElement;
    }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return "fixed"; }
    int getType() override { return DIRECT; }
    bool isLocationAltitudeMutable() override { return mutableAltitude; }
    bool mutableAltitude;
};

CourseElement element(double longitude, double latitude, double altitude, bool transition = false) {
    CourseElement e;
    e.position = {longitude, latitude};
    e.altitude = altitude;
    e.isTransition = transition;
    return e;
}

class CapturingTerrain : public ChartTestTerrain {
public:
    bool requestHeightPoints(PointCall* call) override {
        calls.emplace_back(call);
        return true;
    }
    std::vector<std::unique_ptr<PointCall>> calls;
};

class ProfileContext : public ChartTestContext {
public:
    using ChartTestContext::ChartTestContext;
    ITerrainSource* getTerrainSource() const override { return terrain; }
    ITerrainSource* terrain = nullptr;
};

// The map's view range and IFR flag as the panels publish them.
class MapScreen : public RecordingScreen {
public:
    double getMapViewRangeStart() const override { return rangeStart; }
    double getMapViewRangeEnd() const override { return rangeEnd; }
    bool hasMap2DIFRElements() const override { return ifr; }
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    bool ifr = false;
};

// The corridor query's filter run over listed elements: the test sees what the filter admits.
class CorridorChart : public ElementsChart {
public:
    void findChartElementsInCartesianCorridor(std::map<int, CorridorDistances>& out, const ChartPosition& from,
                                              const ChartPosition& to, double widthNM,
                                              const std::function<bool(int, unsigned char*)>& filter) override {
        corridorFrom = from;
        corridorTo = to;
        corridorWidth = widthNM;
        for (auto& entry : listed) {
            unsigned char data[3] = {entry.second[0], entry.second[1], entry.second[2]};
            if (filter(entry.first, data)) out[entry.first] = {1000.0 * (20 - entry.first), 0.0};
        }
    }
    std::map<int, std::array<unsigned char, 3>> listed;
    ChartPosition corridorFrom, corridorTo;
    double corridorWidth = 0.0;
};

struct RouteProfileTest : ::testing::Test {
    RouteProfileTest() {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(800, 600);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<ProfileContext>(device, dir.path());
        context->terrain = &terrain;
        context->screen = &screen;
        screen.chart = &chart;
        sensors = std::make_unique<Sensors>(context.get());
        aircraft = sensors->load({ISensorData::POSITION, ISensorData::HEADING});
        manager = std::make_unique<ProcedureManager>(context.get());
    }
    ~RouteProfileTest() override {
        manager.reset();
        sensors.reset();
        context.reset();
        device->drop();
    }
    void fly(ChartPosition position, double heading) {
        aircraft->add(new Position_Data(position.longitude, position.latitude, 0));
        aircraft->add(new Heading_Data(heading, 0));
    }
    // The ids the straight-ahead request lists, for a view range of `length` metres.
    std::vector<int> destinationsAhead(double length, bool ifr) {
        clock.advanceSecs(6.0);
        screen.rangeStart = 0.0;
        screen.rangeEnd = length;
        screen.ifr = ifr;
        EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
        const size_t before = terrain.calls.size();
        manager->calcNoFPLPointCall();
        EXPECT_EQ(before + 1, terrain.calls.size());
        std::vector<int> ids;
        for (const auto& d : terrain.calls.back()->destinations) ids.push_back(d.second);
        return ids;
    }

    ManualClock clock{1000000};
    ScopedClock scopedClock{clock};
    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<ProfileContext> context;
    CapturingTerrain terrain;
    MapScreen screen;
    CorridorChart chart;
    std::unique_ptr<Sensors> sensors;
    FakeSensor* aircraft = nullptr;
    std::unique_ptr<ProcedureManager> manager;
};

TEST_F(RouteProfileTest, RequestAlongThePlanMatchesTheReference) {
    // The route of route_points.py: three procedures, the first and the last with a changeable
    // altitude, the first and the last leading to chart elements 7 and 9.
    auto* first = new FixedCourse({element(11.0, 48.0, 500.0), element(11.3, 48.2, 800.0)}, 7, true);
    auto* second = new FixedCourse(
        {element(11.3, 48.2, 800.0, true), element(11.8, 48.1, 1200.0, true), element(12.1, 48.3, 1300.0)}, -1, false);
    auto* third = new FixedCourse({element(12.4, 48.6, 1500.0)}, 9, true);
    manager->addProcedure(first);
    manager->addProcedure(second);
    manager->addProcedure(third);
    manager->setCurrentProcedure(0);
    std::unique_ptr<PointCall> call(manager->createPointCallFromProcedures());
    ASSERT_NE(nullptr, call);
    ASSERT_EQ(512, manager->getSideViewPoints());  // 800 px wide screen
    ASSERT_EQ(512u, call->pointCount);

    std::ifstream in(testpaths::testDataDir() + "/procedures/route_points.txt");
    std::string line, kind;
    std::getline(in, line);
    std::istringstream head(line);
    double length = 0.0;
    head >> kind >> length;
    EXPECT_NEAR(length, call->pathLength, 0.01);
    const double half = 0.5 * length / 1000.0 / 511.0;
    EXPECT_NEAR(half * half, call->areaPerPoint, 1e-9);
    int firstOfSecond = -1;
    unsigned k = 0;
    for (; std::getline(in, line); ++k) {
        std::istringstream fields(line);
        unsigned index;
        double longitude, latitude, altitude;
        int flag, procedure;
        fields >> kind >> index >> longitude >> latitude >> flag >> altitude >> procedure;
        ASSERT_EQ(k, index);
        SCOPED_TRACE(k);
        EXPECT_NEAR(longitude, call->positions[k].longitude, 1e-8);
        EXPECT_NEAR(latitude, call->positions[k].latitude, 1e-8);
        EXPECT_EQ(flag, call->pointFlags[k]);
        EXPECT_NEAR(altitude, call->courseAltitudes[k], 1e-3);
        if (procedure == 1 && firstOfSecond < 0) firstOfSecond = static_cast<int>(k);
    }
    EXPECT_EQ(512u, k);
    // Handles where the route passes from the first procedure on, and at the end of the last.
    ASSERT_EQ(2u, call->altitudeHandles.size());
    EXPECT_EQ(static_cast<unsigned>(firstOfSecond), call->altitudeHandles.front().pointIndex);
    EXPECT_EQ(first, call->altitudeHandles.front().procedure);
    EXPECT_EQ(700.0, call->altitudeHandles.front().locationAltitude);
    EXPECT_EQ(511u, call->altitudeHandles.back().pointIndex);
    EXPECT_EQ(third, call->altitudeHandles.back().procedure);
    // The destinations: each chart element where its procedure's course ends.
    ASSERT_EQ(2u, call->destinations.size());
    EXPECT_EQ(7, call->destinations.front().second);
    EXPECT_NEAR(calcDistance2({11.0, 48.0}, {11.3, 48.2}), call->destinations.front().first, 1e-6);
    EXPECT_EQ(9, call->destinations.back().second);
    EXPECT_NEAR(length, call->destinations.back().first, 0.01);
}

TEST_F(RouteProfileTest, NoRequestWithoutTwoCoursePoints) {
    EXPECT_EQ(nullptr, manager->createPointCallFromProcedures());
    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0)}, -1, false));
    manager->addProcedure(new FixedCourse({}, 3, false));
    manager->setCurrentProcedure(0);
    EXPECT_EQ(nullptr, manager->createPointCallFromProcedures());
}

TEST_F(RouteProfileTest, StraightAheadCorridorAdmitsByRange) {
    auto airport = [](const char* ident, bool closed) {
        auto a = std::make_unique<AirportElement>();
        a->identifier = ident;
        a->isClosed = closed ? 1 : 0;
        return a;
    };
    chart.elements[1] = airport("EDAA", false);
    chart.elements[2] = airport("EDAB", true);
    chart.elements[3] = airport("", false);
    chart.listed = {{1, {7, 0, 0}}, {2, {7, 0, 0}}, {3, {7, 0, 0}}, {4, {5, 0, 0}},  {5, {6, 0, 0}},
                    {6, {3, 12, 0}}, {7, {3, 8, 0}}, {8, {3, 4, 0}}, {9, {4, 0, 0}}, {10, {7, 0, 0}}};
    fly({11.0, 48.0}, 90.0);
    // Sorted by the distance along the corridor (the fake puts element 1 farthest).
    EXPECT_EQ((std::vector<int>{6, 5, 4, 1}), destinationsAhead(100000.0, true));
    EXPECT_EQ((std::vector<int>{5, 4, 1}), destinationsAhead(100001.0, false));
    EXPECT_EQ((std::vector<int>{5, 4, 1}), destinationsAhead(150000.0, true));
    EXPECT_EQ((std::vector<int>{1}), destinationsAhead(200000.0, true));
    EXPECT_EQ(20.0, chart.corridorWidth);
    // The corridor runs east over the range, in the aircraft's local frame.
    EXPECT_NEAR(11.0, chart.corridorFrom.longitude, 1e-9);
    EXPECT_NEAR(48.0, chart.corridorTo.latitude, 1e-9);
    const double east = 200000.0 / (111194.940345393 * std::cos(48.0 / 57.29577950560105));
    EXPECT_NEAR(11.0 + east, chart.corridorTo.longitude, 1e-6);
    const PointCall& call = *terrain.calls.back();
    EXPECT_NEAR(chart.corridorTo.longitude, call.positions[call.pointCount - 1].longitude, 1e-9);
    EXPECT_NEAR(11.0 + east / 2.0, call.positions[(call.pointCount - 1) / 2].longitude + east / 2.0 / 511.0, 1e-6);
    EXPECT_EQ(0.0f, call.courseAltitudes[100]);
}

TEST_F(RouteProfileTest, StraightAheadRequestTiming) {
    fly({11.0, 48.0}, 10.0);
    screen.rangeEnd = 50000.0;
    clock.advanceSecs(0.9);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    // Between one and five seconds only once the last answer's airspaces are found.
    clock.advanceSecs(0.5);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    clock.advanceSecs(4.0);
    EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    manager->calcNoFPLPointCall();
    manager->OnPointCallResult(terrain.calls.back().release());
    terrain.calls.pop_back();
    manager->getLastPointCall()->fillAirspaceList(nullptr);  // no chart: finished at once
    fly({11.0, 48.0}, 12.0);
    clock.advanceSecs(0.5);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    clock.advanceSecs(1.0);
    EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    // Nothing changed: within 100 m, 1 degree and 1 m of range.
    fly(Vector3df642ChartPosition({11.0, 48.0}, {90.0, 0.0, 0.0}), 12.9);
    screen.rangeEnd = 50000.9;
    clock.advanceSecs(6.0);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    // A range of a metre or less stores nothing: the next check still sees the change.
    screen.rangeEnd = 0.5;
    clock.advanceSecs(6.0);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    screen.rangeEnd = 60000.0;
    clock.advanceSecs(6.0);
    EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    // With a plan, only the side view's switch asks for the straight-ahead request.
    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0)}, -1, false));
    screen.rangeEnd = 70000.0;
    clock.advanceSecs(6.0);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    const size_t before = terrain.calls.size();
    manager->setForceNoFPLPC(true);
    EXPECT_EQ(before + 1, terrain.calls.size());
    // The switch took the request from the fix and the view range of the moment.
    clock.advanceSecs(6.0);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
}

// The side view's switch to straight ahead, with a plan that kept the request of another place:
// from the current fix, else from the last known place (the side view marks it as not current),
// else no profile at all, never one ahead of where the request was last taken.
TEST_F(RouteProfileTest, SwitchToStraightAheadTakesTheFixOrTheLastKnownPlace) {
    const ChartPosition requested{11.0, 48.0}, lastKnown{12.0, 48.5}, current{13.0, 49.0};
    screen.rangeEnd = 50000.0;
    fly(requested, 10.0);
    clock.advanceSecs(6.0);
    ASSERT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0)}, -1, false));
    struct Case {
        const char* what;
        bool fixCurrent;
        bool placeKnown;
        ChartPosition from;  // when a profile is asked for
    };
    const Case cases[] = {
        {"nothing known", false, false, {}},
        {"the last known place", false, true, lastKnown},
        {"the current fix", true, true, current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        aircraft->silent = false;
        if (c.placeKnown) {
            fly(c.fixCurrent ? current : lastKnown, 90.0);
            sensors->manager.Update();  // takes the place as the last known one
        }
        aircraft->silent = !c.fixCurrent;
        const size_t before = terrain.calls.size();
        manager->setForceNoFPLPC(true);
        if (!c.placeKnown) {
            EXPECT_EQ(terrain.calls.size(), before);
        } else {
            ASSERT_EQ(terrain.calls.size(), before + 1);
            const PointCall& call = *terrain.calls.back();
            EXPECT_LT(calcDistance2(call.positions[0], c.from), 1.0);
            // Due east for 50 km.
            EXPECT_NEAR(calcDistance2(call.positions[call.pointCount - 1], c.from), 50000.0, 100.0);
            EXPECT_NEAR(call.positions[call.pointCount - 1].latitude, c.from.latitude, 0.01);
        }
        manager->setForceNoFPLPC(false);
    }
}

// Straight ahead of the aircraft only from a current position and heading: records kept after
// their source stopped ask for no terrain along them.
TEST_F(RouteProfileTest, NoStraightAheadRequestWithoutACurrentFix) {
    screen.rangeEnd = 50000.0;
    struct Case {
        const char* what;
        bool silent;
        std::set<ISensorData::Type> silentTypes;
    };
    const Case cases[] = {
        {"the receiver gone silent", true, {}},
        {"the position not current", false, {ISensorData::POSITION}},
        {"the heading not current", false, {ISensorData::HEADING}},
    };
    double heading = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new place each time, so that a request is due as soon as the fix is current.
        heading += 20.0;
        fly({11.0, 48.0}, heading);
        aircraft->silent = c.silent;
        aircraft->silentTypes = c.silentTypes;
        clock.advanceSecs(6.0);
        EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
        aircraft->silent = false;
        aircraft->silentTypes.clear();
        clock.advanceSecs(6.0);
        EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    }
}

// After the chart's elements changed the straight-ahead profile is asked for again although the
// aircraft stands still; with a plan the profile along it is asked for at once.
TEST_F(RouteProfileTest, ChartChangeAsksForTheProfileAgain) {
    fly({11.0, 48.0}, 10.0);
    screen.rangeEnd = 50000.0;
    clock.advanceSecs(6.0);
    EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    clock.advanceSecs(6.0);
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());
    manager->OnChartDataChanged();
    EXPECT_TRUE(manager->shouldRecalculateNoFPLPointCall());
    EXPECT_FALSE(manager->shouldRecalculateNoFPLPointCall());

    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0), element(11.3, 48.2, 800.0)}, -1, false));
    manager->setCurrentProcedure(0);
    const size_t before = terrain.calls.size();
    manager->OnChartDataChanged();
    EXPECT_EQ(before + 1, terrain.calls.size());
}

PointCall* answered(ITerrainPointCallback* receiver, std::vector<float> heights) {
    auto* call = new PointCall(receiver, static_cast<unsigned>(heights.size()), 1.0, 1000.0);
    for (size_t i = 0; i < heights.size(); ++i) call->heights[i] = heights[i];
    call->minHeight = *std::min_element(heights.begin(), heights.end());
    call->maxHeight = *std::max_element(heights.begin(), heights.end());
    return call;
}

TEST_F(RouteProfileTest, SideTexturePaintsTheTerrainBelowTheProfile) {
    std::unique_ptr<PointCall> call(answered(manager.get(), {200.0f, 600.0f, 400.0f, 300.0f}));
    irr::video::IImage* image =
        device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(4, 256));
    ProcedureManager::paintHeightProfile(*call, image);
    const auto expected = [](float height) { return calcTerrainColor(1600.0f, height, 400.0f, 600.0f, true, false).color; };
    // The lowest column is empty, the highest full; a row stands for range / 256 m.
    for (unsigned j = 0; j < 256; ++j) EXPECT_EQ(0u, image->getPixel(0, j).color) << j;
    EXPECT_EQ(expected(600.0f - 400.0f / 256.0f), image->getPixel(1, 0).color);
    EXPECT_EQ(expected(200.0f), image->getPixel(1, 255).color);
    // Half way up: the rows above the middle are transparent, the middle one is the first painted.
    EXPECT_EQ(0u, image->getPixel(2, 127).color);
    EXPECT_EQ(expected(400.0f - 400.0f / 256.0f), image->getPixel(2, 128).color);
    EXPECT_EQ(expected(300.0f - 400.0f / 256.0f), image->getPixel(3, 192).color);
    EXPECT_EQ(0u, image->getPixel(3, 191).color);
    image->drop();

    // Every pixel of an uneven profile against the colour of its own height, height - range *
    // over / 256, worked out pixel by pixel: the row's colour may differ only by float rounding.
    std::vector<float> heights;
    for (int i = 0; i < 97; ++i) heights.push_back(static_cast<float>(37.0 + 900.0 * std::fabs(std::sin(i * 0.37)) + i));
    std::unique_ptr<PointCall> uneven(answered(manager.get(), heights));
    image = device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(97, 256));
    ProcedureManager::paintHeightProfile(*uneven, image);
    const float lowest = uneven->minHeight, highest = uneven->maxHeight, range = highest - lowest;
    for (unsigned i = 0; i < 97; ++i)
        for (unsigned j = 0; j < 256; ++j) {
            const float over = (heights[i] - lowest) / range * 256.0f - static_cast<float>(255 - j);
            const irr::video::SColor got = image->getPixel(i, j);
            if (over <= 0.0f) {
                ASSERT_EQ(0u, got.color) << i << "," << j;
                continue;
            }
            const irr::video::SColor want = calcTerrainColor(highest + 1000.0f, heights[i] - range * over * 0.00390625f,
                                                             (lowest + highest) * 0.5f, highest, true, false);
            ASSERT_EQ(got.getAlpha(), want.getAlpha()) << i << "," << j;
            ASSERT_NEAR(got.getRed(), want.getRed(), 1) << i << "," << j;
            ASSERT_NEAR(got.getGreen(), want.getGreen(), 1) << i << "," << j;
            ASSERT_NEAR(got.getBlue(), want.getBlue(), 1) << i << "," << j;
        }
    image->drop();
}

TEST_F(RouteProfileTest, AnsweredRequestsRotate) {
    ASSERT_NE(nullptr, manager->getSideTexture());
    EXPECT_EQ(irr::io::path("sideTexture_procman"), manager->getSideTexture()->getName().getPath());
    PointCall* calls[3];
    for (PointCall*& call : calls) {
        call = answered(manager.get(), {0.0f, 10.0f});
        manager->OnPointCallResult(call);
    }
    EXPECT_EQ(calls[2], manager->getLastPointCall());
    EXPECT_EQ(calls[1], manager->getPointCallBeforeLast());
    // The painted texture replaced the empty one (named by the time of painting).
    ASSERT_NE(nullptr, manager->getSideTexture());
    EXPECT_EQ(irr::io::path("1"), manager->getSideTexture()->getName().getPath());
    EXPECT_EQ(nullptr, device->getVideoDriver()->findTexture("sideTexture_procman"));
    // A new route moves the last answer back and waits for the next.
    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0), element(11.5, 48.0, 500.0)}, -1, false));
    fly({11.0, 48.0}, 90.0);
    manager->calculateCourseList(true, false);
    EXPECT_EQ(nullptr, manager->getLastPointCall());
    EXPECT_EQ(calls[2], manager->getPointCallBeforeLast());
}

// An altitude changed on an unchanged route keeps the airspaces found along it; any other
// recomputation searches them again.
TEST_F(RouteProfileTest, RecomputedRouteKeepsFoundAirspacesOnlyWhenAsked) {
    manager->addProcedure(new FixedCourse({element(11.0, 48.0, 500.0), element(11.5, 48.0, 500.0)}, -1, false));
    fly({11.0, 48.0}, 90.0);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        manager->calculateCourseList(true, false);
        manager->OnPointCallResult(terrain.calls.back().release());
        PointCall* filled = manager->getLastPointCall();
        filled->fillAirspaceList(nullptr);
        filled->airspaces.push_back({42, 10, 20});
        manager->calculateCourseList(true, keep);
        const PointCall& fresh = *terrain.calls.back();
        EXPECT_EQ(keep, fresh.isFillingFinished());
        EXPECT_EQ(keep ? 1u : 0u, fresh.airspaces.size());
        if (keep) EXPECT_EQ(42, fresh.airspaces.front().elementId);
    }
}

// ---- Airports along the route, on a chart written by the chart fixture tool ----

struct Airport {
    std::string ident;
    ChartPosition position;
    int kind;  // 0 plain, 1 heliport, 2 closed
    double distance;
    int segment;
};

TEST(RouteAirports, AirportsWithinHalfTheWidthInRouteOrder) {
    std::ifstream in(testpaths::testDataDir() + "/procedures/corridor_airports.txt");
    std::string line, kind;
    CourseList route;
    std::vector<Airport> airports;
    std::string description = "ChartVersion = 1\nVendor = A\nAreaName = corridor\nLocation = corridor\n";
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields >> kind;
        if (kind == "route") {
            double longitude, latitude;
            while (fields >> longitude >> latitude) route.push_back(element(longitude, latitude, 500.0));
        } else {
            Airport a;
            fields >> a.ident >> a.position.longitude >> a.position.latitude >> a.kind >> a.distance >> a.segment;
            airports.push_back(a);
            std::ostringstream block;
            block.precision(12);
            block << "---\nType = AIRPORT\nIdent = " << a.ident << "\nName = " << a.ident << "\nLong = " << a.position.longitude
                  << "\nLat = " << a.position.latitude << "\nEle = 1000\nRunCnt = 0\nFreqCnt = 0\nHeli = "
                  << (a.kind == 1 ? 1 : 0) << "\nClsd = " << (a.kind == 2 ? 1 : 0) << "\n";
            description += block.str();
        }
    }
    ASSERT_EQ(4u, route.size());
    ASSERT_EQ(11u, airports.size());

    ChartTestApp app;
    ASSERT_TRUE(chartfixture::writeSubChart(description, app.dir / "ChartData", "corridor.sci").ok);
    ExtendedChart chart(app.context.get(), false, nullptr, 100000, 80);
    RecordingScreen screen;
    screen.chart = &chart;
    app.context->screen = &screen;
    {
        ProcedureManager manager(app.context.get());
        EXPECT_TRUE(manager.findAirportsInCorridor(10000.0, true, true, true, true, true).empty());
        manager.addProcedure(new FixedCourse(route, -1, false));
        const auto identsOf = [&chart](const std::list<int>& ids) {
            std::vector<std::string> idents;
            for (int id : ids) idents.push_back(static_cast<AirportElement*>(chart.getChartElement(id))->identifier);
            return idents;
        };
        for (const bool all : {false, true}) {
            SCOPED_TRACE(all);
            const std::vector<std::string> found = identsOf(manager.findAirportsInCorridor(10000.0, all, false, all, false, false));
            std::vector<std::string> expected;
            int lastSegment = -1;
            for (const std::string& ident : found) {
                const auto a = std::find_if(airports.begin(), airports.end(), [&](const Airport& x) { return x.ident == ident; });
                ASSERT_NE(airports.end(), a);
                // Route order: by the segment that comes closest.
                EXPECT_GE(a->segment, lastSegment) << ident;
                lastSegment = a->segment;
            }
            for (const Airport& a : airports)
                if (a.distance <= 5000.0 && (all || a.kind == 0)) expected.push_back(a.ident);
            std::vector<std::string> sortedFound = found;
            std::sort(sortedFound.begin(), sortedFound.end());
            EXPECT_EQ(expected, sortedFound);
        }
    }
    app.context->screen = nullptr;
}

}  // namespace route_profile_test
