// The course geometry against outside references: great-circle points and courses from
// GeographicLib's GeodSolve, turn radii from the textbook relations, and the rules for
// subdivision depth, turn direction and the direct-to's starting turn, including the inputs of
// a damaged plan that must still give a bounded course.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "WaitLimits.h"
#include "common/mathUtils.h"
#include "procedures/CourseGeometry.h"

namespace course_geometry_test {

constexpr double knot = 0.514444444;

double lonDiff(double a, double b) {
    return std::fabs(Angle180(a - b));
}

struct LinePoint {
    double lat1, lon1, lat2, lon2;
    int k, n;
    double lat, lon, azi;
};

std::map<std::string, std::vector<LinePoint>> readLines() {
    std::map<std::string, std::vector<LinePoint>> lines;
    std::ifstream in(testpaths::testDataDir() + "/procedures/geodsolve_lines.txt");
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream row(text);
        std::string name;
        LinePoint p{};
        row >> name >> p.lat1 >> p.lon1 >> p.lat2 >> p.lon2 >> p.k >> p.n >> p.lat >> p.lon >> p.azi;
        lines[name].push_back(p);
    }
    return lines;
}

TEST(CourseGeometry, LinesFollowGeodSolvesGreatCircles) {
    const auto lines = readLines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& [name, points] : lines) {
        SCOPED_TRACE(name);
        const LinePoint& first = points.front();
        const CourseList line =
            calcLine(ChartPosition{first.lon1, first.lat1}, ChartPosition{first.lon2, first.lat2}, 100.0, 300.0, true);
        // 2^n segments: the depth rule picked n - 1.
        ASSERT_EQ(line.size(), (1u << first.n) + 1u);
        for (const LinePoint& p : points) {
            SCOPED_TRACE(p.k);
            const CourseElement& e = line[static_cast<size_t>(p.k)];
            EXPECT_NEAR(e.position.latitude, p.lat, 1e-7);
            EXPECT_NEAR(lonDiff(e.position.longitude, p.lon), 0.0, 1e-7);
            // Courses along the line (the last one is the course on arrival): the meridians
            // converge, so they change along the way. The ends of a line shorter than 6.4 km
            // take their course from the flat local frame, within a hundredth of a degree.
            const bool flatEnd = name == "hundredth" && (p.k == 0 || p.k == 1 << p.n);
            EXPECT_NEAR(std::fabs(Angle180(e.bearing - p.azi)), 0.0, flatEnd ? 0.01 : 1e-6);
            EXPECT_NEAR(e.altitude, 100.0 + 200.0 * p.k / (1 << p.n), 1e-9);
            EXPECT_TRUE(e.isTransition);
        }
        // The ends keep the longitudes given.
        EXPECT_DOUBLE_EQ(line.front().position.longitude, first.lon1);
        EXPECT_DOUBLE_EQ(line.back().position.longitude, first.lon2);
    }
    // Across the 180 degree meridian the points between carry longitudes near 180 in 0..360.
    const CourseList across = calcLine(ChartPosition{179.0, 10.0}, ChartPosition{-179.0, 10.0}, 0.0, 0.0, false);
    for (size_t i = 1; i + 1 < across.size(); ++i) {
        EXPECT_GT(across[i].position.longitude, 179.0);
        EXPECT_LT(across[i].position.longitude, 181.0);
    }
}

TEST(CourseGeometry, DepthRules) {
    irr::core::vector3d<irr::f64> a, b;
    const auto dotOf = [&](double arcDegrees) {
        calcVectorFromChartPositionf64(0.0, 0.0, a);
        calcVectorFromChartPositionf64(arcDegrees, 0.0, b);
        return a.dotProduct(b);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double arcDegrees;  // the depth from the angle
        int depth;
    };
    // Segments stay between about 0.09 and 0.18 degrees: 1 degree has depth 2 (8 segments),
    // 0.01 degrees depth 0 (2 segments), a half circle the deepest, 9.
    for (const Case& c : {Case{0.0, 0}, Case{0.01, 0}, Case{0.18, 0}, Case{0.5, 1}, Case{1.0, 2}, Case{2.0, 3},
                          Case{40.0, 7}, Case{180.0, 9}})
        EXPECT_EQ(lineDepthFromDotProduct(dotOf(c.arcDegrees)), c.depth) << c.arcDegrees;
    EXPECT_EQ(lineDepthFromDotProduct(-1.5), 9);
    EXPECT_EQ(lineDepthFromDotProduct(nan), 9);
    // From a length: one degree of arc is 60.04 NM on the sphere of these rules.
    const double nmPerDegree = 40030178.52956847 / 360.0 / 1852.0;
    EXPECT_EQ(lineDepthFromDistance(nmPerDegree), 2);
    EXPECT_EQ(lineDepthFromDistance(0.01 * nmPerDegree), 0);
    EXPECT_EQ(lineDepthFromDistance(0.0), 0);
    // A huge leg of a damaged plan cannot ask for 2^1000 points.
    for (double nm : {1e300, inf, nan, -1.0}) EXPECT_EQ(lineDepthFromDistance(nm), 9) << nm;
    EXPECT_EQ(calcLine(ChartPosition{}, 45.0, 1e300, 0.0, 0.0, false).size(), 1025u);
    EXPECT_EQ(calcLine(ChartPosition{}, ChartPosition{1.0, 0.0}, 0.0, 0.0, 5000, false).size(), 1025u);
    // Subdivision: k passes make n * 2^k segments; an empty list stays empty.
    EXPECT_TRUE(subdivideCourseList({}, 3).empty());
    EXPECT_EQ(calcLine(ChartPosition{}, ChartPosition{1.0, 0.0}, 0.0, 0.0, 0, false).size(), 3u);
    EXPECT_EQ(calcLine(ChartPosition{}, ChartPosition{1.0, 0.0}, 0.0, 0.0, -4, false).size(), 3u);
}

// The centre of the turn: R to the side of the from course at the start.
irr::core::vector3d<irr::f64> local(const ChartPosition& reference, const ChartPosition& p) {
    return ChartPosition2Vector3df64(reference, p, 0.0, 10000.0);
}

TEST(CourseGeometry, TurnsGoTheShortWayRoundUnlessReversing) {
    const ChartPosition start{8.0, 48.0};
    struct Case {
        double from, to;
        bool reversalLeft;
        bool right;     // seen from the end point's side
        double angle;   // degrees turned
        size_t points;  // with 15 degree steps
    };
    const Case cases[] = {
        {350, 10, true, true, 20, 3},   {10, 350, true, false, 20, 3}, {0, 180, true, false, 180, 13},
        {0, 180, false, true, 180, 13}, {0, 179.5, true, false, 180.5, 14}, {0, 179.5, false, true, 179.5, 13},
        {90, 450, true, false, 0, 2},   {0, 40, true, true, 40, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " reversal left " << c.reversalLeft);
        const CourseList turn = calcTurn(start, c.from, c.to, 3.0, 120.0, 1000.0f, 1800.0f, false, 15.0, c.reversalLeft);
        ASSERT_EQ(turn.size(), c.points);
        EXPECT_DOUBLE_EQ(turn.front().bearing, Angle0to360(c.from));
        EXPECT_DOUBLE_EQ(turn.back().bearing, Angle0to360(c.to));
        // A right turn leaves the start towards the right of the from course.
        const auto end = local(start, turn.back().position);
        const double f = c.from * M_PI / 180.0;
        const double side = end.X * std::cos(f) - end.Z * std::sin(f);
        if (c.angle > 0) EXPECT_EQ(side > 0, c.right) << side;
        else EXPECT_NEAR(end.getLength(), 0.0, 0.01);
        // Altitudes in proportion to the angle turned.
        for (size_t i = 1; i + 1 < turn.size(); ++i)
            EXPECT_NEAR(turn[i].altitude, 1000.0 + 800.0 * (15.0 * i) / c.angle, 1e-3);
    }
    // 40 degrees in steps of 15: at 15 and 30 degrees the altitude is 3/8 and 6/8 of the way.
    const CourseList forty = calcTurn(start, 0, 40, 3.0, 120.0, 0.0f, 800.0f, true, 15.0, true);
    EXPECT_NEAR(forty[1].altitude, 300.0, 1e-3);
    EXPECT_NEAR(forty[2].altitude, 600.0, 1e-3);
    for (const CourseElement& e : forty) EXPECT_TRUE(e.isTransition);
}

TEST(CourseGeometry, TurnRadiusMatchesTheTextbookRelations) {
    // rate = 1091 tan(bank) / TAS (degrees/s, knots), radius = TAS^2 / (11.26 tan(bank)) feet.
    const ChartPosition start{8.0, 48.0};
    const double tanBank = std::tan(25.0 * M_PI / 180.0);
    for (double tas : {90.0, 120.0, 150.0}) {
        SCOPED_TRACE(tas);
        const double rate = 1091.0 * tanBank / tas;
        const double textbook = tas * tas / (11.26 * tanBank) * 0.3048;
        const CourseList turn = calcTurn(start, 30.0, 210.0, rate, tas, 0.0f, 0.0f, false, 15.0, false);
        // The centre lies R right of the course 30 at the start; every point lies on the circle.
        const double f = 30.0 * M_PI / 180.0;
        const irr::core::vector3d<irr::f64> centre(textbook * std::cos(f), 0.0, -textbook * std::sin(f));
        for (const CourseElement& e : turn) EXPECT_NEAR((local(start, e.position) - centre).getLength(), textbook, 0.005 * textbook);
        EXPECT_NEAR(local(start, turn.back().position).getLength() / 2.0, textbook, 0.005 * textbook);
        // Each step of 15 degrees flies R * 15 degrees of arc.
        const double chord = 2.0 * textbook * std::sin(7.5 * M_PI / 180.0);
        EXPECT_NEAR(calcDistance2(turn[0].position, turn[1].position), chord, 0.005 * chord);
    }
    // Rates of 1 degree/s and less turn at 1 degree/s.
    const CourseList slow = calcTurn(start, 0, 180, 0.5, 120.0, 0.0f, 0.0f, false, 15.0, false);
    const CourseList one = calcTurn(start, 0, 180, 1.0, 120.0, 0.0f, 0.0f, false, 15.0, false);
    EXPECT_NEAR(calcDistance2(slow.back().position, one.back().position), 0.0, 0.01);
    EXPECT_NEAR(calcDistance2(start, one.back().position), 2.0 * 120.0 * knot / (M_PI / 180.0), 2.0);
}

TEST(CourseGeometry, DirectWithStartingTurn) {
    const ChartPosition from{8.0, 48.0};
    const double radius = 120.0 * knot / (3.0 / 57.29577950560105);
    const auto ahead = [&](double bearing, double metres) {
        const double b = bearing * M_PI / 180.0;
        return Vector3df642ChartPosition(from, {metres * std::sin(b), 0.0, metres * std::cos(b)});
    };
    // Closer than two radii: the plain line.
    const ChartPosition near = ahead(135.0, 1.9 * radius);
    const CourseList line = calcDirectWithStartingTurn(from, 0.0, near, 15.0, 120.0, 3.0, 0.0, 0.0, false);
    const CourseList plain = calcLine(from, near, 0.0, 0.0, false);
    ASSERT_EQ(line.size(), plain.size());
    EXPECT_DOUBLE_EQ(line.back().position.latitude, plain.back().position.latitude);

    // Straight ahead: the five-second leg, no turn point, then the line.
    const ChartPosition far = ahead(0.0, 20000.0);
    const CourseList straight = calcDirectWithStartingTurn(from, 0.0, far, 15.0, 120.0, 3.0, 1000.0, 1000.0, false);
    for (const CourseElement& e : straight) EXPECT_NEAR(std::fabs(Angle180(e.bearing)), 0.0, 0.01);
    EXPECT_NEAR(calcDistance2(from, far) / 1852.0, [&] {
        double m = 0;
        for (size_t i = 1; i < straight.size(); ++i) m += calcDistance2(straight[i - 1].position, straight[i].position);
        return m / 1852.0;
    }(), 1e-6);

    // Behind, to the right: a right turn in 15 degree steps whose headings grow without being
    // folded back into 0..360, then the line from the turn's last point; the altitude is spread
    // along the whole course.
    const ChartPosition behind = ahead(160.0, 30000.0);
    const CourseList turn = calcDirectWithStartingTurn(from, 350.0, behind, 15.0, 120.0, 3.0, 1000.0, 2000.0, true);
    size_t turnPoints = 0;
    for (const CourseElement& e : turn) turnPoints += e.bearing > 360.0 ? 1 : 0;
    EXPECT_GE(turnPoints, 5u);
    EXPECT_DOUBLE_EQ(turn.front().altitude, 1000.0);
    EXPECT_NEAR(turn.back().altitude, 2000.0, 1e-6);
    EXPECT_NEAR(calcDistance2(turn.back().position, behind), 0.0, 0.01);
    EXPECT_TRUE(turn.front().isTransition);
}

TEST(CourseGeometry, EveryInputGivesABoundedCourse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ChartPosition from{8.0, 48.0};
    const double radius = 120.0 * knot / (3.0 / 57.29577950560105);
    const double leg = 5.0 * 120.0 * knot;
    // Inside the turn circle, just over two radii from the start: the circle's centre lies a
    // radius to the right of the end of the five-second leg.
    const double towardsCentre = std::atan2(radius, leg);
    const double inside = std::hypot(radius, leg) + 0.987 * radius;
    const ChartPosition trapped = Vector3df642ChartPosition(
        from, {inside * std::sin(towardsCentre), 0.0, inside * std::cos(towardsCentre)});
    ASSERT_GT(calcDistance2(from, trapped), 2.0 * radius);
    const ChartPosition far{8.5, 48.3};
    struct Case {
        const char* what;
        ChartPosition to;
        double heading, step, groundSpeed, rate;
    };
    const Case cases[] = {
        {"target inside the turn circle", trapped, 0.0, 15.0, 120.0, 3.0},
        {"ground speed 0", far, 90.0, 15.0, 0.0, 3.0},
        {"rate 0", far, 90.0, 15.0, 120.0, 0.0},
        {"negative rate", far, 90.0, 15.0, 120.0, -3.0},
        {"step 0", far, 270.0, 0.0, 120.0, 3.0},
        {"step NaN", far, 270.0, nan, 120.0, 3.0},
        {"speed NaN", far, 270.0, 15.0, nan, 3.0},
        {"speed inf", far, 270.0, 15.0, inf, 3.0},
        {"rate inf", far, 270.0, 15.0, 120.0, inf},
        {"heading NaN", far, nan, 15.0, 120.0, 3.0},
        {"heading inf", far, inf, 15.0, 120.0, 3.0},
        {"target NaN", ChartPosition{nan, nan}, 0.0, 15.0, 120.0, 3.0},
        {"target inf", ChartPosition{inf, 48.0}, 0.0, 15.0, 120.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto begin = std::chrono::steady_clock::now();
        const CourseList course =
            calcDirectWithStartingTurn(from, c.heading, c.to, c.step, c.groundSpeed, c.rate, 0.0, 300.0, false);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, waitlimits::kAnswer);
        EXPECT_FALSE(course.empty());
        EXPECT_LT(course.size(), 3000u);
        const CourseList turn = calcTurn(from, c.heading, c.heading + 200.0, c.rate, c.groundSpeed, 0.0f, 300.0f,
                                         false, c.step, true);
        EXPECT_LE(turn.size(), 362u);
    }
    // The trapped target: the turn stops within one circle and the line still reaches it.
    const CourseList course = calcDirectWithStartingTurn(from, 0.0, trapped, 15.0, 120.0, 3.0, 0.0, 0.0, false);
    EXPECT_NEAR(calcDistance2(course.back().position, trapped), 0.0, 0.01);
    EXPECT_LT(course.size(), 24u + 1025u);
}

TEST(CourseGeometry, EditsOfWholeCourses) {
    const CourseList line = calcLine(ChartPosition{8.0, 48.0}, ChartPosition{10.0, 48.0}, 0.0, 0.0, false);
    ASSERT_EQ(line.size(), 9u);
    // Altitude changes above the threshold only, in proportion to the distance flown.
    CourseList same = line;
    applyAltitudeChange(same, 5.0, 5.0);
    for (const CourseElement& e : same) EXPECT_DOUBLE_EQ(e.altitude, 0.0);
    CourseList climbed = line;
    applyAltitudeChange(climbed, 5.1, 5.0);
    EXPECT_DOUBLE_EQ(climbed.front().altitude, 0.0);
    EXPECT_NEAR(climbed[climbed.size() / 2].altitude, 2.55, 1e-6);
    EXPECT_NEAR(climbed.back().altitude, 5.1, 1e-9);
    CourseList point{CourseElement{{8.0, 48.0}, 0.0, 0.0, false}, CourseElement{{8.0, 48.0}, 0.0, 0.0, false}};
    applyAltitudeChange(point, 100.0, 5.0);
    EXPECT_DOUBLE_EQ(point.back().altitude, 0.0) << "a course shorter than 1 m";

    // Cleansing: a straight line stays; a point reversed in the middle goes with its predecessor.
    CourseList clean = line;
    courseListCleansing(clean, 22.5);
    EXPECT_EQ(clean.size(), line.size());
    CourseList kinked = line;
    kinked[4].bearing += 180.0;
    courseListCleansing(kinked, 22.5);
    ASSERT_EQ(kinked.size(), line.size() - 2);
    EXPECT_DOUBLE_EQ(kinked[3].position.longitude, line[5].position.longitude);
    // A point repeated at the start (the two points of a turn of nothing) has no direction to
    // its twin: the repeat goes, the start stays.
    CourseList repeated = line;
    repeated.insert(repeated.begin(), line.front());
    courseListCleansing(repeated, 22.5);
    ASSERT_EQ(repeated.size(), line.size());
    EXPECT_DOUBLE_EQ(repeated.front().position.longitude, line.front().position.longitude);

    // Reversed twice: the same points, bearings in 0..360.
    CourseList wild = line;
    wild[2].bearing = 450.0;
    const CourseList back = reverseCourseList(reverseCourseList(wild));
    ASSERT_EQ(back.size(), wild.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_DOUBLE_EQ(back[i].position.longitude, wild[i].position.longitude);
        EXPECT_NEAR(back[i].bearing, Angle0to360(wild[i].bearing), 1e-9);
    }

    // The metric adds twice the standard-rate turn towards the destination: 90 degrees at
    // 60 m/s is a quarter of a circle of radius 60 / (3 degrees/s).
    const ChartPosition a{8.0, 48.0};
    const ChartPosition east{8.1, 48.0};
    const double d = calcDistance2(a, east);
    // (The course towards the east point is 89.96 degrees: a few metres of turn remain.)
    EXPECT_NEAR(calcDistanceMetric(a, east, 0.0, 60.0, 2.0), d + 2.0 * 0.25 * 2.0 * M_PI * 60.0 / (3.0 * M_PI / 180.0), 3.0);
    EXPECT_NEAR(calcDistanceMetric(a, east, 450.0, 60.0, 2.0), d, 3.0);
}

}  // namespace course_geometry_test
