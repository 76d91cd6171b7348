// The manager's frame: guidance from the default sensors, the warning and the reminder near the
// destination airport, switching to the next procedure, the frame without a usable position,
// and the shortest insertion on real courses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "PlanTestKit.h"
#include "chart/AirportElement.h"
#include "chart/Runway.h"
#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/Approaches.h"
#include "procedures/DirectProcedure.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"

namespace plan_manager_test {

using namespace plantestkit;

constexpr int airportId = 5;

struct PlanManagerTest : ::testing::Test {
    PlanManagerTest() {
        app.context->screen = &screen;
        screen.chart = &chart;
        auto airport = std::make_unique<AirportElement>();
        airport->position = {8.0, 48.0};
        airport->elevation = 1000;
        airport->identifier = "EDXX";
        chart.elements[airportId] = std::move(airport);
        aircraft = sensors.load({ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GROUND_SPEED,
                                 ISensorData::HEADING, ISensorData::GPS});
        factory = new DirectProcedureFactory(app.context.get());
        manager.addProcedureFactory(new NullProcedureFactory());
        manager.addProcedureFactory(factory);
    }
    ~PlanManagerTest() override {
        manager.deleteAllProcedures();
        app.context->screen = nullptr;
    }
    // The aircraft's readings.
    void fly(ChartPosition position, double altitudeMetres, double groundSpeed, double heading) {
        aircraft->add(new Position_Data(position.longitude, position.latitude, 0));
        auto* altitude = aircraft->add(new Altitude_Data());
        altitude->altitude = altitudeMetres;
        aircraft->add(new GroundSpeed_Data(groundSpeed, 0));
        aircraft->add(new Heading_Data(heading, 0));
    }
    ChartPosition offset(const ChartPosition& reference, double east, double north) {
        return Vector3df642ChartPosition(reference, {east, 0.0, north});
    }

    ChartTestApp app;
    RecordingScreen screen;
    ElementsChart chart;
    Sensors sensors{app.context.get()};
    FakeSensor* aircraft = nullptr;
    ProcedureManager manager{app.context.get()};
    DirectProcedureFactory* factory = nullptr;
};

TEST_F(PlanManagerTest, AltitudeWarningNearTheDestination) {
    const ChartPosition airport{8.0, 48.0};
    fly(offset(airport, 0.0, -20000.0), 900.0, 100.0, 0.0);
    manager.addProcedure(new DirectProcedure(&chart, airportId, factory));
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    EXPECT_EQ(manager.getCurrentProcedureTargetName(), "EDXX");
    struct Case {
        double heightFeet, groundSpeed;
        const wchar_t* shown;  // null: no warning
    };
    const Case cases[] = {
        {599.0, 16.0, L"Altitude Warning:\n590 ft above dest."},
        {600.0, 16.0, nullptr},
        {-5.0, 16.0, L"Altitude Warning:\n0 ft above dest."},
        {-599.0, 16.0, L"Altitude Warning:\n-590 ft above dest."},
        {599.0, 15.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightFeet);
        fly(offset(airport, 0.0, -9000.0), (1000.0 + c.heightFeet) * 0.3048, c.groundSpeed, 0.0);
        screen.take(L"");
        manager.Update(false);
        const auto shown = screen.take(L"Altitude Warning");
        if (c.shown == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.shown);
        }
    }
}

TEST_F(PlanManagerTest, PreLandingReminderOncePerApproach) {
    const ChartPosition airport{8.0, 48.0};
    app.context->preLandingReminder = L"Flaps, gear, fuel";
    fly(offset(airport, 0.0, -20000.0), 900.0, 100.0, 0.0);
    manager.addProcedure(new DirectProcedure(&chart, airportId, factory));
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    const std::wstring framed = L"!\n!\n!\n          Flaps, gear, fuel          \n!\n!\n!";
    struct Step {
        double north, heightFeet;
        size_t reminders;
    };
    const Step steps[] = {
        {-5000.0, 1000.0, 0},  // outside the circle of 3704 m
        {-3000.0, 1000.0, 1},  // inside, below 1500 ft above: once
        {-2000.0, 900.0, 0},
        {-2000.0, 1600.0, 0},  // above the band: the flag clears
        {-2000.0, 1400.0, 1},  // and the next approach shows it again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.north);
        fly(offset(airport, 0.0, s.north), (1000.0 + s.heightFeet) * 0.3048, 100.0, 0.0);
        manager.Update(false);
        bool durationRight = true;
        size_t count = 0;
        for (const auto& m : screen.messages)
            if (m.second.text == framed) {
                ++count;
                durationRight = durationRight && m.second.durationMs == 120000 && m.second.colour == IScreenServices::RED;
            }
        screen.messages.clear();
        EXPECT_EQ(count, s.reminders);
        EXPECT_TRUE(durationRight);
    }
}

TEST_F(PlanManagerTest, NoGuidanceWithoutAUsablePosition) {
    const ChartPosition start{8.0, 47.0};
    fly(start, 900.0, 100.0, 0.0);
    auto* direct = new DirectProcedure(offset(start, 0.0, 30000.0), factory);
    manager.addProcedure(direct);
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    manager.Update(false);
    ASSERT_NE(manager.getCurrentGuidance(), nullptr);
    EXPECT_GT(direct->getLength(), 10.0);
    EXPECT_GT(direct->getETE(), 0);

    struct Case {
        const char* what;
        void (*spoil)(FakeSensor*);
    };
    const Case cases[] = {
        {"no position record",
         [](FakeSensor* s) {
             delete s->records[ISensorData::POSITION];
             s->supportWithoutRecord(ISensorData::POSITION);
         }},
        {"latitude beyond 90", [](FakeSensor* s) { s->add(new Position_Data(8.0, 91.0, 0)); }},
        {"latitude NaN", [](FakeSensor* s) { s->add(new Position_Data(8.0, std::nan(""), 0)); }},
        {"longitude infinite",
         [](FakeSensor* s) { s->add(new Position_Data(std::numeric_limits<double>::infinity(), 47.0, 0)); }},
        {"GPS fallback without a valid position",
         [](FakeSensor* s) {
             delete s->records[ISensorData::POSITION];
             s->records.erase(ISensorData::POSITION);
             auto* gps = s->add(new GPS_Data());
             gps->latitude = 47.0;
             gps->longitude = 8.0;
             gps->positionAvail = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly(start, 900.0, 100.0, 0.0);
        manager.Update(false);
        ASSERT_NE(manager.getCurrentGuidance(), nullptr);
        direct->courseWarning = true;
        c.spoil(aircraft);
        manager.Update(false);
        EXPECT_EQ(manager.getCurrentGuidance(), nullptr) << "the autopilot sends its void sentences";
        EXPECT_EQ(manager.getGuidedProcedure(), nullptr) << "the compass bug and the lamp show no procedure";
        EXPECT_DOUBLE_EQ(direct->getLength(), -1.0);
        EXPECT_EQ(direct->getETE(), -1);
        EXPECT_FALSE(direct->getCourseWarning());
        EXPECT_EQ(manager.getCurrentProcedure(), direct);
    }
    // The GPS fallback with a valid position guides again.
    auto* gps = static_cast<GPS_Data*>(aircraft->records[ISensorData::GPS]);
    gps->positionAvail = true;
    manager.Update(false);
    EXPECT_NE(manager.getCurrentGuidance(), nullptr);
}

// The position from the fix record of the GNSS sensor, where the default position sensor has
// none of its own: only while the receiver says its position is current. A fix keeps the flag of
// the last sentence that brought a position after such sentences stopped.
TEST_F(PlanManagerTest, TheFixFallbackTakesOnlyTheCurrentPartsOfTheFix) {
    const ChartPosition start{8.0, 47.0};
    fly(start, 900.0, 100.0, 0.0);
    auto* direct = new DirectProcedure(offset(start, 0.0, 30000.0), factory);
    manager.addProcedure(direct);
    ASSERT_TRUE(manager.calculateCourseList(false, false));

    auto* receiver = new FakeSensor("receiver");
    auto* gps = receiver->add(new GPS_Data());
    gps->longitude = start.longitude;
    gps->latitude = start.latitude;
    gps->altitude = 900.0;
    gps->groundSpeed = 100.0;
    gps->groundTrack = 0.0;
    gps->positionAvail = gps->altitudeAvail = gps->speedAvail = gps->trackAvail = true;
    receiver->add(new Position_Data(start.longitude, start.latitude, 0));
    auto* box = new FakeSensor("attitude box");
    box->add(new Attitude_Data());
    sensors.manager.unload();
    aircraft = nullptr;
    sensors.factory->pending = {receiver, box};
    IniFile ini;
    ini.setFromString("SensorCount = 3\nD0 = 1\nD2 = 2\nD4 = 2\nD5 = 2\nD6 = 2\n"
                      "[S1]\nFactoryIndex = 0\n[S2]\nFactoryIndex = 0\n");
    sensors.manager.loadSensorSettingsFromIni(&ini, false);

    manager.Update(false);
    ASSERT_NE(manager.getCurrentGuidance(), nullptr) << "from the fix";
    receiver->silentTypes = {ISensorData::POSITION};
    manager.Update(false);
    EXPECT_EQ(manager.getCurrentGuidance(), nullptr) << "the fix's position is no longer current";
    receiver->silentTypes = {};
    manager.Update(false);
    EXPECT_NE(manager.getCurrentGuidance(), nullptr);
}

// A direct-to asked while the records are not current (a receiver gone silent keeps its last
// fix): no course from them and no guidance, the pilot is told the plan waits; the first current
// fix starts the course where the aircraft then is.
TEST_F(PlanManagerTest, ANewCourseWaitsForACurrentFix) {
    const ChartPosition kept{8.0, 47.0};
    const ChartPosition target = offset(kept, 0.0, 30000.0);
    struct Case {
        const char* what;
        bool silent;
        std::set<ISensorData::Type> silentTypes;
    };
    const Case cases[] = {
        {"the receiver gone silent", true, {}},
        {"the altitude not current", false, {ISensorData::ALTITUDE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.deleteAllProcedures();
        manager.Update(false);
        fly(kept, 900.0, 100.0, 0.0);
        aircraft->silent = c.silent;
        aircraft->silentTypes = c.silentTypes;
        auto* direct = new DirectProcedure(target, factory);
        manager.addProcedureAfterCurrent(direct);
        EXPECT_FALSE(manager.calculateCourseList(true, false));
        EXPECT_TRUE(direct->getCourseList().empty());
        EXPECT_TRUE(manager.isWaitingForFix());
        EXPECT_EQ(screen.shownStartingWith(L"Course waits"),
                  std::vector<std::wstring>{L"Course waits for a current position and altitude"});
        manager.Update(false);
        EXPECT_TRUE(direct->getCourseList().empty());
        EXPECT_EQ(manager.getCurrentGuidance(), nullptr);

        // The fix returns 5 km east of where it was lost, heading east.
        const ChartPosition now = offset(kept, 5000.0, 0.0);
        fly(now, 1000.0, 100.0, 90.0);
        aircraft->silent = false;
        aircraft->silentTypes.clear();
        manager.Update(false);
        EXPECT_FALSE(manager.isWaitingForFix());
        EXPECT_TRUE(screen.shownStartingWith(L"Course waits").empty());
        ASSERT_FALSE(direct->getCourseList().empty());
        EXPECT_NEAR(calcDistance2(direct->getStartPosition(), now), 0.0, 0.5);
        EXPECT_NEAR(direct->getCourseList().front().altitude, 1000.0, 0.5);
        EXPECT_NE(manager.getCurrentGuidance(), nullptr);
    }
    // A plan emptied while it waits takes the message with it.
    aircraft->silent = true;
    manager.addProcedureAfterCurrent(new DirectProcedure(target, factory));
    EXPECT_FALSE(manager.calculateCourseList(true, false));
    ASSERT_EQ(screen.shownStartingWith(L"Course waits").size(), 1u);
    manager.deleteAllProcedures();
    manager.Update(false);
    EXPECT_FALSE(manager.isWaitingForFix());
    EXPECT_TRUE(screen.shownStartingWith(L"Course waits").empty());
}

// A position current while the altitude is not: the guidance goes on, but neither the
// procedure's altitude warning nor the height above the destination is made from an altitude
// nothing measured.
TEST_F(PlanManagerTest, NoAltitudeWarningsWithoutACurrentAltitude) {
    const ChartPosition airport{8.0, 48.0};
    fly(offset(airport, 0.0, -20000.0), 900.0, 100.0, 0.0);
    auto* direct = new DirectProcedure(&chart, airportId, factory);
    manager.addProcedure(direct);
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    // Far below the course (900 m), 100 ft above the field: both warnings.
    fly(offset(airport, 0.0, -3000.0), (1000.0 + 100.0) * 0.3048, 100.0, 0.0);
    manager.Update(false);
    ASSERT_TRUE(direct->getAltitudeWarning());
    ASSERT_FALSE(screen.take(L"Altitude Warning").empty());
    // The altitude record stays as it was, no longer current.
    aircraft->silentTypes = {ISensorData::ALTITUDE};
    manager.Update(false);
    EXPECT_NE(manager.getCurrentGuidance(), nullptr);
    EXPECT_FALSE(direct->getAltitudeWarning());
    EXPECT_TRUE(screen.take(L"Altitude Warning").empty());
}

TEST_F(PlanManagerTest, SwitchingAtTheEndOfACourse) {
    const ChartPosition start{8.0, 47.0};
    fly(start, 900.0, 100.0, 0.0);
    const ChartPosition first = offset(start, 0.0, 20000.0);
    const ChartPosition second = offset(start, 0.0, 40000.0);
    auto* a = new DirectProcedure(first, factory);
    auto* b = new DirectProcedure(second, factory);
    manager.addProcedure(a);
    manager.addProcedure(b);
    manager.setCurrentProcedure(0);
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    // F5's distance: the rest of the current course and the later ones whole.
    manager.Update(false);
    EXPECT_NEAR(a->getLength() + b->calcTotalLength(), 40000.0 / 1852.0, 0.05);
    EXPECT_EQ(a->getETE(), static_cast<int>(a->getLength() / 100.0 * 3600.0 + 0.5));

    screen.changes = 0;
    fly(offset(first, 0.0, -50.0), 900.0, 100.0, 0.0);
    manager.Update(false);
    EXPECT_EQ(manager.getCurrentProcedure(), b);
    EXPECT_GE(screen.changes, 1);
    EXPECT_NEAR(calcDistance2(b->getStartPosition(), offset(first, 0.0, -50.0)), 0.0, 0.5)
        << "the next course starts at the aircraft";

    // Past the last one it stays, and nobody is told.
    fly(offset(second, 0.0, -50.0), 900.0, 100.0, 0.0);
    screen.changes = 0;
    manager.Update(false);
    EXPECT_EQ(manager.getCurrentProcedure(), b);
    EXPECT_EQ(screen.changes, 0);
}

// F5's distance with a holding current: the aircraft at the fix has one whole racetrack ahead
// (two legs and two half turns, the turns as their 15-degree chords), then the direct-to after
// it from the fix; the time is that distance at the ground speed.
TEST_F(PlanManagerTest, HoldingCountsOneCircuitInF5) {
    const ChartPosition fix{8.0, 47.0};
    const double pi = std::acos(-1.0);
    fly(fix, 900.0, 90.0, 0.0);
    HoldingProcedure* holding = HoldingProcedure::atPresentPosition(fix, 0.0, 4.0, true, nullptr);
    holding->targetGroundSpeed = 90.0;
    holding->targetTurnRate = 3.0;
    auto* next = new DirectProcedure(offset(fix, 0.0, 20000.0), factory);
    manager.addProcedure(holding);
    manager.addProcedure(next);
    manager.setCurrentProcedure(0);
    ASSERT_TRUE(manager.calculateCourseList(false, false));
    manager.Update(false);
    const double radius = 90.0 * 1852.0 / 3600.0 / (3.0 * pi / 180.0);
    const double circuit = (2.0 * 4.0 * 1852.0 + 2.0 * 12.0 * 2.0 * radius * std::sin(7.5 * pi / 180.0)) / 1852.0;
    EXPECT_NEAR(holding->getLength(), circuit, 0.02);
    EXPECT_NEAR(holding->getLength() + next->calcTotalLength(), circuit + 20000.0 / 1852.0, 0.03);
    EXPECT_EQ(holding->getETE(), static_cast<int>(holding->getLength() / 90.0 * 3600.0 + 0.5));
    // Half way down the outbound leg (the racetrack lies east of the fix for right turns) the
    // first half turn and half the leg are behind.
    fly(offset(fix, 2.0 * radius, -2.0 * 1852.0), 900.0, 90.0, 180.0);
    manager.Update(false);
    EXPECT_NEAR(holding->getLength(), circuit - (2.0 * 1852.0 + 12.0 * radius * std::sin(7.5 * pi / 180.0) * 2.0) / 1852.0,
                0.03);
}

TEST_F(PlanManagerTest, InsertShortestOnRealCourses) {
    // Along the equator, heading east: A at 1 E and B at 3 E.
    fly(ChartPosition{0.0, 0.0}, 900.0, 100.0, 90.0);
    auto direct = [&](double longitude) { return new DirectProcedure(ChartPosition{longitude, 0.0}, factory); };
    IProcedure* a = direct(1.0);
    IProcedure* b = direct(3.0);
    manager.addProcedure(a);
    manager.addProcedure(b);
    manager.setCurrentProcedure(0);
    const auto order = [&] {
        std::string text;
        for (IProcedure* p : manager.getProcedures()) {
            const int lon = static_cast<int>(std::lround(p->getLocationPosition().longitude * 2));
            text += (p == manager.getCurrentProcedure() ? "[" : "") + std::to_string(lon) +
                    (p == manager.getCurrentProcedure() ? "]" : "") + " ";
        }
        return text;
    };
    manager.insertShortest(direct(2.0));
    EXPECT_EQ(order(), "[2] 4 6 ") << "between the two";
    manager.insertShortest(direct(0.5));
    EXPECT_EQ(order(), "[1] 2 4 6 ") << "before the current one: it becomes current";
    manager.insertShortest(direct(4.0));
    EXPECT_EQ(order(), "[1] 2 4 6 8 ") << "the end when strictly shorter";
    manager.setCurrentProcedure(2);
    manager.insertShortest(direct(-1.0));
    EXPECT_EQ(order(), "1 2 [-2] 4 6 8 ") << "never before the current one; a detour costs least right there";
}

// An approach's red warnings speak of that approach: they go when it leaves the plan, however it
// leaves, and the other approach's stay.
TEST_F(PlanManagerTest, ApproachWarningsLeaveWithTheirApproach) {
    auto* airport = static_cast<AirportElement*>(chart.elements[airportId].get());
    Runway runway;  // accuracy 0: "unknown"
    runway.direction = 90;
    runway.length = 3000;
    runway.designator0 = "09";
    runway.designator1 = "27";
    runway.threshold0 = offset(airport->position, -457.2, 0.0);
    runway.threshold1 = offset(airport->position, 457.2, 0.0);
    runway.hasThreshold0 = runway.hasThreshold1 = 1;
    airport->runways = {runway};
    fly(offset(airport->position, -20000.0, 0.0), 900.0, 100.0, 90.0);
    const auto approach = [&](bool firstEnd) {
        const double course = firstEnd ? 90.0 : 270.0;
        return new FinalApproach(app.context.get(), &chart, AppRunway{airportId, 0, course, firstEnd},
                                 FinalApproachFix{5.0, course, 900.0}, IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    };
    const std::wstring warning = L"WARNING: Approach procedure\nwith unknown accuracy";
    struct Case {
        const char* what;
        std::function<void()> change;
        size_t left;
    };
    const Case cases[] = {
        {"the current one deleted", [&] { manager.deleteCurrentProcedure(); }, 1},
        {"the other one deleted", [&] { manager.deleteProcedure(manager.getProcedures().back()); }, 1},
        {"the current one replaced by a direct-to",
         [&] { manager.replaceCurrentProcedure(new DirectProcedure(&chart, airportId, factory)); }, 1},
        {"the plan cleared", [&] { manager.deleteAllProcedures(); }, 0},
        {"another plan loaded", [&] { manager.retrieveFlightPlan("no such plan"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.deleteAllProcedures();
        manager.addProcedure(approach(true));
        manager.addProcedure(approach(false));
        manager.setCurrentProcedure(0);
        ASSERT_TRUE(manager.calculateCourseList(false, false));
        ASSERT_EQ(screen.shownStartingWith(L"WARNING").size(), 2u);
        c.change();
        manager.calculateCourseList(false, false);
        EXPECT_EQ(screen.shownStartingWith(L"WARNING"), std::vector<std::wstring>(c.left, warning));
    }
}

}  // namespace plan_manager_test
