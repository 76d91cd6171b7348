// Approaches: the final over the threshold, the FAF placement, threshold estimates and their
// messages, the traffic pattern's circuit and its limits, and the approach keys of saved plans.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "PlanTestKit.h"
#include "chart/AirportElement.h"
#include "chart/Runway.h"
#include "procedures/Approaches.h"
#include "procedures/ProcedureFactories.h"

namespace approaches_test {

using namespace plantestkit;

constexpr int airportId = 5;
const ChartPosition airportPosition{8.0, 48.0};

ChartPosition offset(const ChartPosition& reference, double east, double north) {
    return Vector3df642ChartPosition(reference, {east, 0.0, north});
}

struct ApproachesTest : ::testing::Test {
    ApproachesTest() {
        app.context->screen = &screen;
        screen.chart = &chart;
        auto airport = std::make_unique<AirportElement>();
        airport->position = airportPosition;
        airport->elevation = 1000;
        airport->identifier = "EDXX";
        airport->accuracy = 3;
        Runway runway;
        runway.direction = 90;
        runway.length = 3000;
        runway.designator0 = "09";
        runway.designator1 = "27";
        runway.accuracy = 3;
        runway.threshold0 = offset(airportPosition, -457.2, 0.0);
        runway.threshold1 = offset(airportPosition, 457.2, 0.0);
        runway.hasThreshold0 = runway.hasThreshold1 = 1;
        airport->runways.push_back(runway);
        this->airport = airport.get();
        chart.elements[airportId] = std::move(airport);
    }
    ~ApproachesTest() override { app.context->screen = nullptr; }
    // Landing on 09, FAF 5 NM out on the final course, 1000 ft above the threshold.
    FinalApproachFix fiveOut(double course = 90.0) const { return {5.0, course, (1000.0 + 1000.0) * 0.3048}; }
    AppRunway rwy09() const { return {airportId, 0, 90.0, true}; }

    ChartTestApp app;
    RecordingScreen screen;
    ElementsChart chart;
    AirportElement* airport = nullptr;
};

TEST_F(ApproachesTest, FinalEndsAtTheCrossingHeightOverTheThreshold) {
    FinalApproach approach(app.context.get(), &chart, rwy09(), fiveOut(), IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    EXPECT_EQ(approach.getName(), "App: RWY 09 EDXX");
    EXPECT_FALSE(approach.isDraggable());
    // 5 NM on course 90: 9260 m west of the threshold.
    const auto faf = ChartPosition2Vector3df64(approach.getThreshold(), approach.getFinalPosition(), 0.0, 10000.0);
    EXPECT_NEAR(faf.X, -9260.0, 0.01);
    EXPECT_NEAR(faf.Z, 0.0, 0.01);
    struct Case {
        bool check;
        double above;
    };
    for (const Case& c : {Case{false, 20.0}, Case{true, 22.86}}) {
        approach.checkAltitude = c.check;
        approach.altitudeTolerance = 15.24;
        approach.calculateCourseList(offset(airportPosition, -20000.0, 8000.0), 1200.0, 90.0);
        const CourseList& course = approach.getCourseList();
        ASSERT_FALSE(course.empty());
        EXPECT_NEAR(course.back().altitude, 1000.0 * 0.3048 + c.above, 1e-6);
        EXPECT_NEAR(calcDistance2(course.back().position, approach.getThreshold()), 0.0, 0.01);
        EXPECT_DOUBLE_EQ(course.front().altitude, 1200.0) << "the entry starts at the aircraft";
    }
    // Neither message for a known threshold and high accuracy.
    EXPECT_TRUE(screen.take(L"").empty());
}

TEST_F(ApproachesTest, EstimatedThresholdsAndAccuracySaySo) {
    Runway& runway = airport->runways[0];
    runway.hasThreshold0 = runway.hasThreshold1 = 0;
    FinalApproach plain(app.context.get(), &chart, rwy09(), fiveOut(), IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    runway.designator0 = "09L";
    runway.designator1 = "27R";
    runway.width = 100;
    FinalApproach parallel(app.context.get(), &chart, rwy09(), fiveOut(), IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    EXPECT_GT(calcDistance2(plain.getThreshold(), parallel.getThreshold()), 10.0) << "moved sideways";
    runway.length = 0;
    airport->accuracy = 1;
    FinalApproach low(app.context.get(), &chart, rwy09(), fiveOut(), IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    screen.take(L"");
    low.calculateCourseList(airportPosition, 1000.0, 0.0);
    EXPECT_EQ(screen.take(L"THRESHOLD"), std::vector<std::wstring>{
                                              L"THRESHOLD POSITION UNKNOWN:\nusing extrapolated position\nRUNWAY LENGTH UNKNOWN"});
    low.calculateCourseList(airportPosition, 1000.0, 0.0);
    EXPECT_EQ(screen.take(L"WARNING"), std::vector<std::wstring>{L"WARNING: Approach procedure\nwith low accuracy"});
    // The second end of a runway without designators is named from the direction plus 180.
    runway.designator0.clear();
    runway.designator1.clear();
    FinalApproach second(app.context.get(), &chart, AppRunway{airportId, 0, 270.0, false}, fiveOut(270.0),
                         IApproach::RELATIVE_TO_THRESHOLD, nullptr);
    EXPECT_EQ(second.getName(), "App: RWY 27 EDXX");
}

TEST_F(ApproachesTest, TrafficPatternIsAClosedCircuit) {
    const double pattern = (1000.0 + 1000.0) * 0.3048;
    TrafficPatternApproach circuit(app.context.get(), &chart, rwy09(), FinalApproachFix{1.5, 90.0, 1500.0 * 0.3048},
                                   IApproach::RELATIVE_TO_THRESHOLD, true, pattern, nullptr);
    const ChartPosition start = offset(airportPosition, 3000.0, 8000.0);
    circuit.calculateCourseList(start, 500.0, 180.0);
    const CourseList& course = circuit.getCourseList();
    ASSERT_GT(course.size(), 20u);
    EXPECT_NEAR(calcDistance2(course.front().position, start), 0.0, 0.01);
    // It passes the threshold at the crossing height and climbs out from the far end.
    bool overThreshold = false;
    for (const CourseElement& e : course)
        overThreshold = overThreshold || calcDistance2(e.position, circuit.getThreshold()) < 1.0;
    EXPECT_TRUE(overThreshold);
    // Closed: it ends where it joined, at that point's course; the left-hand circuit lies north.
    size_t joined = 0;
    while (joined < course.size() && course[joined].isTransition) ++joined;
    ASSERT_LT(joined, course.size());
    EXPECT_NEAR(calcDistance2(course.back().position, course[joined].position), 0.0, 0.01);
    double north = 0.0;
    for (const CourseElement& e : course) north = std::max(north, ChartPosition2Vector3df64(airportPosition, e.position, 0, 10000).Z);
    EXPECT_GT(north, 1000.0);
    for (const CourseElement& e : course) EXPECT_LT(e.altitude, pattern + 1.0);
}

TEST_F(ApproachesTest, TrafficPatternLimitsItsFinalAndRefusesAFafBelowTheThreshold) {
    // A FAF whose course is 70 degrees off the landing direction is flown at D - 65 and D + 65.
    for (double off : {-70.0, 70.0}) {
        TrafficPatternApproach circuit(app.context.get(), &chart, rwy09(), FinalApproachFix{2.0, 90.0 + off, 600.0},
                                       IApproach::RELATIVE_TO_THRESHOLD, off > 0, 700.0, nullptr);
        circuit.calculateCourseList(offset(airportPosition, 0.0, 9000.0), 700.0, 180.0);
        bool limited = false;
        for (const CourseElement& e : circuit.getCourseList())
            if (calcDistance2(e.position, circuit.getFinalPosition()) < 1.0 &&
                std::fabs(Angle180(e.bearing - (90.0 + (off < 0 ? -65.0 : 65.0)))) < 1e-6)
                limited = true;
        EXPECT_TRUE(limited) << off;
    }
    TrafficPatternApproach below(app.context.get(), &chart, rwy09(), FinalApproachFix{2.0, 90.0, 200.0},
                                 IApproach::RELATIVE_TO_THRESHOLD, true, 600.0, nullptr);
    screen.take(L"");
    below.calculateCourseList(offset(airportPosition, 0.0, 9000.0), 700.0, 180.0);
    EXPECT_EQ(screen.take(L"Traffic pattern").size(), 1u);
    const CourseList& course = below.getCourseList();
    ASSERT_EQ(course.size(), 5u) << "the final alone";
    EXPECT_NEAR(calcDistance2(course.front().position, below.getFinalPosition()), 0.0, 0.01);
    // Without its airport a pattern computes nothing.
    chart.elements.clear();
    below.calculateCourseList(offset(airportPosition, 0.0, 9000.0), 700.0, 180.0);
    EXPECT_EQ(below.getCourseList().size(), 5u);
}

// Several points with the same smallest joining metric: the aircraft joins at the earliest. At
// a ground speed of 0 the metric is the distance alone and every turn shrinks to one position
// flown at several courses, so an aircraft standing on such a corner ties all its points.
TEST_F(ApproachesTest, TrafficPatternJoinsAtTheEarliestOfTiedPoints) {
    TrafficPatternApproach circuit(app.context.get(), &chart, rwy09(), FinalApproachFix{1.5, 90.0, 1500.0 * 0.3048},
                                   IApproach::RELATIVE_TO_THRESHOLD, true, 2000.0 * 0.3048, nullptr);
    circuit.targetGroundSpeed = 0.0;
    circuit.calculateCourseList(offset(airportPosition, 3000.0, 8000.0), 500.0, 180.0);
    const CourseList first = circuit.getCourseList();
    size_t joined = 0;
    while (joined < first.size() && first[joined].isTransition) ++joined;
    // A run of at least three points at one position with different courses, inside the circuit.
    const auto samePlace = [&](size_t i, size_t j) {
        return first[i].position.longitude == first[j].position.longitude &&
               first[i].position.latitude == first[j].position.latitude;
    };
    size_t run = 0, length = 0;
    for (size_t i = joined + 1; i + 2 < first.size() && length == 0; ++i) {
        if (samePlace(i - 1, i)) continue;
        size_t n = 1;
        while (i + n < first.size() && samePlace(i, i + n)) ++n;
        if (n >= 3 && first[i].bearing != first[i + n - 1].bearing) {
            run = i;
            length = n;
        }
    }
    ASSERT_GT(length, 0u) << "no corner of tied points";

    circuit.calculateCourseList(first[run].position, 500.0, 0.0);
    const CourseList& course = circuit.getCourseList();
    joined = 0;
    while (joined < course.size() && course[joined].isTransition) ++joined;
    ASSERT_LT(joined + length, course.size());
    EXPECT_EQ(course[joined].position.longitude, first[run].position.longitude);
    EXPECT_EQ(course[joined].position.latitude, first[run].position.latitude);
    EXPECT_DOUBLE_EQ(course[joined].bearing, first[run].bearing) << "joined at a later point of the tie";
    EXPECT_DOUBLE_EQ(course[joined + length - 1].bearing, first[run + length - 1].bearing);
    // The copy of the joining point closes the circuit.
    EXPECT_DOUBLE_EQ(course.back().bearing, first[run].bearing);
}

TEST_F(ApproachesTest, ApproachKeysFindTheRunwayEndAgain) {
    ApproachProcedureFactory factory(app.context.get());
    IniFile ini;
    TrafficPatternApproach circuit(app.context.get(), &chart, AppRunway{airportId, 0, 270.0, false}, fiveOut(270.0),
                                   IApproach::RELATIVE_TO_THRESHOLD, true, 700.0, &factory);
    circuit.insertInIni(&chart, &ini, "P", 0);
    FinalApproach straight(app.context.get(), &chart, rwy09(), fiveOut(), IApproach::RELATIVE_TO_THRESHOLD, &factory);
    straight.insertInIni(&chart, &ini, "P", 1);
    EXPECT_EQ(ini.get("P", "proc[0].appId"), "TrafficPatternApproach");
    EXPECT_EQ(ini.get("P", "proc[0].threshold.name"), "27");
    EXPECT_EQ(ini.get("P", "proc[0].isLeftTraffic"), "1");
    EXPECT_EQ(ini.get("P", "proc[1].appId"), "FinalApproach");

    // The designator changed case and gained a blank: still the same end.
    airport->runways[0].designator1 = " 27 ";
    std::unique_ptr<IProcedure> back(factory.CreateFromIni(&chart, &ini, "P", 0));
    auto* restored = dynamic_cast<TrafficPatternApproach*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isBuilt());
    EXPECT_EQ(restored->getName(), "App: RWY  27  EDXX") << "the designator as stored";
    EXPECT_TRUE(restored->isLeftTraffic());
    EXPECT_DOUBLE_EQ(restored->getPatternAltitude(), 700.0);
    EXPECT_NEAR(calcDistance2(restored->getThreshold(), circuit.getThreshold()), 0.0, 1e-6);
    EXPECT_NEAR(calcDistance2(restored->getFinalPosition(), circuit.getFinalPosition()), 0.0, 1e-6);

    // A renamed end is found by the nearest stored threshold; missing keys give a right-hand
    // pattern at altitude 0.
    airport->runways[0].designator1 = "28";
    ini.removeValue("P", "proc[0].isLeftTraffic");
    ini.removeValue("P", "proc[0].tpAltitude");
    back.reset(factory.CreateFromIni(&chart, &ini, "P", 0));
    restored = dynamic_cast<TrafficPatternApproach*>(back.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getName(), "App: RWY 28 EDXX");
    EXPECT_FALSE(restored->isLeftTraffic());
    EXPECT_DOUBLE_EQ(restored->getPatternAltitude(), 0.0);

    // Another approach id gives nothing; a plan whose airport is gone stays unbuilt, in red.
    ini.set("P", "proc[1].appId", "Glider");
    EXPECT_EQ(factory.CreateFromIni(&chart, &ini, "P", 1), nullptr);
    ini.set("P", "proc[1].appId", "FinalApproach");
    chart.elements.clear();
    screen.take(L"");
    back.reset(factory.CreateFromIni(&chart, &ini, "P", 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(screen.take(L"Invalid Approach Procedure: Airport or runway not found.").size(), 1u);
    back->calculateCourseList(airportPosition, 500.0, 0.0);
    EXPECT_TRUE(back->getCourseList().empty());
}

}  // namespace approaches_test
