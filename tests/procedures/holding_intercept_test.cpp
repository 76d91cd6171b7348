// The entries against a turn-straight-turn reference, the holding's racetrack against GeodSolve,
// and the intercept's course, names and flight-plan keys.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NullChart.h"
#include "TestPaths.h"
#include "TestShapeElement.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "procedures/CourseGeometry.h"
#include "procedures/Entries.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/InterceptProcedure.h"

namespace holding_intercept_test {

double courseLength(const CourseList& course) {
    double metres = 0.0;
    for (size_t i = 1; i < course.size(); ++i) metres += calcDistance2(course[i - 1].position, course[i].position);
    return metres;
}

ChartPosition offset(const ChartPosition& reference, double east, double north) {
    return Vector3df642ChartPosition(reference, {east, 0.0, north});
}

TEST(Entries, PerfectEntryIsTheShortestTurnStraightTurn) {
    std::ifstream in(testpaths::testDataDir() + "/procedures/dubins_csc.txt");
    std::string line;
    int cases = 0;
    const ChartPosition start{8.0, 48.0};
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double x, z, heading, course, length;
        std::string word;
        row >> x >> z >> heading >> course >> word >> length;
        SCOPED_TRACE(line);
        const ChartPosition end = offset(start, x, z);
        const CourseList entry = calcPerfectEntry(start, 300.0, heading, end, 900.0, course, 120.0, 3.0);
        // Arcs drawn as 9 degree chords are 0.1% shorter than the arcs.
        EXPECT_NEAR(courseLength(entry), length, 0.002 * length);
        EXPECT_DOUBLE_EQ(entry.front().altitude, 300.0);
        EXPECT_NEAR(entry.back().altitude, 900.0, 1e-9);
        EXPECT_NEAR(calcDistance2(entry.back().position, end), 0.0, 0.5);
        EXPECT_DOUBLE_EQ(entry.back().bearing, course);
        for (const CourseElement& e : entry) EXPECT_TRUE(e.isTransition);
        ++cases;
    }
    EXPECT_EQ(cases, 7);
}

TEST(Entries, FarEntryLeadsToAPoint25NMOut) {
    const ChartPosition start{8.0, 48.0};
    const ChartPosition end = offset(start, 0.0, 60.0 * 1852.0);
    const CourseList entry = calcPerfectEntry(start, 1000.0, 90.0, end, 3000.0, 0.0, 120.0, 3.0);
    // The point 25 NM before the end on the line from the end towards the start.
    const ChartPosition p = offset(end, 0.0, -46300.0);
    const double d = calcDistance2(start, p);
    const double altitudeAtP = 1000.0 + d / (d + 46300.0) * 2000.0;
    size_t at = entry.size();
    for (size_t i = 0; i < entry.size(); ++i)
        if (calcDistance2(entry[i].position, p) < 1.0) {
            at = i;
            break;
        }
    ASSERT_LT(at, entry.size()) << "the course passes the point 25 NM out";
    EXPECT_NEAR(entry[at].altitude, altitudeAtP, 0.5);
    EXPECT_NEAR(entry.back().altitude, 3000.0, 1e-6);
    // A radius that cannot be flown gives the straight line.
    const ChartPosition near = offset(start, 3000.0, 3000.0);
    EXPECT_EQ(calcPerfectEntry(start, 0.0, 0.0, near, 0.0, 45.0, 0.0, 3.0).size(), 2u);
    EXPECT_EQ(calcPerfectEntry(start, 0.0, 0.0, near, 0.0, 45.0, 120.0, std::nan("")).size(), 2u);
}

TEST(Entries, InterceptionFromFarAndAtTheFix) {
    const ChartPosition fix{8.0, 48.0};
    // 40 NM east of the fix, heading south-west; the line runs north-south through the fix and
    // is flown northwards (course 180, to).
    const ChartPosition start = offset(fix, 40.0 * 1852.0, 0.0);
    const CourseList course =
        calculateInterception(start, 200.0, 500.0, fix, 180.0, 800.0, 3.0, 120.0, true, 45.0, 15.0, false, false);
    ASSERT_FALSE(course.empty());
    // First a turn towards the fix (west), then the line to the point 35 NM out, from where the
    // intercept leg flies 315 onto the line 35 NM north of the fix.
    EXPECT_DOUBLE_EQ(course.front().position.longitude, start.longitude) << "it starts at the aircraft";
    EXPECT_NEAR(Angle0to360(course[1].bearing), 215.0, 1e-6) << "turning right towards the fix";
    // (The turn ends where the line begins: the point is kept once.)
    double nearest = 1e9;
    for (const CourseElement& e : course) nearest = std::min(nearest, calcDistance2(e.position, offset(fix, 64820.0, 0.0)));
    EXPECT_LT(nearest, 400.0);
    EXPECT_NEAR(Angle180(course.back().bearing), 0.0, 1e-6) << "it ends flying the line, north";
    const auto end = ChartPosition2Vector3df64(fix, course.back().position, 0.0, 100000.0);
    EXPECT_NEAR(end.X, 0.0, 50.0) << "on the line through the fix";
    EXPECT_NEAR(end.Z, 64820.0, 3000.0);
    EXPECT_NEAR(course.back().altitude, 800.0, 1e-6);

    // With endAtFix an intercept point beyond the fix puts the final turn at the fix itself.
    const ChartPosition near = offset(fix, 6000.0, 3000.0);
    const CourseList atFix =
        calculateInterception(near, 0.0, 500.0, fix, 0.0, 500.0, 3.0, 120.0, true, 45.0, 15.0, true, true);
    ASSERT_FALSE(atFix.empty());
    EXPECT_NEAR(calcDistance2(atFix.back().position, fix), 0.0, 1.0);
    // Parallel lines (an angle of 0 or 180) have no crossing: no offset, a finite course.
    for (double angle : {0.0, 180.0}) {
        const CourseList parallel =
            calculateInterception(near, 0.0, 500.0, fix, 0.0, 500.0, 3.0, 120.0, true, angle, 15.0, false, false);
        for (const CourseElement& e : parallel) EXPECT_LT(calcDistance2(e.position, fix), 20000.0) << angle;
    }
}

TEST(Entries, EntryByCases) {
    const ChartPosition fix{8.0, 48.0};
    // Within 100 m of the fix: nothing to fly.
    EXPECT_TRUE(calcEntry(offset(fix, 30.0, 40.0), 500.0, 0.0, fix, 0.0, 800.0, 120.0, 3.0, 3.0, true, true, false).empty());
    struct Case {
        const char* what;
        double east, north, heading;
        bool pattern;  // a pattern follows the approach to the fix
    };
    const Case cases[] = {
        {"straight in, on course", 0.0, -8000.0, 0.0, true},
        {"beyond the fix, heading on", 0.0, 8000.0, 0.0, false},
        {"abeam, heading east", -8000.0, 0.0, 90.0, true},
        {"at 45 degrees, heading north", -6000.0, -6000.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CourseList entry =
            calcEntry(offset(fix, c.east, c.north), 500.0, c.heading, fix, 0.0, 800.0, 120.0, 3.0, 3.0, true, true, false);
        ASSERT_FALSE(entry.empty());
        EXPECT_NEAR(calcDistance2(entry.front().position, offset(fix, c.east, c.north)), 0.0, 1.0);
        bool passesFix = false;
        for (const CourseElement& e : entry) {
            passesFix = passesFix || calcDistance2(e.position, fix) < 1.0;
            EXPECT_TRUE(e.isTransition);
            EXPECT_TRUE(std::isfinite(e.altitude));
        }
        EXPECT_TRUE(passesFix);
        // The approach alone ends at the fix; a pattern goes on and stops short of it.
        EXPECT_EQ(calcDistance2(entry.back().position, fix) > 1.0, c.pattern);
    }
}

struct Corner {
    std::string name;
    ChartPosition position;
};

TEST(Holding, RacetrackCornersMatchGeodSolve) {
    std::ifstream in(testpaths::testDataDir() + "/procedures/geodsolve_holding.txt");
    std::vector<Corner> corners;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        Corner c;
        row >> c.name >> c.position.latitude >> c.position.longitude;
        corners.push_back(c);
    }
    ASSERT_EQ(corners.size(), 3u);
    const ChartPosition fix{8.0, 48.0};
    std::unique_ptr<HoldingProcedure> holding(HoldingProcedure::atPresentPosition(fix, 0.0, 5.0, true, nullptr));
    holding->targetGroundSpeed = 90.0;
    holding->targetTurnRate = 3.0;
    holding->calculateCourseList(offset(fix, 20000.0, 0.0), 800.0, 123.0);
    const CourseList& course = holding->getCourseList();
    // No entry at the present position: the first point is the fix, flying the inbound course.
    EXPECT_NEAR(calcDistance2(course.front().position, fix), 0.0, 0.01);
    for (const Corner& c : corners) {
        double nearest = 1e9;
        for (const CourseElement& e : course) nearest = std::min(nearest, calcDistance2(e.position, c.position));
        EXPECT_LT(nearest, 1.0) << c.name;
    }
    EXPECT_NEAR(calcDistance2(course.back().position, fix), 0.0, 0.01) << "the circuit ends at the fix";
    for (const CourseElement& e : course) {
        EXPECT_DOUBLE_EQ(e.altitude, 800.0);
        EXPECT_FALSE(e.isTransition);
    }
    // No joint appears twice.
    for (size_t i = 1; i < course.size(); ++i)
        EXPECT_GT(calcDistance2(course[i - 1].position, course[i].position), 1.0) << i;
}

// The courses at the joints of the racetrack: where two consecutive points are the ends of
// different pieces, read as the sequence of distinct turn targets.
std::vector<int> turnCourses(const CourseList& course, size_t from) {
    std::vector<int> courses;
    for (size_t i = from; i < course.size(); ++i) {
        const int c = static_cast<int>(std::lround(Angle0to360(course[i].bearing)));
        if (c % 90 == 0 && (courses.empty() || courses.back() != c)) courses.push_back(c % 360);
    }
    return courses;
}

TEST(Holding, TurnDirectionsNamesAndKeys) {
    NullChart none;
    struct Case {
        double course;
        bool right;
        std::vector<int> courses;
    };
    const Case cases[] = {
        {90.0, true, {90, 180, 270, 0, 90}},
        {90.0, false, {90, 0, 270, 180, 90}},
        {0.0, false, {0, 270, 180, 90, 0}},
    };
    const ChartPosition fix{8.0, 48.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.course << (c.right ? " right" : " left"));
        std::unique_ptr<HoldingProcedure> holding(HoldingProcedure::atPresentPosition(fix, c.course, 4.0, c.right, nullptr));
        holding->calculateCourseList(fix, 500.0, 0.0);
        EXPECT_EQ(turnCourses(holding->getCourseList(), 0), c.courses);
        EXPECT_FALSE(holding->isDraggable());
        EXPECT_EQ(holding->getName(), "Holding at: User Position");
    }
    // At a chart element: an entry first, descending to the holding altitude when it is set.
    struct Chart : NullChart {
        IChartElement* getChartElement(int id) override { return id == 4 ? &vor : nullptr; }
        TestShapeElement vor{IChartElement::VOR, {{8.0, 48.0}}, "TGO"};
    } chart;
    HoldingProcedure atVor(&chart, 4, 90.0, 4.0, true, nullptr);
    EXPECT_EQ(atVor.getName(), "Holding: TGO");
    atVor.setLocationAltitude(600.0);
    atVor.calculateCourseList(offset(fix, -8000.0, -8000.0), 1500.0, 45.0);
    const CourseList& course = atVor.getCourseList();
    EXPECT_DOUBLE_EQ(course.front().altitude, 1500.0);
    EXPECT_TRUE(course.front().isTransition);
    EXPECT_DOUBLE_EQ(course.back().altitude, 600.0);
    atVor.dragTo(ChartPosition{8.2, 48.2});
    EXPECT_EQ(atVor.getName(), "Holding at: User Position");
    atVor.dragTo(&chart, 4);
    EXPECT_EQ(atVor.getName(), "Holding: TGO");

    // Its keys, and a section without them: inbound 0, leg 0, left turns.
    IniFile ini;
    atVor.insertInIni(&chart, &ini, "P", 0);
    EXPECT_EQ(ini.get("P", "proc[0].course"), "90");
    EXPECT_EQ(ini.get("P", "proc[0].dmedistance"), "4");
    EXPECT_EQ(ini.get("P", "proc[0].rightturns"), "1");
    ini.removeValue("P", "proc[0].rightturns");
    ini.removeValue("P", "proc[0].course");
    HoldingProcedure back(&chart, &ini, "P", 0, nullptr);
    EXPECT_FALSE(back.hasRightTurns());
    EXPECT_DOUBLE_EQ(back.getCourse(), 0.0);
    EXPECT_DOUBLE_EQ(back.getLegLength(), 4.0);
}

TEST(Intercept, RadialsNamesAndTheFinalPoint) {
    struct Chart : NullChart {
        IChartElement* getChartElement(int id) override { return id == 4 ? &vor : nullptr; }
        std::list<int> findChartElementsInVicinity(ChartPosition, double, bool, bool) override { return {4}; }
        TestShapeElement vor{IChartElement::VOR, {{8.0, 48.0}}, "TGO"};
    } chart;
    const ChartPosition fix{8.0, 48.0};
    struct Case {
        double courseToElement;
        bool to;
        const char* name;
        double finalCourse;
    };
    // Radial 90 typed: the course to the element is 270.
    const Case cases[] = {
        {270.0, true, "Intercept: TGO 90 (to)", 90.0},
        {270.0, false, "Intercept: TGO 90 (from)", 270.0},
        {179.6, true, "Intercept: TGO 360 (to)", 359.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptProcedure intercept(&chart, 4, c.courseToElement, 45.0, c.to, nullptr);
        EXPECT_EQ(intercept.getName(), c.name);
        intercept.calculateCourseList(offset(fix, -5000.0, 15000.0), 700.0, 180.0);
        const CourseList& course = intercept.getCourseList();
        ASSERT_GE(course.size(), 2u);
        const CourseElement& last = course.back();
        const CourseElement& before = course[course.size() - 2];
        EXPECT_NEAR(calcDistance2(before.position, last.position), 100.0, 0.01);
        EXPECT_DOUBLE_EQ(last.bearing, before.bearing);
        EXPECT_DOUBLE_EQ(last.altitude, before.altitude);
        EXPECT_NEAR(std::fabs(Angle180(last.bearing - c.finalCourse)), 0.0, 1e-6);
    }
    // The altitude ramps only beyond 5 m of difference.
    InterceptProcedure ramp(&chart, 4, 270.0, 45.0, true, nullptr);
    for (double above : {3.0, 6.0}) {
        ramp.setLocationAltitude(700.0 + above);
        ramp.calculateCourseList(offset(fix, -5000.0, 15000.0), 700.0, 180.0);
        EXPECT_NEAR(ramp.getCourseList().back().altitude, above > 5.0 ? 700.0 + above : 700.0, 1e-6) << above;
    }
    // Keys, and the from sense when the key is missing.
    IniFile ini;
    InterceptProcedure from(&chart, 4, 270.0, 30.0, false, nullptr);
    from.insertInIni(&chart, &ini, "P", 2);
    EXPECT_EQ(ini.get("P", "proc[2].to"), "0");
    EXPECT_EQ(ini.get("P", "proc[2].interceptOffset"), "30");
    ramp.insertInIni(&chart, &ini, "Q", 0);
    ini.removeValue("Q", "proc[0].to");
    InterceptProcedure back(&chart, &ini, "Q", 0, nullptr);
    EXPECT_EQ(back.getName(), "Intercept: TGO 90 (from)");
    back.dragTo(ChartPosition{8.3, 48.3});
    EXPECT_EQ(back.getName(), "Intercept Procedure");
}

// An aircraft that already flies the intercept heading, and one 1 and 0.01 degrees off it: the
// course begins where the aircraft is, the intercept leg runs along the great circle it flies and
// the final turn begins and ends where GeodSolve puts the tangent points of the turn onto the
// line (tests/data/procedures/geodsolve_intercept.txt); on that great circle the cross-track
// reads nothing. A turn of nothing gives two points at one place, whose bearing between them
// reads 0: it must not make the start a kink.
TEST(Intercept, FromItsOwnHeadingTheCourseStartsAtTheAircraft) {
    std::map<std::string, ChartPosition> reference;
    std::ifstream in(testpaths::testDataDir() + "/procedures/geodsolve_intercept.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string name;
        ChartPosition p;
        row >> name >> p.latitude >> p.longitude;
        reference[name] = p;
    }
    ASSERT_EQ(reference.size(), 4u);
    struct Chart : NullChart {
        IChartElement* getChartElement(int id) override { return id == 4 ? &vor : nullptr; }
        TestShapeElement vor{IChartElement::VOR, {{8.0, 48.0}}, "TGO"};
    } chart;
    const ChartPosition start{8.08, 47.89};
    const auto nearest = [](const CourseList& course, const ChartPosition& p) {
        double best = 1e9;
        for (const CourseElement& e : course) best = std::min(best, calcDistance2(e.position, p));
        return best;
    };
    double ownLength = 0.0;
    for (double off : {0.0, 1.0, -1.0, 0.01, -0.01, 1e-7}) {
        SCOPED_TRACE(off);
        InterceptProcedure intercept(&chart, 4, 0.0, 45.0, true, nullptr);
        intercept.targetGroundSpeed = 120.0;
        intercept.targetTurnRate = 3.0;
        const double heading = 225.0 + off;
        intercept.calculateCourseList(start, 700.0, heading);
        const CourseList& course = intercept.getCourseList();
        ASSERT_GE(course.size(), 4u);
        EXPECT_LT(calcDistance2(course.front().position, start), 0.01) << "the course begins at the aircraft";
        EXPECT_NEAR(course.front().bearing, heading, 1e-9);
        for (size_t i = 1; i < course.size(); ++i)
            EXPECT_GT(calcDistance2(course[i - 1].position, course[i].position), 0.1) << "no point repeated, " << i;
        // The course is built in the flat frame around the aircraft: some 10 m off at 8 km.
        EXPECT_LT(nearest(course, reference["leg_end"]), 15.0) << "the final turn begins on the leg";
        EXPECT_LT(nearest(course, reference["turn_end"]), 15.0) << "and ends on the line";
        const double length = courseLength(course);
        if (off == 0.0) ownLength = length;
        EXPECT_NEAR(length, ownLength, 1.0);
        for (const ChartPosition& at : {start, reference["on_leg"]}) {
            intercept.updatePosRelated(at, 700.0, 120.0, heading);
            EXPECT_LT(intercept.crossTrackDistance * 1852.0, 3.0) << at.longitude;
        }
    }
    EXPECT_NEAR(ownLength, 8444.525 - 488.366 + 1179.020 * M_PI / 4.0 + 100.0, 20.0)
        << "the leg, the final turn and the point beyond it";
}

}  // namespace holding_intercept_test

