#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "common/mathUtils.h"
#include "TestPaths.h"

namespace geodesy_test {

using vec64 = irr::core::vector3d<irr::f64>;

namespace {

constexpr double kMetresPerDegree = 111194.940345393;
constexpr double kEarthRadius = 6371000.785;
constexpr double kPi = 3.14159265358979323846;

ChartPosition pos(double lon, double lat) {
    return ChartPosition{lon, lat};
}

// Smallest difference of two courses on the circle.
double courseError(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

struct GeodesicCase {
    double lat1, lon1, lat2, lon2, azi1, s12;
};

std::vector<GeodesicCase> readGeodSolveTable() {
    std::vector<GeodesicCase> cases;
    std::ifstream in(testpaths::testDataDir() + "/geodesy/geodsolve_sphere.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GeodesicCase c{};
        double azi2 = 0;
        fields >> c.lat1 >> c.lon1 >> c.lat2 >> c.lon2 >> c.azi1 >> azi2 >> c.s12;
        if (fields) cases.push_back(c);
    }
    return cases;
}

}  // namespace

// Courses and distances against GeographicLib on the same sphere.
//
// The degree factor 57.29577950560105 is 1.3e-10 (relative) below 180/pi, so every position is
// displaced by up to that fraction of its coordinates in radians; across the antimeridian the
// two displacements add up to a few millimetres.
//
// Pairs closer than the flat-earth switch (about 6371 m) are taken in the local plane: its
// north is the reference meridian (the great circle starts off by half the meridian convergence
// over the pair) and its east scale is that of the reference latitude (a relative error of about
// half the latitude difference times tan(latitude) on the east component).
TEST(Geodesy, CoursesAndDistancesMatchGeodSolveOnTheSphere) {
    const double factorError = 1.0 - 57.29577950560105 / (180.0 / kPi);
    const std::vector<GeodesicCase> cases = readGeodSolveTable();
    ASSERT_EQ(cases.size(), 20u);
    for (const GeodesicCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
        const ChartPosition from = pos(c.lon1, c.lat1), to = pos(c.lon2, c.lat2);
        const double distance = calcDistance2(from, to);
        const double course = calcBearing2(from, to);
        EXPECT_GE(course, 0.0);
        EXPECT_LE(course, 360.0);
        if (c.s12 == 0.0) {
            EXPECT_EQ(distance, 0.0);
            continue;  // the course of a zero-length line is a convention (90 here, 180 there)
        }
        if (c.s12 < 6371.0) {
            const double toRad = kPi / 180.0;
            const double scaleError = 0.5 * std::fabs((c.lat2 - c.lat1) * toRad) * std::fabs(std::tan(c.lat1 * toRad));
            const double convergence =
                0.5 * std::fabs(std::sin(c.lat1 * toRad)) * std::fabs(std::remainder(c.lon2 - c.lon1, 360.0));
            EXPECT_NEAR(distance, c.s12, scaleError * c.s12 + 1e-4);
            EXPECT_LE(courseError(course, c.azi1), convergence + scaleError / toRad + 1e-3);
        } else {
            const double coordinates =
                (std::fabs(c.lat1) + std::fabs(c.lon1) + std::fabs(c.lat2) + std::fabs(c.lon2)) / 57.3;
            EXPECT_NEAR(distance, c.s12, 1e-4 + kEarthRadius * factorError * coordinates);
            EXPECT_LE(courseError(course, c.azi1), 1e-5);
        }
    }
}

// The position along a course against GeographicLib's direct geodesics on the same sphere: short
// legs as arcs and circles use, long ones, across the antimeridian and near a pole.
TEST(Geodesy, PositionsAlongCoursesMatchGeodSolveOnTheSphere) {
    const double factorError = 1.0 - 57.29577950560105 / (180.0 / kPi);
    std::ifstream in(testpaths::testDataDir() + "/geodesy/geodsolve_direct_sphere.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double lat1, lon1, azi1, s12, lat2, lon2;
        fields >> lat1 >> lon1 >> azi1 >> s12 >> lat2 >> lon2;
        ASSERT_TRUE(fields) << line;
        ++rows;
        SCOPED_TRACE(line);
        const ChartPosition got = calcPositionAlongCourse(pos(lon1, lat1), azi1, s12);
        EXPECT_GT(got.longitude, -180.0);
        EXPECT_LE(got.longitude, 180.0);
        vec64 a, b;
        calcVectorFromChartPositionf64(got.longitude, got.latitude, a);
        calcVectorFromChartPositionf64(lon2, lat2, b);
        // Every coordinate in radians carries the degree factor's relative error.
        const double coordinates = (std::fabs(lat1) + std::fabs(lon1) + std::fabs(lat2) + std::fabs(lon2)) / 57.3;
        EXPECT_LT((a - b).getLength() * kEarthRadius, 1e-3 + kEarthRadius * factorError * coordinates);
    }
    EXPECT_EQ(rows, 11);
}

TEST(Geodesy, IdenticalPositionsGiveCourse90AndDistance0) {
    for (const ChartPosition& p : {pos(7, 45), pos(0, 0), pos(-179.5, -89.95), pos(180, 90)}) {
        // acos(0) in degrees by the program's degree factor: 90 to 1e-8.
        EXPECT_NEAR(calcBearing2(p, p), 90.0, 1e-7);
        EXPECT_EQ(calcDistance2(p, p), 0.0);
    }
}

// The flat rule takes over below a unit-sphere chord of 0.001 (6371 m): an east-west pair at
// 60 N reads exactly 90 in the plane, while the great circle leaves the parallel north of east.
TEST(Geodesy, FlatEarthSwitchAtAboutSixKilometres) {
    const ChartPosition from = pos(25, 60);
    const double metresPerLonDegree = kMetresPerDegree * std::cos(60 / 57.29577950560105);
    const ChartPosition at5km = pos(25 + 5000 / metresPerLonDegree, 60);
    const ChartPosition at7km = pos(25 + 7000 / metresPerLonDegree, 60);
    EXPECT_NEAR(calcBearing2(from, at5km), 90.0, 1e-7);
    EXPECT_NEAR(calcDistance2(from, at5km), 5000.0, 1e-6);
    EXPECT_LT(calcBearing2(from, at7km), 89.97);

    // Along a meridian both rules agree at the switch to far below a millimetre.
    for (double metres : {6370.0, 6370.9, 6371.5, 6372.0}) {
        SCOPED_TRACE(metres);
        const ChartPosition a = pos(8, 47), b = pos(8, 47 + metres / kMetresPerDegree);
        vec64 ua, ub;
        calcVectorFromChartPositionf64(a.longitude, a.latitude, ua);
        calcVectorFromChartPositionf64(b.longitude, b.latitude, ub);
        EXPECT_NEAR(calcDistance2(a, b), calcDistance(ua, ub), 1e-5);
        EXPECT_NEAR(calcDistance2(a, b), metres, 1e-5);
        EXPECT_LE(courseError(calcBearing2(a, b), 0.0), 1e-6);
        EXPECT_LE(courseError(calcBearing2(b, a), 180.0), 1e-6);
    }
}

TEST(Geodesy, VectorCoursesAndDistances) {
    struct Case {
        double lon, lat, course;
    } cases[] = {{0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {1, 1, 44.9956364}};
    vec64 origin;
    calcVectorFromChartPositionf64(0, 0, origin);
    for (const Case& c : cases) {
        vec64 to;
        calcVectorFromChartPositionf64(c.lon, c.lat, to);
        EXPECT_NEAR(calcBearing(origin, to), c.course, 1e-6) << c.lon << " " << c.lat;
        // Length does not matter, nor does the 32-bit form (to float precision).
        EXPECT_NEAR(calcBearing(origin * 3.0, to * 0.5), c.course, 1e-6);
        const irr::core::vector3df of(1, 0, 0), tf(float(to.X), float(to.Y), float(to.Z));
        EXPECT_NEAR(calcBearing(of, tf), c.course, 1e-3);
    }
    vec64 quarter;
    calcVectorFromChartPositionf64(90, 0, quarter);
    // 90 degrees by the program's degree factor lies 1.3e-10 beyond a quarter turn.
    EXPECT_NEAR(calcDistance(origin, quarter), kEarthRadius * 90 / 57.29577950560105, 1e-6);
    EXPECT_NEAR(calcDistance(irr::core::vector3df(1, 0, 0), irr::core::vector3df(0, 0, 2)), kEarthRadius * kPi / 2,
                1e-6);
    EXPECT_NEAR(calcDistance(origin, -origin), kEarthRadius * kPi, 1e-6);
    // From a pole north is undefined: the course degenerates to 90 instead of failing.
    vec64 pole(0, 1, 0);
    EXPECT_NEAR(calcBearing(pole, origin), 90.0, 1e-7);
}

TEST(Geodesy, UnitVectorsAndBack) {
    struct Case {
        double lon, lat;
        vec64 v;
    } cases[] = {
        {0, 0, {1, 0, 0}}, {90, 0, {0, 0, 1}}, {180, 0, {-1, 0, 0}}, {0, 90, {0, 1, 0}}, {0, -90, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        vec64 v;
        calcVectorFromChartPositionf64(c.lon, c.lat, v);
        EXPECT_NEAR(v.X, c.v.X, 1e-9);
        EXPECT_NEAR(v.Y, c.v.Y, 1e-9);
        EXPECT_NEAR(v.Z, c.v.Z, 1e-9);
    }

    struct RoundTrip {
        double lon, lat, wantLon, wantLat, scale;
    } trips[] = {
        {12.5, 47.3, 12.5, 47.3, 1.0},     {-73.78, 40.64, 286.22, 40.64, 6371.0}, {180, -33, 180, -33, 0.2},
        {359.9, 0.001, 359.9, 0.001, 1.0}, {-0.0001, -89.5, 359.9999, -89.5, 1.0},
    };
    for (const RoundTrip& t : trips) {
        SCOPED_TRACE(testing::Message() << t.lon << " " << t.lat);
        vec64 v;
        calcVectorFromChartPositionf64(t.lon, t.lat, v);
        double lon = -1, lat = -1;
        calcChartPositionFromVector(v * t.scale, lon, lat);
        // 360 - longitude uses a full turn that is 1.3e-10 short of the factor's own.
        EXPECT_NEAR(lon, t.wantLon, 1e-7);
        EXPECT_NEAR(lat, t.wantLat, 1e-9);
        irr::core::vector3df f;
        calcVectorFromChartPosition(t.lon, t.lat, f);
        calcChartPositionFromVector(f, lon, lat);
        EXPECT_NEAR(courseError(lon, t.wantLon), 0.0, 1e-3);
        EXPECT_NEAR(lat, t.wantLat, 1e-3);
    }

    double lon = -1, lat = -1;
    calcChartPositionFromVector(vec64(0, 0, 0), lon, lat);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, 0.0);
    calcChartPositionFromVector(vec64(0, -5, 0), lon, lat);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, -90.0);
}

TEST(LocalProjection, SmallOffsetsScaleByMetresPerDegree) {
    struct Case {
        ChartPosition ref, p;
    } cases[] = {
        {pos(8, 47), pos(8.01, 47.02)},        {pos(-122.4, 37.6), pos(-122.45, 37.58)}, {pos(0, 0), pos(-0.05, 0.05)},
        {pos(359.99, -10), pos(0.02, -10.01)}, {pos(151.2, -33.9), pos(151.2, -33.9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.longitude << " " << c.p.latitude);
        const double cosRef = std::cos(c.ref.latitude / 57.29577950560105);
        const double dLon = std::remainder(c.p.longitude - c.ref.longitude, 360.0);
        const double wantX = dLon * cosRef * kMetresPerDegree;
        const double wantZ = (c.p.latitude - c.ref.latitude) * kMetresPerDegree;
        for (double halfWindow : {1000.0, 10000.0, 250000.0}) {
            const vec64 v = ChartPosition2Vector3df64(c.ref, c.p, 123.5, halfWindow);
            EXPECT_NEAR(v.X, wantX, 1e-6);
            EXPECT_EQ(v.Y, 123.5);
            EXPECT_NEAR(v.Z, wantZ, 1e-6);
        }
        const irr::core::vector3df f = ChartPosition2Vector3df(c.ref, c.p, -7.0f);
        EXPECT_NEAR(f.X, wantX, 1e-2);
        EXPECT_EQ(f.Y, -7.0f);
        EXPECT_NEAR(f.Z, wantZ, 1e-2);

        // Back again, up to the turn of the circle.
        const ChartPosition back = Vector3df642ChartPosition(c.ref, vec64(wantX, 99, wantZ));
        EXPECT_NEAR(std::remainder(back.longitude - c.p.longitude, 360.0), 0.0, 1e-10);
        EXPECT_NEAR(back.latitude, c.p.latitude, 1e-10);
        const ChartPosition backF = Vector3df2ChartPosition(c.ref, f);
        EXPECT_NEAR(std::remainder(backF.longitude - c.p.longitude, 360.0), 0.0, 1e-6);
        EXPECT_NEAR(backF.latitude, c.p.latitude, 1e-6);
    }
}

TEST(LocalProjection, AntimeridianAndPoleClamp) {
    const vec64 across = ChartPosition2Vector3df64(pos(179.99, 0), pos(-179.99, 0), 0, 10000);
    EXPECT_NEAR(across.X, 2223.9, 0.05);
    EXPECT_NEAR(across.Z, 0.0, 1e-9);
    const vec64 back = ChartPosition2Vector3df64(pos(-179.99, 0), pos(179.99, 0), 0, 10000);
    EXPECT_NEAR(back.X, -2223.9, 0.05);

    // Beyond 89.9 degrees the east scale is frozen at cos(89.9).
    const vec64 polar = ChartPosition2Vector3df64(pos(10, 89.95), pos(10.001, 89.95), 0, 10000);
    EXPECT_NEAR(polar.X, 0.19407, 1e-5);
    const irr::core::vector3df polarF = ChartPosition2Vector3df(pos(10, -89.95), pos(10.001, -89.95), 0);
    EXPECT_NEAR(polarF.X, 0.19407, 1e-5);
    const ChartPosition polarBack = Vector3df642ChartPosition(pos(10, 89.95), vec64(0.19407, 0, 0));
    EXPECT_NEAR(std::remainder(polarBack.longitude - 10.001, 360.0), 0.0, 1e-6);

    // The inverse counts from the window's west edge: around longitude 0 it lands near 360.
    const ChartPosition justWest = Vector3df642ChartPosition(pos(0, 0), vec64(-1, 0, 0));
    const ChartPosition justEast = Vector3df642ChartPosition(pos(0, 0), vec64(1, 0, 0));
    EXPECT_LT(justWest.longitude, 360.0);
    EXPECT_NEAR(justWest.longitude, 360.0 - 1 / kMetresPerDegree, 1e-9);
    EXPECT_GT(justEast.longitude, 360.0);
    EXPECT_NEAR(justEast.longitude, 360.0 + 1 / kMetresPerDegree, 1e-9);
}

TEST(LocalProjection, RectangleAround) {
    ChartPosition nw, se;
    calcRectangleAround(nw, se, pos(8, 47), 2000);
    const double halfLat = 1000 / kMetresPerDegree;
    const double halfLon = 1000 / (kMetresPerDegree * std::cos(47 / 57.29577950560105));
    EXPECT_NEAR(nw.latitude, 47 + halfLat, 1e-10);
    EXPECT_NEAR(se.latitude, 47 - halfLat, 1e-10);
    EXPECT_NEAR(nw.longitude, 8 - halfLon, 1e-10);
    EXPECT_NEAR(se.longitude, 8 + halfLon, 1e-10);

    calcRectangleAround(nw, se, pos(0, 0), 2000);
    EXPECT_NEAR(nw.longitude, 360 - 1000 / kMetresPerDegree, 1e-9);
    EXPECT_NEAR(se.longitude, 360 + 1000 / kMetresPerDegree, 1e-9);
}

TEST(AreaHelpers, BoundingBox) {
    const ChartPosition untouched = pos(-1, -1);
    ChartPosition nw = untouched, se = untouched;
    double area = 5;
    EXPECT_FALSE(calculateBoundingBox(nw, se, area, {}));
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(nw.longitude, -1.0);
    EXPECT_EQ(se.latitude, -1.0);

    area = 5;
    EXPECT_FALSE(calculateBoundingBox(nw, se, area, {pos(8, 47)}));
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(nw.longitude, 8.0);
    EXPECT_EQ(nw.latitude, 47.0);
    EXPECT_EQ(se.longitude, 8.0);
    EXPECT_EQ(se.latitude, 47.0);

    // Across the antimeridian the west corner keeps its own longitude, east of it the other.
    const std::vector<ChartPosition> ring = {pos(179.99, 0.005), pos(-179.99, 0.01), pos(-179.995, -0.01),
                                             pos(179.98, 0.0)};
    ASSERT_TRUE(calculateBoundingBox(nw, se, area, ring));
    EXPECT_EQ(nw.longitude, 179.98);
    EXPECT_EQ(nw.latitude, 0.01);
    EXPECT_EQ(se.longitude, -179.99);
    EXPECT_EQ(se.latitude, -0.01);
    const double eastScale = std::cos(0.005 / 57.29577950560105);  // of the first position
    EXPECT_NEAR(area, (0.02 * kMetresPerDegree) * (0.03 * kMetresPerDegree * eastScale), 1e-3);
}

TEST(AreaHelpers, CentreTakesTheShorterWayRound) {
    struct Case {
        ChartPosition a, b;
        double lon, lat;
    } cases[] = {
        {pos(170, 10), pos(-170, 20), 180, 15}, {pos(-170, 0), pos(170, 0), 180, 0}, {pos(10, 0), pos(20, 0), 15, 0},
        {pos(-10, 0), pos(10, 0), 0, 0},        {pos(350, 0), pos(10, 0), 0, 0},     {pos(-20, 0), pos(-10, 0), 345, 0},
    };
    for (const Case& c : cases) {
        const ChartPosition m = calcChartPositionCenter(c.a, c.b);
        EXPECT_NEAR(m.longitude, c.lon, 1e-12) << c.a.longitude << " " << c.b.longitude;
        EXPECT_NEAR(m.latitude, c.lat, 1e-12);
    }
}

TEST(AreaHelpers, ConstrainedArea) {
    EXPECT_NEAR(calcConstrainedArea(pos(0, 1), pos(1, 0)), 12364, 1.0);
    // Runs east from the first corner, across the antimeridian too.
    EXPECT_NEAR(calcConstrainedArea(pos(179, 1), pos(-179, 0)), 2 * 12364, 2.0);
    // A quarter of the sphere (4 pi R^2 / 4).
    EXPECT_NEAR(calcConstrainedArea(pos(0, 90), pos(180, 0)), kPi * 6371.000785 * 6371.000785, 1.0);
}

TEST(AreaHelpers, PolyLineLengthAndArea) {
    EXPECT_EQ(calcPolyLineLength({}), 0.0);
    EXPECT_EQ(calcPolyLineLength({pos(1, 2)}), 0.0);
    EXPECT_NEAR(calcPolyLineLength({pos(0, 0), pos(1, 0), pos(1, 1)}), 2 * kMetresPerDegree, 1e-3);

    EXPECT_EQ(calcPolyLineArea(std::list<ChartPosition>{}), 0.0);
    EXPECT_EQ(calcPolyLineArea(std::list<ChartPosition>{pos(8, 47)}), 0.0);
    const std::list<ChartPosition> anticlockwise = {pos(8, 47), pos(8.01, 47), pos(8.01, 47.01), pos(8, 47.01)};
    const std::list<ChartPosition> clockwise = {pos(8, 47), pos(8, 47.01), pos(8.01, 47.01), pos(8.01, 47)};
    const double side = 0.01 * kMetresPerDegree;
    const double want = side * side * std::cos(47 / 57.29577950560105);
    EXPECT_NEAR(calcPolyLineArea(anticlockwise), want, 1e-6 * want);
    EXPECT_EQ(calcPolyLineArea(clockwise), calcPolyLineArea(anticlockwise));
    // Any sequence container; and close to the exact area of the latitude/longitude rectangle.
    const std::vector<ChartPosition> asVector(anticlockwise.begin(), anticlockwise.end());
    EXPECT_EQ(calcPolyLineArea(asVector), calcPolyLineArea(anticlockwise));
    EXPECT_NEAR(calcPolyLineArea(asVector), calcConstrainedArea(pos(8, 47.01), pos(8.01, 47)) * 1e6, 1e-3 * want);
    // A triangle across the antimeridian.
    const std::list<ChartPosition> wrapped = {pos(179.99, 0), pos(-179.99, 0), pos(-179.99, 0.02)};
    EXPECT_NEAR(calcPolyLineArea(wrapped), 0.5 * (0.02 * kMetresPerDegree) * (0.02 * kMetresPerDegree), 1e-3);
}

TEST(Angles, NormalisationTable) {
    struct Case {
        const char* name;
        double (*fn)(double);
        double in, out;
    } cases[] = {
        {"Angle360", Angle360, 360, 360},          {"Angle360", Angle360, 720, 0},
        {"Angle360", Angle360, -90, 270},          {"Angle360", Angle360, 359.5, 359.5},
        {"Angle0to360", Angle0to360, 360, 0},      {"Angle0to360", Angle0to360, -360, 0},
        {"Angle0to360", Angle0to360, -0.5, 359.5}, {"Angle0to360", Angle0to360, 1085, 5},
        {"Angle180", Angle180, 540, 180},          {"Angle180", Angle180, -180, -180},
        {"Angle180", Angle180, 180, 180},          {"Angle180", Angle180, 190, -170},
        {"Angle180", Angle180, -190, 170},         {"Angle180", Angle180, 725, 5},
        {"wrapLongitude", wrapLongitude, 290, -70},   {"wrapLongitude", wrapLongitude, 180, 180},
        {"wrapLongitude", wrapLongitude, -180, 180},  {"wrapLongitude", wrapLongitude, 540.5, -179.5},
        {"wrapLongitude", wrapLongitude, -70, -70},   {"wrapLongitude", wrapLongitude, 725, 5},
        {"Latitudinize", Latitudinize, 100, 80},   {"Latitudinize", Latitudinize, -100, -80},
        {"Latitudinize", Latitudinize, 45, 45},    {"Latitudinize", Latitudinize, 180, 0},
        {"Latitudinize", Latitudinize, 270, -90},  {"Latitudinize", Latitudinize, 450, 90},
        {"hlp_Flip", hlp_Flip, 30, 150},           {"hlp_Flip", hlp_Flip, 400, -220},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.fn(c.in), c.out) << c.name << "(" << c.in << ")";

    const vec64 v = Angle180(vec64(540, -190, 10));
    EXPECT_EQ(v.X, 180.0);
    EXPECT_EQ(v.Y, 170.0);
    EXPECT_EQ(v.Z, 10.0);
}

TEST(Angles, DifferencesTable) {
    struct Case {
        const char* name;
        double (*fn)(double, double);
        double a, b, out;
    } cases[] = {
        {"AngleDiff", AngleDiff, 350, 10, -20},
        {"AngleDiff", AngleDiff, 10, 350, 20},
        {"AngleDiff", AngleDiff, 720, 0, 360},  // one fold only
        {"AngleDiff", AngleDiff, 90, 270, -180},
        {"headingDiff", headingDiff, 10, 350, 20},
        {"headingDiff", headingDiff, 350, 10, 20},
        {"headingDiff", headingDiff, 0, 180, 180},
        {"transformLongitude", transformLongitude, -170, 170, 20},
        {"transformLongitude", transformLongitude, 170, -170, -20},
        {"transformLongitude", transformLongitude, 725, 0, 5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.fn(c.a, c.b), c.out) << c.name << "(" << c.a << ", " << c.b << ")";
}

TEST(Angles, LerpAngleTakesTheShortArc) {
    EXPECT_NEAR(lerpAngle(0, kPi / 2, 0.5), kPi / 4, 1e-12);
    EXPECT_NEAR(lerpAngle(3.0, -3.0, 0.5), kPi, 1e-12);  // across +-pi, not through 0
    EXPECT_NEAR(lerpAngle(0.2, 1.2, 0.0), 0.2, 1e-12);
    EXPECT_NEAR(lerpAngle(0.2, 1.2, 1.0), 1.2, 1e-12);
}

TEST(Angles, TimeDiffIsModularAcrossTheClockWrap) {
    struct Case {
        uint32_t now, earlier, elapsed;
    } cases[] = {
        {1500, 500, 1000},       {0, 0, 0}, {0x7fffffffu, 0, 0x7fffffffu},
        {100, 0xffffff9cu, 200},  // 100 ms before and after the wrap of the 32-bit stamp
        {0, 0xffffffffu, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeDiff(c.now, c.earlier), c.elapsed) << c.now << " " << c.earlier;
}

}  // namespace geodesy_test
